/* Object-like macros whose replacement text carries a closing parenthesis with no opening one. */
#define R )
#define S ) x
#define T 5 )
