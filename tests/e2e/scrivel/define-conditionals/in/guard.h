/*
 * Defines VAL once per translation unit: a second inclusion finds GUARD_H set and skips the body.
 */
#ifndef GUARD_H
#define GUARD_H
#define VAL first
#endif
