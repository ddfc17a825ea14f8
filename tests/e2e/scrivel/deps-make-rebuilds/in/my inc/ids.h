/*
 * Derives ID from BASE in a header of another directory. The sum has no parentheses: ID*2 expands
 * to 41+1*2, which is 43.
 */
#include "base.h"
#define ID BASE+1
