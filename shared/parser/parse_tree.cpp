/*
 * Owns and tears down the parse tree. Argument lists and sibling chains are deleted in loops, so
 * only the child depth recurses. String arguments usually carry their text in the same pool block
 * as the object. Deep copies follow the same pattern, and WriteBinary serializes a tree as 32-bit
 * words and raw bytes. A lazily created global map records the path of each parsed root until that
 * root is deleted.
 */
#include "shared/parser/parse_tree.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "platform/crt/crt.h"
#include "shared/parser/tree_pool.h"

namespace {

// Deletes a list of arguments one at a time, so that no destructor recurses
// along it. The argument classes of this file are destroyed without a
// virtual call; any other class goes through its own destructor.
void DeleteArguments(CTCPARSE_PARAM* rest) {
  while (rest) {
    // Detaches next before destroying the argument, so ~CTCPARSE_PARAM sees null and does not
    // recurse.
    CTCPARSE_PARAM* after = rest->next;
    rest->next = nullptr;
    const std::type_info& type = typeid(*rest);
    // Only the exact classes take the direct routes. Any subclass falls through to the virtual
    // delete.
    if (&type == &typeid(CTCPARSE_FLOAT) || &type == &typeid(CTCPARSE_INT)) {
      // Their destructors free the name and nothing else: their storage is
      // released without the call.
      if (rest->name) std::free(rest->name);
      CTCPARSE_PARAM::operator delete(rest);
    } else if (&type == &typeid(CTCPARSE_STRING)) {
      // A non-virtual call to the string destructor, which frees separately stored text. Inline
      // text goes with the block.
      static_cast<CTCPARSE_STRING*>(rest)->CTCPARSE_STRING::~CTCPARSE_STRING();
      CTCPARSE_PARAM::operator delete(rest);
    } else {
      delete rest;
    }
    rest = after;
  }
}

// The same for a list of keywords.
void DeleteKeywords(CTCPARSE_KEYWORD* rest) {
  while (rest) {
    // Detaching next keeps ~CTCPARSE_KEYWORD from walking the siblings. Its own
    // DeleteKeywords(child) call still recurses down the child depth.
    CTCPARSE_KEYWORD* after = rest->next;
    rest->next = nullptr;
    if (&typeid(*rest) == &typeid(CTCPARSE_KEYWORD)) {
      rest->CTCPARSE_KEYWORD::~CTCPARSE_KEYWORD();
      CTCPARSE_KEYWORD::operator delete(rest);
    } else {
      delete rest;
    }
    rest = after;
  }
}

}  // namespace

// ---- arguments ----

CTCPARSE_PARAM::~CTCPARSE_PARAM() {
  // When a list head is deleted directly, the rest of its list is handed to the loop, one argument
  // at a time.
  if (name) std::free(name);
  // Null for every argument DeleteArguments destroys.
  if (next) {
    CTCPARSE_PARAM* rest = next;
    next = nullptr;
    DeleteArguments(rest);
  }
}

