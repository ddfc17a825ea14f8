/* Includes b.h, which includes this file again; A is defined before that and A_END after the
   includes. */
#define A 1
#include "b.h"
#include <a.h>
#define A_END &B.
