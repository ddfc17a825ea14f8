#include <stdio.h>

/* Widgets & gadgets: the classic first program. */
int main(void)
{
    printf("hello, widgets: %d\n", 42);
    return 0;
}
