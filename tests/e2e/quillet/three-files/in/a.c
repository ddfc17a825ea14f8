#include <stdio.h>

int main(void) {
	if (a && b) std::puts("a: yes");
  x = y &&
  // &colon. is already an entity
  return 0; }
}