/*
 * Chooses macros by whether NOPE and GUARD_H are defined and by VERSION. With NOPE undefined,
 * VERSION 3 selects ELIF, while an undefined VERSION counts as 0 and selects ELSEPART.
 */
#ifdef NOPE
#define A 1
#elif VERSION > 2
#define ELIF yes
#else
#define ELSEPART yes
#endif
#ifdef NOPE
#ifdef x&zz.
#define INNER no
#else
#define INNER no
#endif
#endif
#ifdef GUARD_H
#include "part.h"
#define AFTER yes
#else
#define AFTER no
#endif
#include <stdio.h>
#define TAIL yes
