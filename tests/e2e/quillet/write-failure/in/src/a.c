/* A minimal source with one integer definition; b.c beside it defines another name. */
int a;
