/* Defines a single zero-initialized integer and needs no header for it. */
int b;
