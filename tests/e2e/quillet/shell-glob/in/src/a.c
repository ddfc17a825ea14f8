/*
 * Takes x.h from the sibling inc directory, so that directory must be on the include path.
 */
#include "x.h"
int a = A::b;
