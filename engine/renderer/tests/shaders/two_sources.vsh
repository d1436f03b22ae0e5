vshader("
vs_1_1
dcl_position v0
mov oPos, v0
")
vshader("
vs_1_1
dcl_normal v0
mov oPos, v0
")
