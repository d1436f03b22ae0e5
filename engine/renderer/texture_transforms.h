// Time-driven material values: wave functions, colour generators and the
// matrix of a texture unit built from its modifiers, its own matrix and the
// user texture matrix; the fixed matrices texture generation uses.
#pragma once

#include "engine/renderer/material_records.h"
#include "shared/math/matrix4.h"

// The value of a wave at time t (seconds); angles in radians. Unknown types
// give 0; noise draws rand() (RAND_MAX 32767) and ignores t.
float EvalWave(const SWave& wave, float t);

// One generated colour: red, green and blue follow waves[0], alpha waves[1].
// Type none keeps the base channel, "user" multiplies it by the user colour's
// channel, any other wave multiplies it by fmod(wave, 1.0).
void EvalColor(const SParamSlot base[4], const SWave waves[2], const float user[4], float t, float out[4]);

// Puts the unit's texture modifiers in front of *m (the caller passes
// identity), so that they act in file order, each about the origin. True when
// a slot has an operation. An unknown operation throws CEngineException
// "CalcTexMods(..): unknown texmod!".
bool CalcTexMods(const STmu& unit, float t, Matrix4* m);

// Fixed matrices of texture generation (rows top to bottom).
extern const Matrix4 kClipBiasMatrix;    // clip space to texture space, v flipped
extern const Matrix4 kHalfBiasMatrix;    // -1..1 to 0..1 on all three axes
extern const Matrix4 kDepthRampMatrix;   // u = 1000 z, v = 0
extern const Matrix4 kDepthAttenMatrix;  // (0.2 w, y, z, -z)
extern const Matrix4 kHalfDepthMatrix;   // u = 0.5 z + 0.5
extern const Matrix4 kSphereMapMatrix;   // u = 0.5 x + 0.5, v = 0.5 y + 0.5

// `a` with column 1 replaced by its column 2 (v takes the z result).
Matrix4 XZ(const Matrix4& a);
// Copies column 3 into column 2, so the projective divide works whether the
// device divides by the third or the fourth coordinate.
void CopyColumn3To2(Matrix4* m);
