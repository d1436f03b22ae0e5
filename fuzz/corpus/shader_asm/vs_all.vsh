; Every vs_1_1 instruction and register file.
vs_1_1
dcl_position v0
dcl_normal v3
dcl_texcoord1 v7
dcl_color v5
def c95, 1.0, 0.5, 0, -2
def c10, 1e-10, 3.40282e+38, -0.125, 255

m4x4 oPos, v0, c0
m4x3 r0.xyz, v0, c4
m3x4 r1, v3, c8
m3x3 r2.xyz, v3, c4
m3x2 r3.xy, v3, c4
dp3 r4.x, r2, c12
dp4 r4.y, v0, c13
mov a0.x, v5.x
mov r5, c[a0.x + 20]
add r6, -r5, c[a0.x]
sub r6.w, r6.w, c14.w
mul r7, r6.zyxw, c15.x
mad r8, r7, c16.y, -c17
rcp r9.x, r8.w
rsq r9.y, r8.z
min r10, r8, r9
max r10, r10, c18
slt r11, r10, c19
sge r11.xz, r10, c19
exp r0, r1.x
log r0, r1.y
lit r2, r3
dst r2, r3, r4
frc r3.xy, r4
expp r4, r5.z
logp r4, r5.w
mov oD0, v5
mov oD1.xyz, r2
mov oT0.xy, v7
mov oT7, r1
mov oFog, r0.x
mov oPts, c20.x
nop
