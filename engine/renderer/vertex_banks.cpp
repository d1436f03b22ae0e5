/*
 * Manages shared vertex and index storage. CVBManager keeps declaration records, reference-counted
 * and keyed by their zero-padded element array, and a list of vertex banks. Each bank holds one
 * buffer per stream and hands out consecutive vertex ranges. AllocVertices matches a bank by
 * element array, free room and stream modes, or builds one, declaration first and then buffers,
 * and gives the surface its own copies of the bank's stream records. FreeBuffers drops a
 * reference, and a bank is destroyed with its last surface. CIBManager does the same for 16-bit
 * indices, or gives unbanked data its own buffer, and counts released indices to know when a bank
 * is empty.
 */
#include "engine/renderer/vertex_banks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/renderer/renderer.h"
#include "engine/renderer/renderer_d3d.h"
#include "shared/log/engine_exception.h"
#include "shared/log/log.h"

CVBManager g_VBManager;
CIBManager g_IBManager;

namespace {

// Small requests share a bank of at least this size, while larger ones get a bank of exactly their
// own size.
const uint32_t kMinBankVertices = 16384;
const uint32_t kMinBankIndices = 65536;

// The list must end with an end element, or the loop runs past it.
int CountElements(const SStreamElement* elements) {
  int n = 0;
  while (!elements[n].IsEnd()) ++n;
  return n;
}

// Streams are write-only when no renderer exists yet.
bool WriteOnlyStreams() { return !g_pRenderer || g_pRenderer->m_bWriteOnlyStreams; }

}  // namespace

bool CVBManager::FillVertexElementArray(D3DVERTEXELEMENT9* out, int slots, const SStreamElement* elements,
                                        bool interleaved, bool fixedOnly) {
  // The array is zeroed first so unused slots compare equal when the array serves as a cache key
  // in memcmp.
  std::memset(out, 0, sizeof(D3DVERTEXELEMENT9) * size_t(slots));
  int written = 0;
  int offset = 0;
  bool fits = true;
  for (int k = 0; !elements[k].IsEnd(); ++k) {
    const SStreamElement& e = elements[k];
    // The offset advances before vblend and vmorph elements are skipped, so later elements keep
    // their place in an interleaved vertex. Types from DECLTYPE_VBLEND up take 0 bytes.
    const int size = e.type < DECLTYPE_VBLEND ? int(GetDeclTypeSize(e.type)) : 0;
    const int elementOffset = offset;
    if (interleaved) offset += size;
    if (e.usage == DECLUSAGE_VBLEND || e.usage == DECLUSAGE_VMORPH) continue;
    if (fixedOnly && !IsFixedFunctionStream(e.usage, e.usage_index)) {
      if (interleaved)
        Log_Printf(
            "ERROR [CVBManager::FillVertexElementArray] Stream not compatible with FFP used in dynamic "
            "surface!!!\n");
      continue;
    }
    // One slot is kept for the end marker, so 16 slots hold at most 15 elements.
    if (written >= slots - 1) {
      fits = false;
      break;
    }
    D3DVERTEXELEMENT9& d = out[written];
    // Without interleaving, the stream number is the element index k. Skipped elements therefore
    // leave gaps that match bank->streams[k]. The fixed-function list instead numbers streams
    // consecutively from 0.
    d.Stream = WORD(interleaved ? 0 : (fixedOnly ? written : k));
    d.Offset = WORD(interleaved ? elementOffset : 0);
    d.Type = BYTE(e.type);
    d.Method = 0;
    d.Usage = BYTE(e.usage);
    d.UsageIndex = BYTE(e.usage_index);
    ++written;
  }
  // On overflow the caller gets only an end marker, never a partial list.
  if (!fits) {
    std::memset(out, 0, sizeof(D3DVERTEXELEMENT9) * size_t(slots));
    written = 0;
  }
  if (slots > 0) out[written] = D3DDECL_END();
  return fits;
}

