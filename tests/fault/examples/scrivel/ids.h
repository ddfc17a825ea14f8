/* A single constant without an include guard; including it again repeats an identical definition,
   which C permits. */
#define ID 7
