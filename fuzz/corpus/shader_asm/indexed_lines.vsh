vs_1_1
#line 20 "indexed.vsh"
#define BASE \
  c4
dcl_position v0
mov a0.x, v0.x
mov r0, BASE[a0.x + 2]
add r1, c[2 + a0.x + 12], c4[ 2 ]
def c90, 1.0f, 0.5f, 0, -2.f
mov oPos, r0
