// transformed position and one texture coordinate
instances(2, 0)
regc(0, "COMBINED_XFORM")
regcn(4, "omni_pos_ws", 1)
regc4f(8, %fade, 1, 1, 1)
lighting()
vshader("
vs_1_1
#include <common.inc>
dcl_position v0
dcl_normal v3
dcl_texcoord1 v7
m4x4 oPos, v0, XFORM
mov oT0, v7
")
