// The tree a definition script parses into: one CTCPARSE_KEYWORD per keyword
// call, with its typed arguments, the calls of the block that followed it
// (child) and the next call of the same block (next).
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "shared/parser/tree_pool.h"

// Argument types.
enum { CTCPARSE_TYPE_INT = 0, CTCPARSE_TYPE_FLOAT = 1, CTCPARSE_TYPE_STRING = 2 };

// One argument; owns the arguments after it. A declaration's argument list
// holds plain CTCPARSE_PARAM entries that carry only the type.
class CTCPARSE_PARAM {
 public:
  explicit CTCPARSE_PARAM(int t) : type(t) {}
  virtual ~CTCPARSE_PARAM();  // deletes the rest of the list too
  CTCPARSE_PARAM(const CTCPARSE_PARAM&) = delete;
  CTCPARSE_PARAM& operator=(const CTCPARSE_PARAM&) = delete;

  // Deep copy of `first` and every argument after it; null gives null.
  static CTCPARSE_PARAM* CopyList(const CTCPARSE_PARAM* first);

  // Arguments live in the tree pool (tree_pool.h).
  static void* operator new(size_t size) { return TreePool::Allocate(size); }
  static void operator delete(void* p) noexcept { TreePool::Free(p); }

  CTCPARSE_PARAM* next = nullptr;  // owned
  int type;                        // CTCPARSE_TYPE_*
  char* name = nullptr;            // owned; the variable's name when the value came from %name, else null
};

class CTCPARSE_INT : public CTCPARSE_PARAM {
 public:
  explicit CTCPARSE_INT(int v) : CTCPARSE_PARAM(CTCPARSE_TYPE_INT), value(v) {}
  int value;
};

class CTCPARSE_FLOAT : public CTCPARSE_PARAM {
 public:
  explicit CTCPARSE_FLOAT(float v) : CTCPARSE_PARAM(CTCPARSE_TYPE_FLOAT), value(v) {}
  float value;
};

class CTCPARSE_STRING : public CTCPARSE_PARAM {
 public:
  explicit CTCPARSE_STRING(const char* v);  // copies; null gives ""
  ~CTCPARSE_STRING() override;
  // A new argument that holds the copy of `v` (null gives "") in its own
  // storage, one allocation for both.
  static CTCPARSE_STRING* Create(const char* v);
  // The same for the `length` bytes at `v`, cut at the first zero byte.
  static CTCPARSE_STRING* Create(const char* v, size_t length);

  char* value;  // owned, never null; freed with the argument, not on its own

 private:
  friend class CTCParse;
  // Create for `length` bytes known to hold no zero byte.
  static CTCPARSE_STRING* CreateExact(const char* v, size_t length);
  struct InlineTag {};
  // `length` bytes of `v` and an end mark follow the object.
  CTCPARSE_STRING(const char* v, size_t length, InlineTag)
      : CTCPARSE_PARAM(CTCPARSE_TYPE_STRING), value(InlineText()) {
    if (length) std::memcpy(value, v, length);
    value[length] = 0;
  }
  char* InlineText() { return reinterpret_cast<char*>(this + 1); }
};

// One keyword call. Owns its arguments, its children and every following
// sibling. Deleting a sibling chain or copying it does not recurse along
// `next`; only the child depth recurses, and the parser bounds that depth.
class CTCPARSE_KEYWORD {
 public:
  enum { NAME_SIZE = 40 };

  CTCPARSE_KEYWORD() { name[0] = 0; }
  explicit CTCPARSE_KEYWORD(const char* keyword);  // cut to 39 characters
  // Deep copy: name, arguments, children, following siblings, root flag.
  CTCPARSE_KEYWORD(const CTCPARSE_KEYWORD& other);
  CTCPARSE_KEYWORD& operator=(const CTCPARSE_KEYWORD&) = delete;

  // Writes this node, its children and its following siblings as 32-bit
  // little-endian words and raw bytes.
  virtual void WriteBinary(FILE* file);
  // Deletes arguments, children and following siblings; a root returned by a
  // parse also leaves the list of parsed trees.
  virtual ~CTCPARSE_KEYWORD();

  // Name comparison without regard to ASCII case.
  bool IsNamed(const char* keyword) const;

  // Keywords live in the tree pool (tree_pool.h).
  static void* operator new(size_t size) { return TreePool::Allocate(size); }
  static void operator delete(void* p) noexcept { TreePool::Free(p); }

  char name[NAME_SIZE];
  CTCPARSE_PARAM* params = nullptr;   // first argument, in declared order
  CTCPARSE_KEYWORD* next = nullptr;   // next call of the same block
  CTCPARSE_KEYWORD* child = nullptr;  // first call of the following block
  bool root = false;                  // set on the first node of a parsed tree

 private:
  struct SingleTag {};
  // Copies name, arguments, children and root flag, not the siblings.
  CTCPARSE_KEYWORD(const CTCPARSE_KEYWORD& other, SingleTag);
};

// The per-deliverable list of parsed trees: every root a parse returns is
// entered with the path it came from; deleting the root removes the entry.
void ParsedTrees_Add(CTCPARSE_KEYWORD* root, const char* path);
void ParsedTrees_Remove(const CTCPARSE_KEYWORD* root);
// The path recorded for a root, or null when it is not listed.
const char* ParsedTrees_Find(const CTCPARSE_KEYWORD* root);
