/* Holds just one identifier, differing from b.c beside it in the letter. */
a
