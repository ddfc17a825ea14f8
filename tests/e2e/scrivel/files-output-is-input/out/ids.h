/* Carries the same single definition as the ids.h under the in directory. */
#define ID 7
