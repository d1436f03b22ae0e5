/*
 * Implements script variables and the bindings that read through them. Each variable heads an
 * intrusive doubly linked list of its bindings: Link pushes a binding at the head, Unlink splices
 * it out, and the destructor drains the list through Unbind so that every binding keeps its last
 * value word. The Init methods unlist a reused variable, rewrite its header and value, then
 * register it with the global manager unless it is PRIVATE.
 */
#include "engine/base/var.h"

#include <cstring>

#include "engine/base/var_mgr.h"

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

CVar::CVar() {
  name[0] = 0;
  std::memset(&value, 0, sizeof value);
}

CVar::~CVar() {
  while (bindings_) bindings_->Unbind();
  if (!(flags & CVAR_PRIVATE) && g_pVarMgr) g_pVarMgr->UnregisterVar(this);
}

void CVar::CopyName(char (&out)[NAME_SIZE], const char* text) {
  size_t n = 0;
  if (text)
    for (; n < NAME_SIZE - 1 && text[n]; ++n) out[n] = LowerAscii(text[n]);
  out[n] = 0;
}

void CVar::SetHeader(uint32_t kind, const char* text, uint16_t newFlags, CVarScriptFile* newOwner) {
  type = kind;
  CopyName(name, text);
  flags = newFlags;
  owner = newOwner;
}

void CVar::SetString(const char* text) {
  std::memset(value.s, 0, sizeof value.s);
  // Zeroing first and copying at most 63 bytes keeps the 64th byte 0, so the string is always
  // terminated.
  if (text) std::strncpy(value.s, text, STRING_SIZE - 1);
}

namespace {

// A variable set up again leaves the list of its old kind and name first.
void UnlistBeforeReuse(CVar* v) {
  // Only listed kinds 1 to 4 are unregistered; a fresh variable has type 0, so it skips this.
  if (!(v->flags & CVAR_PRIVATE) && g_pVarMgr && v->type >= CVAR_INT && v->type <= CVAR_VECTOR)
    g_pVarMgr->UnregisterVar(v);
}

bool RegisterUnlessPrivate(CVar* v) {
  if (v->flags & CVAR_PRIVATE) return true;
  CVarMgr::Create();
  return g_pVarMgr->RegisterVar(v);
}

}  // namespace

bool CVar::InitString(const char* text, const char* string, uint16_t newFlags, CVarScriptFile* newOwner) {
  UnlistBeforeReuse(this);
  SetHeader(CVAR_STRING, text, newFlags, newOwner);
  SetString(string);
  return RegisterUnlessPrivate(this);
}

bool CVar::InitVector(const char* text, const float vector[4], uint16_t newFlags, CVarScriptFile* newOwner) {
  UnlistBeforeReuse(this);
  SetHeader(CVAR_VECTOR, text, newFlags, newOwner);
  for (int k = 0; k < 4; ++k) value.v[k] = vector ? vector[k] : 0.0f;
  return RegisterUnlessPrivate(this);
}

// The word is copied before Link, so an unbound copy keeps the word and a bound copy joins the
// same variable's list.
CVarBinding::CVarBinding(const CVarBinding& other) : word_(other.word_) { Link(other.var_); }

CVarBinding& CVarBinding::operator=(const CVarBinding& other) {
  if (this != &other) {
    Unlink();
    word_ = other.word_;
    Link(other.var_);
  }
  return *this;
}

void CVarBinding::Link(CVar* v) {
  var_ = v;
  if (!v) return;
  prev_ = nullptr;
  next_ = v->bindings_;
  if (next_) next_->prev_ = this;
  v->bindings_ = this;
}

void CVarBinding::Unlink() {
  if (!var_) return;
  // A binding with no predecessor is the list head, so the variable's head pointer moves on to the
  // next binding.
  if (prev_) prev_->next_ = next_;
  else var_->bindings_ = next_;
  if (next_) next_->prev_ = prev_;
  var_ = nullptr;
  prev_ = next_ = nullptr;
}

void CVarBinding::Bind(CVar* v) {
  if (v == var_) return;
  Unlink();
  Link(v);
}

void CVarBinding::Unbind() {
  if (!var_) return;
  // Copies the first four bytes of the value union: the int or float, or the start of a string or
  // the first vector component.
  std::memcpy(&word_, &var_->value, sizeof word_);  // the value word, either kind
  Unlink();
}

int32_t CVarBinding::GetInt() const { return var_ ? var_->value.i : word_.i; }
float CVarBinding::GetFloat() const { return var_ ? var_->value.f : word_.f; }

void CVarBinding::SetInt(int32_t v) {
  if (var_) var_->value.i = v;
  else word_.i = v;
}

void CVarBinding::SetFloat(float v) {
  if (var_) var_->value.f = v;
  else word_.f = v;
}
