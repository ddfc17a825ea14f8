/* Defines one file-scope integer without an initializer, so it starts at zero. */
int s;
