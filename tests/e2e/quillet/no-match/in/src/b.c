/* Defines the integer b on its own, independent of a.c beside it. */
int b;