SDeclaration* CVBManager::CreateDeclaration(const SStreamElement* elements, bool interleaved) {
  static const char kFailed[] = "CVBManager::CreateDeclaration(..): cannot create vertex declaration!\n";
  D3DVERTEXELEMENT9 array[r_DECL_SLOTS];
  // This call fails only when the list does not fit.
  if (!FillVertexElementArray(array, r_DECL_SLOTS, elements, interleaved, false))
    throw CEngineException(kFailed, "VBManager", 354);
  for (auto& record : m_Declarations) {
    // The whole padded array is compared, so only identical layouts share a record.
    if (std::memcmp(record->elements, array, sizeof array) == 0) {
      ++record->refs;
      return record.get();
    }
  }
  auto record = std::make_unique<SDeclaration>();
  std::memcpy(record->elements, array, sizeof array);
  record->refs = 1;
  // If the device refuses, the record is freed by its unique_ptr during the throw.
  if (!g_pD3DDevice || DXFailed(g_pD3DDevice->CreateVertexDeclaration(record->elements, &record->full)))
    throw CEngineException(kFailed, "VBManager", 354);
  D3DVERTEXELEMENT9 fixed[r_DECL_SLOTS];
  // The result is ignored because the fixed-function list is a subset of the full list, which
  // already fit.
  FillVertexElementArray(fixed, r_DECL_SLOTS, elements, interleaved, true);
  // On failure the full declaration is released before the throw so it is not left behind.
  if (DXFailed(g_pD3DDevice->CreateVertexDeclaration(fixed, &record->fixed))) {
    record->full->Release();
    throw CEngineException("CVBManager::CreateDeclaration(..): cannot create vertex declaration (fixed)!\n",
                           "VBManager", 363);
  }
  // Records live on the heap, so the returned pointer stays valid when the vector grows.
  m_Declarations.push_back(std::move(record));
  Log_Printf("[CVBManager::CreateDeclaration] num declarations %i\n", NumDeclarations());
  return m_Declarations.back().get();
}

void CVBManager::ReleaseDeclaration(SDeclaration* decl) {
  if (!decl) return;
  if (--decl->refs > 0) return;
  if (decl->fixed) decl->fixed->Release();
  if (decl->full) decl->full->Release();
  auto it = std::find_if(m_Declarations.begin(), m_Declarations.end(),
                         [decl](const std::unique_ptr<SDeclaration>& p) { return p.get() == decl; });
  // A pointer that is not in the list is released but not erased.
  if (it != m_Declarations.end()) m_Declarations.erase(it);
  Log_Printf("[CVBManager::ReleaseDeclaration] num declarations %i\n", NumDeclarations());
}

void CVBManager::DestroyBank(SVertexBank* bank) {
  // Every slot of streams is passed, not only the first num_streams, each with the bank's
  // capacity.
  for (SSurfaceStream& stream : bank->streams) FreeStreamBuffer(&stream, bank->capacity);
}

void CVBManager::AllocVertices(CSurface* surface, const SStreamElement* elements, uint32_t count, uint32_t) {
  const int numElements = CountElements(elements);
  // This is checked before any array is filled, with the same message CreateDeclaration throws.
  if (numElements > r_DECL_SLOTS)
    throw CEngineException("CVBManager::CreateDeclaration(..): cannot create vertex declaration!\n",
                           "VBManager", 354);
  // If the rounded count would be too large for the list's layout, the call throws here.
  if (!VertexCountFits(elements, count)) ThrowVertexCount(count, "VBManager", 67);
  // The count is rounded up, so 10 vertices take 12 places.
  const uint32_t n = static_cast<uint32_t>(RoundVertexCount(count));
  D3DVERTEXELEMENT9 array[r_DECL_SLOTS];
  const bool fits = FillVertexElementArray(array, r_DECL_SLOTS, elements, false, false);

  SVertexBank* bank = nullptr;
  for (auto& candidate : m_Banks) {
    SVertexBank* b = candidate.get();
    // Room first: most banks before the one that fits are full.
    if (!fits || b->used + uint64_t(n) > b->capacity) continue;
    // An equal element array means the bank's declaration fits this list.
    if (std::memcmp(b->decl->elements, array, sizeof array) != 0) continue;
    if (b->num_streams < uint32_t(numElements)) continue;
    bool modes = true;
    // Every mode bit an element asks for must be present on the bank stream at the same index.
    for (int k = 0; k < numElements; ++k)
      modes = modes && (uint32_t(elements[k].mode) & b->streams[k].mode) == uint32_t(elements[k].mode);
    if (!modes) continue;
    bank = b;
    break;
  }

  auto records = std::make_unique<SSurfaceStream[]>(size_t(numElements));
  if (bank) {
    ++bank->refs;
    // The surface starts at the bank's old fill level. Freed ranges are never reused; used returns
    // to 0 only when the bank is destroyed.
    surface->base_vertex = bank->used;
    bank->used += n;
  } else {
    auto fresh = std::make_unique<SVertexBank>();
    // Capacity is at least n, so the new bank always holds this surface.
    fresh->capacity = std::max(kMinBankVertices, n);
    fresh->used = n;
    fresh->num_streams = uint32_t(numElements);
    fresh->refs = 1;
    try {
      fresh->decl = CreateDeclaration(elements, false);
      for (int k = 0; k < numElements; ++k) {
        SSurfaceStream& s = fresh->streams[k];
        SetStreamFromElement(&s, elements[k]);
        CreateStreamBuffer(&s, fresh->capacity, WriteOnlyStreams());
      }
    } catch (...) {
      DestroyBank(fresh.get());
      ReleaseDeclaration(fresh->decl);
      throw;
    }
    bank = fresh.get();
    m_Banks.push_back(std::move(fresh));
    surface->base_vertex = 0;
  }
  for (int k = 0; k < numElements; ++k) {
    SSurfaceStream& s = records[size_t(k)];
    // Each surface record starts as a copy of the bank's stream record and then takes its own
    // element identity, with read_locked cleared.
    s = bank->streams[k];
    SetStreamIdentity(&s, elements[k]);
    s.read_locked = 0;
  }
  // The surface takes ownership of the array only after everything has succeeded, and FreeBuffers
  // deletes it.
  surface->streams = records.release();
  surface->num_streams = uint32_t(numElements);
  surface->num_vertices = n;
  surface->bank = bank;
  surface->decl = bank->decl;
}

