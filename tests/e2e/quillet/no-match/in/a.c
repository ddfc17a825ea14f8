/* One tentative definition at file scope; with no initializer, a starts at zero. */
int a;
