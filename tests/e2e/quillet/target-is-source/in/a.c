/* Initializes a to 1, because && yields 1 when both operands are nonzero. */
int a = 1 && 2;
