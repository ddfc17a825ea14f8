/* Supplies the constant X to src/a.c, which includes this header by name. */
#define X 1
