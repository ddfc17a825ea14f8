/* Includes itself between two macros, so S1 is already defined when the nested pass begins and S2
   is not. */
#define S1 one
#include "self.h"
#define S2 two
