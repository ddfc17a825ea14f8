#include "driver/scrivel.h"

int main(int argc, char** argv) { return scrivel::RunScrivel(argc, argv); }
