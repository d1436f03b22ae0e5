/*
 * Gives new texture units and passes their starting state and fills parameter slots from parsed
 * keywords. GetFParam reads one keyword argument. If the argument names a script variable of the
 * slot's kind, it binds the slot to that variable; otherwise it writes the argument's own value.
 * SlotKind supplies the per-type argument tag, value reader, variable look-up and log line, so one
 * template serves both float and integer slots. GetColorParam runs the float version over four
 * consecutive arguments.
 */
#include "engine/renderer/material_records.h"

#include "engine/base/parser_params.h"
#include "engine/base/var_mgr.h"
#include "shared/log/log.h"
#include "shared/parser/parse_tree.h"

STmu::STmu() { tex_matrix.SetIdentity(); }

// A new pass starts with ambient 0.1 and with diffuse and texture factor 1.0 on all four
// components; SetFParam writes these as unbound values.
SMaterialPass::SMaterialPass() {
  for (int k = 0; k < 4; ++k) {
    SetFParam(&ambient[k], 0.1f);
    SetFParam(&diffuse[k], 1.0f);
    SetFParam(&tfactor[k], 1.0f);
  }
}

void SetFParam(SParamSlot* slot, float value) { slot->binding.SetFloat(value); }
void SetFParam(SParamSlot* slot, int32_t value) { slot->binding.SetInt(value); }

namespace {

// What each kind of slot reads from an argument and how its variables are found.
template <typename T>
struct SlotKind;

template <>
struct SlotKind<float> {
  static constexpr int kArgType = CTCPARSE_TYPE_FLOAT;
  static float Value(const CTCPARSE_PARAM* p) { return static_cast<const CTCPARSE_FLOAT*>(p)->value; }
  // With no variable manager the look-up yields null, so a named argument falls back to its parsed
  // value and logs the miss.
  static CVar* Find(const char* name) { return g_pVarMgr ? g_pVarMgr->FindFloat(name) : nullptr; }
  static void LogMissing(const char* name, float value) {
    Log_Printf("shader.cpp::GetFParam(..): variable %s not found. defaulting to: %f!\n", name, value);
  }
};

template <>
struct SlotKind<int> {
  static constexpr int kArgType = CTCPARSE_TYPE_INT;
  static int Value(const CTCPARSE_PARAM* p) { return static_cast<const CTCPARSE_INT*>(p)->value; }
  static CVar* Find(const char* name) { return g_pVarMgr ? g_pVarMgr->FindInt(name) : nullptr; }
  static void LogMissing(const char* name, int value) {
    Log_Printf("shader.cpp::GetFParam(..): variable %s not found. defaulting to: %d!\n", name, value);
  }
};

}  // namespace

template <typename T>
void GetFParam(SParamSlot* slot, const CTCPARSE_KEYWORD* keyword, int argument) {
  using Kind = SlotKind<T>;
  const CTCPARSE_PARAM* p = Parser_GetParam(keyword, argument);
  // The value is read only when the argument's type tag matches the slot's kind. For example, an
  // integer argument given to a float slot becomes 0 instead of being reinterpreted.
  const T value = p && p->type == Kind::kArgType ? Kind::Value(p) : T(0);
  if (p && p->name) {
    if (CVar* v = Kind::Find(p->name)) {
      // Binding returns before SetFParam, so the slot then reads the variable's value, not the
      // argument's.
      slot->binding.Bind(v);
      return;
    }
    Kind::LogMissing(p->name, value);
  }
  SetFParam(slot, value);
}

// The template is defined only in this file, so these two instantiations are the only kinds other
// files can link against.
template void GetFParam<float>(SParamSlot*, const CTCPARSE_KEYWORD*, int);
template void GetFParam<int>(SParamSlot*, const CTCPARSE_KEYWORD*, int);

void GetColorParam(SParamSlot* slots, const CTCPARSE_KEYWORD* keyword) {
  for (int k = 0; k < 4; ++k) GetFParam<float>(&slots[k], keyword, k);
}
