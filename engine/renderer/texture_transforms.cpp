/*
 * Evaluates time-driven material animation at a time t. EvalWave turns one wave record into a
 * scalar, EvalColor feeds waves into colour channels, and CalcTexMods builds one translate, rotate
 * or scale matrix per used modifier slot and multiplies it into the caller's matrix. The constant
 * matrices are filled row by row through Rows during static initialisation. XZ and CopyColumn3To2
 * rearrange columns of a matrix the caller already has.
 */
#include "engine/renderer/texture_transforms.h"

#include <cmath>
#include <cstdlib>

#include "engine/renderer/render_math.h"
#include "shared/log/engine_exception.h"

float EvalWave(const SWave& wave, float t) {
  const float base = wave.base.Float();
  const float rate = wave.rate.Float();
  const float amplitude = wave.amplitude.Float();
  switch (wave.type) {
    case WAVE_CONST:
      return base;
    case WAVE_LIN:
      return base + rate * t;
    case WAVE_SIN:
      return base + amplitude * std::sin(rate * t);
    case WAVE_COS:
      return base + amplitude * std::cos(rate * t);
    case WAVE_STEP:
      return base + amplitude * std::floor(rate * t);
    case WAVE_NOISE:
      // Noise ignores t and amplitude and lands between base and rate. For example, base 0.2, rate
      // 1.0 and rand() 16383 give about 0.6.
      return base + (rate - base) * static_cast<float>(std::rand()) / 32767.0f;
    default:  // none, user and unknown types
      return 0.0f;
  }
}

namespace {

// One channel group (red-green-blue or alpha) of a generated colour.
void EvalChannels(const SParamSlot* base, const SWave& wave, const float* user, float t, int count, float* out) {
  // The factor is computed once per channel group. fmod keeps the sign of the wave, so 2.3 gives
  // 0.3 and -0.25 stays -0.25. The none and user types never evaluate the wave because they do not
  // use the factor.
  const float factor = wave.type == WAVE_NONE || wave.type == WAVE_USER ? 0.0f : std::fmod(EvalWave(wave, t), 1.0f);
  for (int i = 0; i < count; ++i) {
    const float b = base[i].Float();
    if (wave.type == WAVE_NONE)
      out[i] = b;
    else if (wave.type == WAVE_USER)
      out[i] = user[i] * b;
    else
      out[i] = factor * b;
  }
}

}  // namespace

void EvalColor(const SParamSlot base[4], const SWave waves[2], const float user[4], float t, float out[4]) {
  // Alpha uses base, user and out shifted by 3, so one helper serves both groups.
  EvalChannels(base, waves[0], user, t, 3, out);
  EvalChannels(base + 3, waves[1], user + 3, t, 1, out + 3);
}

bool CalcTexMods(const STmu& unit, float t, Matrix4* m) {
  bool any = false;
  // Going from the last slot down and putting each matrix in front leaves slot 0 outermost. Slots
  // with op 0 are skipped without ending the walk, so unused slots may sit between used ones.
  for (int slot = r_MAT_MAX_TEXMODS - 1; slot >= 0; --slot) {
    const STexMod& mod = unit.tex_mods[slot];
    if (mod.op == 0) continue;
    // Both waves are evaluated before the operation is known. Translate uses a and b as u and v
    // offsets, rotate adds them into one angle, and scale uses them as u and v factors.
    const float a = EvalWave(mod.waves[0], t);
    const float b = EvalWave(mod.waves[1], t);
    Matrix4 x = IdentityMatrix;
    switch (mod.op) {
      case 1:  // translate
        x.m[3][0] = a;
        x.m[3][1] = b;
        break;
      case 2: {  // rotate, degrees
        // The angle is in degrees and is converted in double. For example, a 30 and b 60 give 90
        // degrees, so c is 0 and s is 1.
        const double radians = static_cast<double>(a + b) * 3.14159265358979323846 / 180.0;
        const float c = static_cast<float>(std::cos(radians));
        const float s = static_cast<float>(std::sin(radians));
        x.m[0][0] = c;
        x.m[0][1] = s;
        x.m[1][0] = -s;
        x.m[1][1] = c;
        break;
      }
      case 3:  // scale
        x.m[0][0] = a;
        x.m[1][1] = b;
        break;
      default:
        // Slots above this one have already been multiplied into *m when the throw happens.
        throw CEngineException("CalcTexMods(..): unknown texmod!", ".\\RD3DMaterial", 211);
    }
    Product(m, x, *m);
    any = true;
  }
  // A false result means *m was left unchanged.
  return any;
}

namespace {

// Each inner brace of the initialiser becomes one row m[r].
Matrix4 Rows(const float (&rows)[4][4]) {
  Matrix4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = rows[r][c];
  return m;
}

}  // namespace

const Matrix4 kClipBiasMatrix = Rows({{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}});
const Matrix4 kHalfBiasMatrix = Rows({{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}});
const Matrix4 kDepthRampMatrix = Rows({{0, 0, 0, 0}, {0, 0, 0, 0}, {1000, 0, 0, 0}, {0, 0, 0, 1}});
const Matrix4 kDepthAttenMatrix = Rows({{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -1}, {0.2f, 0, 0, 0}});
const Matrix4 kHalfDepthMatrix = Rows({{0, 0, 0, 0}, {0, 0, 0, 0}, {0.5f, 0, 0, 0}, {0.5f, 0, 0, 1}});
const Matrix4 kSphereMapMatrix = Rows({{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 0, 1}});

Matrix4 XZ(const Matrix4& a) {
  Matrix4 m = a;
  // Every row, including the translation row, copies column 2 into column 1. Column 2 itself is
  // kept.
  for (int r = 0; r < 4; ++r) m.m[r][1] = a.m[r][2];
  return m;
}

void CopyColumn3To2(Matrix4* m) {
  // The old column 2 is overwritten and lost.
  for (int r = 0; r < 4; ++r) m->m[r][2] = m->m[r][3];
}
