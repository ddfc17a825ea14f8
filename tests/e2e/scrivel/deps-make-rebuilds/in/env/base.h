/* Holds the number that ID in ids.h builds on, so a change here shifts ID equally. */
#define BASE 41
