/* A single integer definition that includes nothing and depends on no other file. */
int a;
