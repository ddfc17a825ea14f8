/* Forms a cycle with a.h: B is defined before control passes there, B_END after it returns. */
#define B 2
#include "a.h"
#define B_END &A.
