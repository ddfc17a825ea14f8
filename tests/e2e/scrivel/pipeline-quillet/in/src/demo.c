#include <stdio.h>

/* Flags & masks: see the manual. */
int main(void)
{
    unsigned flags = 0x3 & 0x1;
    printf("flags: %u\n", flags);
    return flags ? 0 : 1;
}
