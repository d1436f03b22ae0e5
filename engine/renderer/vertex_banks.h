// The vertex and index bank managers (g_VBManager, g_IBManager): static
// surfaces share per-layout vertex banks and 16-bit index banks, and every
// vertex layout shares one reference-counted declaration record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/renderer/surface.h"

enum { r_DECL_SLOTS = 16 };

// A shared declaration: the full one, the fixed-function one and the
// 16-slot element array they were made from (the cache key).
struct SDeclaration {
  IDirect3DVertexDeclaration9* full = nullptr;
  IDirect3DVertexDeclaration9* fixed = nullptr;
  D3DVERTEXELEMENT9 elements[r_DECL_SLOTS] = {};
  int refs = 0;
};

struct SVertexBank {
  SSurfaceStream streams[r_DECL_SLOTS];  // buffer, system copy, stride and mode of each stream
  uint32_t capacity = 0;
  uint32_t used = 0;
  SDeclaration* decl = nullptr;
  uint32_t num_streams = 0;
  int refs = 0;
};

struct SIndexBank {
  IDirect3DIndexBuffer9* buffer = nullptr;
  uint32_t used = 0;
  uint32_t free = 0;
  uint32_t released = 0;
  uint32_t capacity = 0;
};

class CVBManager {
 public:
  CVBManager() = default;
  CVBManager(const CVBManager&) = delete;
  CVBManager& operator=(const CVBManager&) = delete;
  // Says what is left and frees the system copies; device objects are not
  // touched at process end.
  ~CVBManager();

  // Fills `slots` device elements: zeros, the elements of `elements` (vblend
  // and vmorph left out), then the end marker. Non-interleaved lists put
  // each element in its own stream at offset 0, interleaved ones all in
  // stream 0 at running offsets. `fixedOnly` leaves out what the
  // fixed-function pipeline cannot read and numbers streams consecutively.
  // False, with only the end marker written, when the elements and the end
  // marker do not fit.
  static bool FillVertexElementArray(D3DVERTEXELEMENT9* out, int slots, const SStreamElement* elements,
                                     bool interleaved, bool fixedOnly);

  // The shared record of the list, its reference count + 1. Throws
  // CEngineException when the device refuses a declaration or the list
  // does not fit.
  SDeclaration* CreateDeclaration(const SStreamElement* elements, bool interleaved);
  // Reference count - 1; at 0 the record and its declarations go. Null is ignored.
  void ReleaseDeclaration(SDeclaration* decl);

  // Places `count` vertices (rounded up to 4) of the list's layout in the
  // first bank that fits, or a new one: the surface gets its stream records,
  // base_vertex, num_vertices, bank and declaration.
  void AllocVertices(CSurface* surface, const SStreamElement* elements, uint32_t count, uint32_t flags);
  // Hands the surface's place back and frees its stream records; the bank
  // goes with its last surface.
  void FreeBuffers(CSurface* surface);

  int GetSummarySize() const;
  int NumDeclarations() const { return int(m_Declarations.size()); }
  int NumBanks() const { return int(m_Banks.size()); }
  const SVertexBank* Bank(int i) const { return m_Banks[size_t(i)].get(); }

 private:
  static void DestroyBank(SVertexBank* bank);

  std::vector<std::unique_ptr<SDeclaration>> m_Declarations;
  std::vector<std::unique_ptr<SVertexBank>> m_Banks;
};

class CIBManager {
 public:
  CIBManager() = default;
  CIBManager(const CIBManager&) = delete;
  CIBManager& operator=(const CIBManager&) = delete;
  ~CIBManager();

  // Gives the index data its buffer (own or in a bank, by its mode) and
  // system copy for list + strip indices; nothing for none.
  void AllocIndices(SIndexData* data, uint32_t listCount, uint32_t stripCount);
  // Creates the index data's own buffer of `total` indices, usage and pool
  // by its mode; throws CEngineException when the device refuses.
  static void CreateOwnBuffer(SIndexData* data, uint32_t total);
  // Hands the indices back and clears the index data.
  void FreeIndices(SIndexData* data);

  int GetSummarySize() const;
  int NumBanks() const { return int(m_Banks.size()); }
  const SIndexBank* Bank(int i) const { return m_Banks[size_t(i)].get(); }

 private:
  std::vector<std::unique_ptr<SIndexBank>> m_Banks;
};

extern CVBManager g_VBManager;
extern CIBManager g_IBManager;
