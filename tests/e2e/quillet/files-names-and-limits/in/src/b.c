#include <b.h>
