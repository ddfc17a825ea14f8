/* Can be included twice without a guard, since C accepts an identical redefinition of N. */
#define N 1
