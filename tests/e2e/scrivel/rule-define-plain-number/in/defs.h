/* Three spellings of one token's value. Parentheses matter in larger expressions: Y*2 gives
   (TOK)*2, but Z*2 gives TOK+0*2. */
#define X TOK
#define Y (TOK)
#define Z TOK+0
