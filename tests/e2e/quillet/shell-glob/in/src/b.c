/* A one-line text that puts a logical-and between two names after a type. */
int b && c;
