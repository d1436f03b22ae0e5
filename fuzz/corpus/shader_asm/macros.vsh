vs_1_1
#define A B B
#define B A A
#ifdef A
A
#else
nop
#endif
/* unterminated
