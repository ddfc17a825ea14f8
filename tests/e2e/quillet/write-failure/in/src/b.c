/* Defines b alone, so it shares no symbol with a.c beside it. */
int b;
