/* Defines ID as a plain integer constant, usable in #if expressions too. */
#define ID 7
