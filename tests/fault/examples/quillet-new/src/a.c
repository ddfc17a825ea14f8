/*
 * A complete program whose exit status is 1, since && reduces two nonzero operands to 1.
 */
#include <stdio.h>
int main(void) { return 1 && 2; }
// a::b
