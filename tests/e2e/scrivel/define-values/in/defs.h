/* panel sizes */
#define WIDTH 0x20
#define WIDTH2 0x20+0
#define NEG -1
#define SUM 1+2*3
#define GROUPED (1+2)*3
#define TITLE "Two Words"
#define INITIAL 'A'
#define COUNT 10 /* number of slots */
#define TWICE COUNT*2
#define ALIAS COUNT
#define LONGNUM 10L
#define FLAG (0x10)
#define WORDS Hello World
#define HALF 7/0
#define GREETING Hello // a word
#define PAIR 1 2
int not_a_define;