void CVBManager::FreeBuffers(CSurface* surface) {
  auto it = std::find_if(m_Banks.begin(), m_Banks.end(), [surface](const std::unique_ptr<SVertexBank>& p) {
    return p.get() == surface->bank;
  });
  // A surface with no bank, or one already freed, is only logged, and its fields stay as they are.
  if (!surface->bank || it == m_Banks.end()) {
    Log_Printf("*** error: [FreeBuffers] releasing unknown bank\n");
    return;
  }
  delete[] surface->streams;
  surface->streams = nullptr;
  surface->num_streams = 0;
  surface->bank = nullptr;
  surface->decl = nullptr;
  SVertexBank* bank = it->get();
  // Only the last surface's release destroys the bank and its declaration reference.
  if (--bank->refs > 0) return;
  bank->used = 0;
  DestroyBank(bank);
  ReleaseDeclaration(bank->decl);
  m_Banks.erase(it);
}

int CVBManager::GetSummarySize() const {
  int64_t bytes = 0;
  for (const auto& bank : m_Banks)
    for (uint32_t k = 0; k < bank->num_streams; ++k)
      bytes += int64_t(bank->streams[k].stride) * bank->capacity;
  return int(std::min<int64_t>(bytes, INT32_MAX));
}

// The log's file handles may be gone at process end: the last words go to
// standard error.
CVBManager::~CVBManager() {
  if (!m_Declarations.empty())
    std::fprintf(stderr, "[CVBManager] num non deleted declarations %i\n", NumDeclarations());
  if (!m_Banks.empty()) std::fprintf(stderr, "[CVBManager] num non deleted vb banks %i\n", NumBanks());
  // The device is gone by now: only the system copies are freed.
  for (auto& bank : m_Banks)
    for (SSurfaceStream& s : bank->streams) FreeSystemCopy(s.sm_raw);
}

