/* Holds just one identifier, the counterpart of the one in a.c. */
b