namespace {

char* PoolCopy(const char* text, size_t length) {
  // Copies length + 1 bytes, so text must have its zero byte at text[length].
  char* copy = static_cast<char*>(TreePool::Allocate(length + 1));
  std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

// This constructor keeps its text in a separate pool block, which the destructor frees because it
// is not inline.
CTCPARSE_STRING::CTCPARSE_STRING(const char* v)
    : CTCPARSE_PARAM(CTCPARSE_TYPE_STRING), value(PoolCopy(v ? v : "", v ? std::strlen(v) : 0)) {}

CTCPARSE_STRING* CTCPARSE_STRING::Create(const char* v) {
  if (!v) v = "";
  return CreateExact(v, std::strlen(v));
}

CTCPARSE_STRING* CTCPARSE_STRING::Create(const char* v, size_t length) {
  // Cuts at the first zero byte: Create("ab\0cd", 5) gives "ab", of length 2.
  const void* zero = length ? std::memchr(v, 0, length) : nullptr;
  if (zero) length = static_cast<size_t>(static_cast<const char*>(zero) - v);
  return CreateExact(v, length);
}

CTCPARSE_STRING* CTCPARSE_STRING::CreateExact(const char* v, size_t length) {
  // A single allocation: the object, then length + 1 bytes of text just past it, where InlineText
  // points.
  void* storage = TreePool::Allocate(sizeof(CTCPARSE_STRING) + length + 1);
  return ::new (storage) CTCPARSE_STRING(v, length, InlineTag{});
}

CTCPARSE_STRING::~CTCPARSE_STRING() {
  // Inline text lies in the object's own block and is released with it, so only a separate copy is
  // freed here.
  if (value != InlineText()) TreePool::Free(value);
}

namespace {

// Chooses by the type field, not the dynamic class. A string is rebuilt with Create, so its text
// becomes inline. An unknown type copies only the type. A name is duplicated, not shared.
CTCPARSE_PARAM* CopyOneParam(const CTCPARSE_PARAM& p) {
  CTCPARSE_PARAM* copy;
  switch (p.type) {
    case CTCPARSE_TYPE_INT:
      copy = new CTCPARSE_INT(static_cast<const CTCPARSE_INT&>(p).value);
      break;
    case CTCPARSE_TYPE_FLOAT:
      copy = new CTCPARSE_FLOAT(static_cast<const CTCPARSE_FLOAT&>(p).value);
      break;
    case CTCPARSE_TYPE_STRING:
      copy = CTCPARSE_STRING::Create(static_cast<const CTCPARSE_STRING&>(p).value);
      break;
    default:
      copy = new CTCPARSE_PARAM(p.type);
      break;
  }
  if (p.name) copy->name = _strdup(p.name);
  return copy;
}

}  // namespace

// Builds the copy through a tail pointer, with no recursion, and keeps the original order.
CTCPARSE_PARAM* CTCPARSE_PARAM::CopyList(const CTCPARSE_PARAM* first) {
  CTCPARSE_PARAM* head = nullptr;
  CTCPARSE_PARAM** tail = &head;
  for (const CTCPARSE_PARAM* p = first; p; p = p->next) {
    *tail = CopyOneParam(*p);
    tail = &(*tail)->next;
  }
  return head;
}

// ---- keywords ----

CTCPARSE_KEYWORD::CTCPARSE_KEYWORD(const char* keyword) {
  name[0] = 0;
  if (keyword) {
    // Copies at most 39 bytes and then forces the terminator, so the name is always terminated.
    std::strncpy(name, keyword, NAME_SIZE - 1);
    name[NAME_SIZE - 1] = 0;
  }
}

CTCPARSE_KEYWORD::CTCPARSE_KEYWORD(const CTCPARSE_KEYWORD& other, SingleTag) : root(other.root) {
  std::memcpy(name, other.name, NAME_SIZE);
  name[NAME_SIZE - 1] = 0;
  params = CTCPARSE_PARAM::CopyList(other.params);
  // The child goes through the full copy constructor, so the child's siblings are copied as well.
  // Recursion happens only down the child depth.
  if (other.child) child = new CTCPARSE_KEYWORD(*other.child);
}

CTCPARSE_KEYWORD::CTCPARSE_KEYWORD(const CTCPARSE_KEYWORD& other) : CTCPARSE_KEYWORD(other, SingleTag{}) {
  CTCPARSE_KEYWORD* tail = this;
  // Siblings are copied in a loop with SingleTag, so none of them copies its own siblings again.
  for (const CTCPARSE_KEYWORD* s = other.next; s; s = s->next) {
    tail->next = new CTCPARSE_KEYWORD(*s, SingleTag{});
    tail = tail->next;
  }
}

CTCPARSE_KEYWORD::~CTCPARSE_KEYWORD() {
  // A root leaves the registry first, then the arguments, children and siblings are deleted, each
  // chain in a loop.
  if (root) ParsedTrees_Remove(this);
  DeleteArguments(params);
  DeleteKeywords(child);
  CTCPARSE_KEYWORD* rest = next;
  next = nullptr;
  DeleteKeywords(rest);
}

// A null keyword never matches.
bool CTCPARSE_KEYWORD::IsNamed(const char* keyword) const { return keyword && _stricmp(name, keyword) == 0; }

namespace {

void PutWord(FILE* file, uint32_t w) {
  // Bytes are written low first, so the output is little-endian on any host.
  const unsigned char bytes[4] = {static_cast<unsigned char>(w), static_cast<unsigned char>(w >> 8),
                                  static_cast<unsigned char>(w >> 16), static_cast<unsigned char>(w >> 24)};
  std::fwrite(bytes, 1, 4, file);
}

void PutText(FILE* file, const char* text) {
  // The length word is followed by the bytes, with no terminator. An empty text writes only a 0.
  size_t length = std::strlen(text);
  PutWord(file, static_cast<uint32_t>(length));
  if (length) std::fwrite(text, 1, length, file);
}

}  // namespace

// For each sibling, the output is 16, the name, and then for each argument its type word, its
// value and its variable name, which is empty if there is none. A child list follows as 32 and
// then the nested list. The list ends with 0xFFFFFFFF. Type codes 0 to 2 differ from these
// markers, so a reader can tell where the arguments end.
void CTCPARSE_KEYWORD::WriteBinary(FILE* file) {
  if (!file) return;
  for (CTCPARSE_KEYWORD* node = this; node; node = node->next) {
    PutWord(file, 16);
    PutText(file, node->name);
    for (const CTCPARSE_PARAM* p = node->params; p; p = p->next) {
      PutWord(file, static_cast<uint32_t>(p->type));
      if (p->type == CTCPARSE_TYPE_INT) {
        PutWord(file, static_cast<uint32_t>(static_cast<const CTCPARSE_INT*>(p)->value));
      } else if (p->type == CTCPARSE_TYPE_FLOAT) {
        uint32_t bits;
        // Writes the float's raw bit pattern, not a converted value.
        std::memcpy(&bits, &static_cast<const CTCPARSE_FLOAT*>(p)->value, 4);
        PutWord(file, bits);
      } else if (p->type == CTCPARSE_TYPE_STRING) {
        PutText(file, static_cast<const CTCPARSE_STRING*>(p)->value);
      }
      PutText(file, p->name ? p->name : "");
    }
    if (node->child) {
      PutWord(file, 32);
      node->child->WriteBinary(file);
    }
  }
  PutWord(file, 0xFFFFFFFFu);
}

// ---- list of parsed trees ----

namespace {

using TreeList = std::unordered_map<const CTCPARSE_KEYWORD*, std::string>;

// Made on first use. Roots may be deleted during static destruction, so the
// list goes only when it is empty then: a plug-in unloaded after parsing
// leaves nothing behind.
TreeList* g_trees = nullptr;

// At static destruction, the map is deleted only if it is empty. Roots deleted later still call
// ParsedTrees_Remove, which does nothing once g_trees is null.
struct TreeListReaper {
  ~TreeListReaper() {
    if (g_trees && g_trees->empty()) {
      delete g_trees;
      g_trees = nullptr;
    }
  }
} g_treeListReaper;

TreeList& ParsedTrees() {
  // Created on first use, so nothing is allocated until a root is added.
  if (!g_trees) g_trees = new TreeList();
  return *g_trees;
}

}  // namespace

void ParsedTrees_Add(CTCPARSE_KEYWORD* root, const char* path) {
  // A null path is stored as "". Adding the same root again replaces its path.
  if (root) ParsedTrees()[root] = path ? path : "";
}

void ParsedTrees_Remove(const CTCPARSE_KEYWORD* root) {
  // Does nothing when the map was never made or has already been reaped.
  if (g_trees) g_trees->erase(root);
}

const char* ParsedTrees_Find(const CTCPARSE_KEYWORD* root) {
  if (!g_trees) return nullptr;
  auto it = g_trees->find(root);
  // The returned pointer stays valid until the root's entry is changed or removed.
  return it == g_trees->end() ? nullptr : it->second.c_str();
}