void CIBManager::AllocIndices(SIndexData* data, uint32_t listCount, uint32_t stripCount) {
  // The total is taken in 64 bits so two large counts cannot wrap. Zero indices allocate nothing
  // and leave the data untouched.
  const uint64_t total64 = uint64_t(listCount) + stripCount;
  if (total64 < 1) return;
  // The limit keeps total * 2 bytes within a signed 32-bit range.
  if (total64 > 0x7fffffffu / 2)
    throw CEngineException("[CIBManager::AllocIndices] too many indices", "IBManager", 97);
  const uint32_t total = uint32_t(total64);
  // Unbanked data gets a device buffer only in device-buffer mode, and always starts at index 0.
  if (!(data->mode & SM_BANKED)) {
    if (data->mode & SM_DEVICE_BUFFER) CreateOwnBuffer(data, total);
    data->base_index = 0;
  } else {
    SIndexBank* bank = nullptr;
    // The newest bank is tried first, and the first one with enough free indices is taken.
    for (auto it = m_Banks.rbegin(); it != m_Banks.rend() && !bank; ++it)
      if ((*it)->free >= total) bank = it->get();
    if (!bank) {
      auto fresh = std::make_unique<SIndexBank>();
      fresh->capacity = std::max(kMinBankIndices, total);
      // Each index takes 2 bytes, 16-bit format.
      HRESULT hr = g_pD3DDevice ? g_pD3DDevice->CreateIndexBuffer(fresh->capacity * 2, D3DUSAGE_WRITEONLY,
                                                                  D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                                                  &fresh->buffer, nullptr)
                                : D3DERR_INVALIDCALL;
      if (DXFailed(hr)) ThrowDeviceError("[CIBManager::AllocIndices] %s", "IBManager", 97);
      fresh->free = fresh->capacity;
      bank = fresh.get();
      m_Banks.push_back(std::move(fresh));
      Log_Printf("[CIBManager] New index bank, num banks: %i\n", NumBanks());
    }
    // The data shares the bank's buffer and starts at the bank's old fill level.
    data->dx_data = bank->buffer;
    data->base_index = bank->used;
    bank->free -= total;
    bank->used += total;
  }
  if (data->mode & SM_SYSTEM_COPY) {
    // The system copy also takes 2 bytes per index.
    SSystemCopy copy = AllocSystemCopy(total * 2);
    data->sm_raw = copy.raw;
    data->sm_data = reinterpret_cast<uint16_t*>(copy.data);
  }
  data->num_list_indices = listCount;
  data->num_strip_indices = stripCount;
}

void CIBManager::CreateOwnBuffer(SIndexData* data, uint32_t total) {
  // Dynamic mode adds dynamic usage to write-only usage.
  const DWORD usage = (data->mode & SM_DYNAMIC) ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY;
  const D3DPOOL pool = (data->mode & SM_DEFAULT_POOL) ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
  HRESULT hr = g_pD3DDevice ? g_pD3DDevice->CreateIndexBuffer(total * 2, usage, D3DFMT_INDEX16, pool,
                                                              &data->dx_data, nullptr)
                            : D3DERR_INVALIDCALL;
  if (DXFailed(hr)) {
    // The pointer is cleared before the throw, so the data never keeps a failed result.
    data->dx_data = nullptr;
    ThrowDeviceError("[create_ib] %s", "IBManager", 33);
  }
}

void CIBManager::FreeIndices(SIndexData* data) {
  if (data->mode & SM_BANKED) {
    auto it = std::find_if(m_Banks.begin(), m_Banks.end(), [data](const std::unique_ptr<SIndexBank>& b) {
      // A banked data is found by its buffer pointer, and a null pointer matches no bank.
      return data->dx_data && b->buffer == data->dx_data;
    });
    if (it != m_Banks.end()) {
      SIndexBank* bank = it->get();
      bank->released += data->num_list_indices + data->num_strip_indices;
      // free never grows back, so the sum reaches capacity once everything handed out has been
      // released. For example, with capacity 65536, allocations of 1000 and 500 leave free 64036.
      // Freeing both makes released 1500, and the sum 65536 deletes the bank.
      if (uint64_t(bank->free) + bank->released >= bank->capacity) {
        bank->buffer->Release();
        m_Banks.erase(it);
        Log_Printf("[CIBManager] Index bank deleted, num banks: %i\n", NumBanks());
      }
    }
  } else if (data->dx_data) {
    data->dx_data->Release();
  }
  // The system copy and the counts are cleared on every path, including when no bank matched.
  FreeSystemCopy(data->sm_raw);
  data->dx_data = nullptr;
  data->sm_raw = nullptr;
  data->sm_data = nullptr;
  data->num_list_indices = 0;
  data->num_strip_indices = 0;
}

int CIBManager::GetSummarySize() const {
  int64_t bytes = 0;
  // The size is capacity times 2 bytes per bank, capped at INT32_MAX.
  for (const auto& bank : m_Banks) bytes += int64_t(bank->capacity) * 2;
  return int(std::min<int64_t>(bytes, INT32_MAX));
}

CIBManager::~CIBManager() {
  // Leftover banks are only reported, and their buffers are not released.
  if (!m_Banks.empty()) std::fprintf(stderr, "[CIBManager] Num non deleted index banks: %i\n", NumBanks());
}
