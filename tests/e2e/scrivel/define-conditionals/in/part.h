/*
 * Defines INC between an #endif and an #ifdef, outside any conditional that the file both opens
 * and closes.
 */
#endif
#define INC yes
#ifdef NOPE
