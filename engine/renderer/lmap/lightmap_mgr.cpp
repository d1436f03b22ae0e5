/*
 * Reads lightmap blocks, packs their patches into banks with dynamic textures, and maps sub-mesh
 * coordinates into those banks. Init clears the state and the setters configure it. For each
 * model, GetLightmapFileName finds the file, LoadHeader checks it, and LoadEntity runs once per
 * node. That packing leaves m_Patches and m_Faces current, and GetSubMeshBank and Remap read them
 * until the next LoadEntity replaces them. Texels reach a bank only after a block is packed, by
 * reading the file a second time, and FlushBanks later uploads the dirty banks. Shutdown releases
 * the textures before the banks are freed.
 */
#include "engine/renderer/lmap/lightmap_mgr.h"

#include <algorithm>
#include <cstring>

#include "engine/base/assertion.h"
#include "engine/model/image3da.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/texture_manager.h"
#include "platform/crt/crt.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/log/log.h"

CLightmapMgr g_LightmapMgr;

namespace {

// PreparePatches needs two records per patch, so this covers 128 patches before the buffer grows.
constexpr size_t kInitialSortEntries = 256;
// Banks one file may open: one, and one more for each eighth of a bank its
// patches' texels would fill.
constexpr uint64_t kBanksPerBankOfTexels = 8;
// Texels in one bank, the divisor of the per-file bank limit in PackRun.
constexpr uint64_t kBankTexels = uint64_t{SLightmapBank::kSize} * SLightmapBank::kSize;

// Fill callback of a bank's texture: the bank's texels as a 24-bit image.
// A bank whose texels were freed after its last upload leaves the texture as
// it is.
void FillBankTexture(CTexture* texture, void* argument) {
  const SLightmapBank* bank = static_cast<const SLightmapBank*>(argument);
  // Full banks have their texels freed in FlushBanks, so this also covers a texture refilled after
  // that.
  if (!bank || bank->texels.empty()) return;
  CRawImage image;
  if (!image.Create(IMG_R8G8B8, bank->width, bank->height, 1, false, false)) return;
  std::memcpy(image.levels[0][0], bank->texels.data(), bank->texels.size());
  g_TextureMgr.LoadAndConvert(texture, &image);
}

}  // namespace

CLightmapMgr::~CLightmapMgr() { CloseDatFile(); }

void CLightmapMgr::Init(bool modeFlag) {
  CloseDatFile();
  m_bModeFlag = modeFlag;
  m_iEnabled = 0;
  m_LevelDir.clear();
  m_ObjectIds.clear();
  m_uReductionCount = 0;
  m_Banks.clear();
  m_Patches.clear();
  m_Faces.clear();
  // Zeroed records sized for the first few blocks; PreparePatches grows the buffer when a block
  // has more patches.
  m_SortBuffer.assign(kInitialSortEntries, RadixRecord{0, 0});
  m_FileTexels = m_FileBanks = 0;
  m_bUploadPending = false;
  m_bCacheOn = false;
  m_CacheDir.clear();
  m_CacheIndex = nullptr;
  m_CacheRecord = nullptr;
}

void CLightmapMgr::SetLevelDir(const char* dir) { m_LevelDir = dir ? dir : ""; }

void CLightmapMgr::SetEnabled(bool enabled) { m_iEnabled = enabled ? 1 : 0; }

// Sorted here because GetLightmapFileName uses binary_search on the list.
void CLightmapMgr::SetObjectIds(std::vector<uint32_t> ids) {
  std::sort(ids.begin(), ids.end());
  m_ObjectIds = std::move(ids);
}

void CLightmapMgr::SetReductionCount(unsigned count) { m_uReductionCount = count; }

void CLightmapMgr::SetCache(bool on, const char* directory, FILE* index, FILE* record) {
  CloseDatFile();
  m_bCacheOn = on;
  m_CacheDir = directory ? directory : "";
  m_CacheIndex = index;
  m_CacheRecord = record;
}

bool CLightmapMgr::GetLightmapFileName(char* out, unsigned capacity, const char* modelPath, int objectId) const {
  if (!out || !modelPath) return false;
  // Either switch skips the id list and instead requires the file to open.
  const bool switchedOn = m_iEnabled != 0 || m_bCacheOn;
  if (!switchedOn && !std::binary_search(m_ObjectIds.begin(), m_ObjectIds.end(), static_cast<uint32_t>(objectId)))
    return false;

  // The stem starts after the last backslash, or after the last slash only when there is no
  // backslash. For example, "models\\tree.3da" with id 7 and level directory "lv/" gives
  // "lv/LMaps/tree_7.lmap".
  const char* base = std::strrchr(modelPath, '\\');
  if (!base) base = std::strrchr(modelPath, '/');
  base = base ? base + 1 : modelPath;
  const char* dot = std::strrchr(base, '.');
  const size_t stem = dot ? static_cast<size_t>(dot - base) : std::strlen(base);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, "_%d.lmap", objectId);
  const std::string name = m_LevelDir + "LMaps/" + std::string(base, stem) + suffix;
  // Checked before copying, so out is untouched on failure; the + 1 copies the terminator.
  if (name.size() >= capacity) return false;
  std::memcpy(out, name.c_str(), name.size() + 1);

  if (!switchedOn) return true;
  FILE* file = std::fopen(out, "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

int CLightmapMgr::LoadHeader(FILE* file) {
  uint8_t header[kLightmapHeaderSize];
  if (!file || std::fread(header, 1, sizeof header, file) != sizeof header) return -1;
  // Assembles a little-endian word from four bytes, so the result does not depend on the host byte
  // order.
  const auto word = [&header](int at) {
    return static_cast<uint32_t>(header[at]) | static_cast<uint32_t>(header[at + 1]) << 8 |
           static_cast<uint32_t>(header[at + 2]) << 16 | static_cast<uint32_t>(header[at + 3]) << 24;
  };
  if (word(4) != kLightmapFileTag) return -1;
  m_FileTexels = m_FileBanks = 0;
  const int id = static_cast<int>(word(0));
  // When a cache is being read, ReadCacheIndex decides the result and upload-pending is not set
  // here.
  if (CacheReading()) return ReadCacheIndex(id);
  m_bUploadPending = true;
  return id;
}

std::unique_ptr<S3DANode> CLightmapMgr::LoadEntity(FILE* file, const char* modelPath, const char* nodeName) {
  if (!file) return nullptr;
  if (!modelPath) modelPath = "";
  if (!nodeName) nodeName = "";
  const long start = std::ftell(file);
  LightmapFileReader in(file);
  // One byte past the field keeps a name of 32 non-zero bytes terminated.
  char name[kLightmapNameSize + 1] = {};
  bool ok = in.Read(name, kLightmapNameSize);
  // A block for another node rewinds so the caller can offer it to the next node; a short read
  // instead falls through to the read-error return.
  if (ok && _stricmp(name, nodeName) != 0) {
    std::fseek(file, start, SEEK_SET);
    return nullptr;
  }
  auto node = std::make_unique<S3DANode>();
  node->type = NODE3DA_MESH;
  node->name = name;
  // Halved and tested while the texels are at hand; read again once placed.
  const auto prepare = [this](SLightmapPatch& patch) {
    // Halving stops once a patch is 1 x 1, however large the reduction count.
    for (unsigned i = 0; i < m_uReductionCount && (patch.width > 1 || patch.height > 1); ++i) patch.Halve();
    patch.uniform = patch.IsUniform();
    if (patch.uniform) patch.TakeColour();
  };
  // Patches are read into the spare vectors, so a failed read leaves the current patches of the
  // previous block intact.
  ok = ok && ReadLightmapSubMeshes(in, node.get()) &&
       ReadLightmapPatches(in, m_ReadBuffer, &m_ReadPatches, &m_ReadFaces, prepare);
  if (!ok) {
    Log_Printf("[LMAP] LoadEntity: read error!\n");
    return nullptr;
  }
  // Swapping instead of copying keeps both vectors' allocations for the next block.
  m_Patches.swap(m_ReadPatches);
  m_Faces.swap(m_ReadFaces);
  // The texels of the patches placed go to their banks when packing ends,
  // also when it stops early.
  struct WriteTexelsAtEnd {
    CLightmapMgr& mgr;
    FILE* file;
    const long end;
    ~WriteTexelsAtEnd() { mgr.WritePlacedTexels(file, end); }
  } writeTexels{*this, file, std::ftell(file)};
  // From here, any return runs writeTexels' destructor, which rewrites the placed texels and
  // leaves the file at the block's end.
  PreparePatches(modelPath, nodeName);
  for (const SLightmapPatch& patch : m_Patches) {
    if (patch.width > uint32_t{SLightmapBank::kSize} || patch.height > uint32_t{SLightmapBank::kSize}) {
      m_Patches.clear();
      Log_Printf("[LMAP] LoadEntity: read error!\n");
      return nullptr;
    }
    // Sizes are taken after halving and single-texel reduction, so the bank limit counts the
    // texels actually packed.
    m_FileTexels += uint64_t{patch.width} * patch.height;
  }

  if (CacheReading()) {
    if (!ReadCachePositions()) {
      Log_Printf("[LMAP] LoadEntity: read error!\n");
      return nullptr;
    }
  } else {
    // Consecutive patches with the same group form one run. PackRun keeps a run in one bank, which
    // is why GetSubMeshBank can return the first placed patch's bank.
    for (size_t first = 0; first < m_Patches.size();) {
      size_t end = first + 1;
      while (end < m_Patches.size() && m_Patches[end].group == m_Patches[first].group) ++end;
      if (!PackRun(first, end - first, modelPath, nodeName)) {
        m_Patches.clear();
        Log_Printf("[LMAP] LoadEntity: read error!\n");
        return nullptr;
      }
      first = end;
    }
    // Positions are written only after every run has been packed.
    if (m_bCacheOn) WriteCachePositions();
  }
  return node;
}

void CLightmapMgr::PreparePatches(const char* modelPath, const char* nodeName) {
  for (SLightmapPatch& patch : m_Patches) {
    // A uniform patch needs only its one colour, so it shrinks to a single texel.
    if (!patch.uniform) continue;
    if (patch.width < 2 || patch.height < 2)
      Log_Printf("CLightmapMgr::LoadEntity(..): lightmap size < 2. file: %s:%s\n", modelPath, nodeName);
    patch.MakeSingleTexel();
  }
  // Keys and a scratch half for the radix sort.
  if (m_SortBuffer.size() < 2 * m_Patches.size()) m_SortBuffer.resize(2 * m_Patches.size());
  // Subtracting the height from 2^32 makes taller patches get smaller keys, e.g. height 10 gives
  // 0xFFFFFFF6 and height 3 gives 0xFFFFFFFD. The payload is the patch index.
  for (size_t i = 0; i < m_Patches.size(); ++i)
    m_SortBuffer[i] = RadixRecord{static_cast<uint32_t>(0x100000000ull - m_Patches[i].height), static_cast<uint32_t>(i)};
}

bool CLightmapMgr::PackRun(size_t first, size_t count, const char* modelPath, const char* nodeName) {
  RadixRecord* order = m_SortBuffer.data() + first;
  // Keys sit at the same indices as their patches, so a run's records start at first; the half
  // after the patch count serves as the sort's scratch.
  RadixSort(order, m_SortBuffer.data() + m_Patches.size(), static_cast<unsigned>(count));

  // The newest open bank gets the whole run first; a run that does not fit there is placed again
  // in full in a new bank.
  if (!m_Banks.empty() && !m_Banks.back()->full) {
    if (PlaceRun(*m_Banks.back(), order, count)) return true;
    m_Banks.back()->Close();
    // The space the run already took there is lost.
    for (size_t i = 0; i < count; ++i) m_Patches[order[i].payload].bank = -1;
  }
  // Example: patch texels of a quarter bank allow 1 + 8 x 0.25 = 3 banks for this file.
  if (m_FileBanks >= 1 + kBanksPerBankOfTexels * m_FileTexels / kBankTexels) return false;
  ++m_FileBanks;
  SLightmapBank& bank = *CreateBank();
  for (size_t i = 0; i < count; ++i) {
    // On the first patch that does not fit even a new bank, the rest of the run is left unplaced,
    // the bank is closed and loading still succeeds.
    if (Place(bank, order[i].payload)) continue;
    static CAssert site;
    if (!site.IsIgnored()) {
      site.Format(670, ".\\lmap\\LMgr.cpp", "0");
      site.Info("CLightmapMgr::LoadEntity(..): uploading lightmaps for %s:%s: no bank!\n", modelPath, nodeName);
      site.Show();
    }
    bank.Close();
    return true;
  }
  return true;
}

bool CLightmapMgr::PlaceRun(SLightmapBank& bank, const RadixRecord* order, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (!Place(bank, order[i].payload)) return false;
  return true;
}

bool CLightmapMgr::Place(SLightmapBank& bank, uint32_t patch) {
  SLightmapPatch& placed = m_Patches[patch];
  if (!bank.Place(placed)) return false;
  // The place is recorded so WritePlacedTexels can copy the texels once packing is done.
  m_Placed.push_back(SPlaced{patch, &bank, placed.x, placed.y});
  return true;
}

void CLightmapMgr::WritePlacedTexels(FILE* file, long end) {
  if (m_Placed.empty()) return;
  // In file order: the texels are read again front to back, once for all
  // the places of a patch.
  std::sort(m_Placed.begin(), m_Placed.end(), [](const SPlaced& a, const SPlaced& b) { return a.patch < b.patch; });
  // Sorting by patch index follows the order the block was read in, so the reader only moves
  // forward from the first placed patch.
  std::fseek(file, m_Patches[m_Placed[0].patch].storedAt, SEEK_SET);
  LightmapFileReader in(file);
  {
    const LightmapFileReader::ReadAhead ahead(in, m_ReadBuffer);
    for (size_t i = 0; i < m_Placed.size();) {
      const SLightmapPatch& patch = m_Patches[m_Placed[i].patch];
      SLightmapPatch stored;
      if (!patch.uniform) {
        stored.width = patch.storedWidth;
        stored.height = patch.storedHeight;
        const uint64_t bytes = uint64_t{stored.width} * stored.height * 3;
        // Take skips the bytes up to storedAt and then returns the stored texels; an offset
        // already passed means the data is not where it was read.
        if (patch.storedAt < in.Offset() || !in.Take(static_cast<uint64_t>(patch.storedAt - in.Offset())) ||
            !(stored.texels = in.Take(bytes))) {
          // The file changed since it was read.
          Log_Printf("[LMAP] LoadEntity: read error!\n");
          break;
        }
        // The same halving as at read time, so the texels match patch.width and patch.height.
        for (unsigned k = 0; k < m_uReductionCount && (stored.width > 1 || stored.height > 1); ++k) stored.Halve();
      }
      const uint8_t* image = patch.uniform ? patch.colour : stored.texels;
      // A patch placed in more than one bank, in a closed bank and again in a new one, is written
      // to every place from a single read.
      for (const uint32_t at = m_Placed[i].patch; i < m_Placed.size() && m_Placed[i].patch == at; ++i)
        m_Placed[i].bank->WriteTexels(m_Placed[i].x, m_Placed[i].y, patch.width, patch.height, image);
    }
  }
  m_Placed.clear();
  // Leaves the file after the block, as LoadEntity left it, so the next block reads from there.
  std::fseek(file, end, SEEK_SET);
}

int CLightmapMgr::GetSubMeshBank(int subMesh) const {
  // Skips patches unassigned by a failed run (bank -1).
  for (const SLightmapPatch& patch : m_Patches)
    if (patch.bank >= 0 && static_cast<int64_t>(patch.group) == subMesh) return patch.bank;
  return -1;
}

void CLightmapMgr::Remap(int subMesh, float* set3, unsigned vertexCount, const uint16_t* indices,
                         unsigned indexCount) const {
  if (m_Patches.empty() || m_Banks.empty() || !set3 || !indices) return;
  const double bankWidth = m_Banks.back()->width;
  const double bankHeight = m_Banks.back()->height;
  // Conversion is done in place, so a vertex shared by several faces or patches must not be
  // converted twice.
  std::vector<bool> done(vertexCount, false);
  for (const SLightmapPatch& patch : m_Patches) {
    if (static_cast<int64_t>(patch.group) != subMesh || patch.faceCount == 0 || patch.bank < 0) continue;
    for (size_t f = 0; f < patch.faceCount; ++f) {
      const uint16_t face = m_Faces[patch.firstFace + f];
      // Indices form a triangle list: face f uses entries 3f to 3f + 2.
      const size_t base = size_t{face} * 3;
      // A face needs all three of its corners in the list.
      if (base + 2 >= indexCount) {
        Log_Printf("CLightmapMgr::Remap(..): too many indices!\n");
        // Returning here leaves the vertices already converted in bank coordinates.
        return;
      }
      for (size_t c = 0; c < 3; ++c) {
        const unsigned v = indices[base + c];
        if (v >= vertexCount) {
          Log_Printf("CLightmapMgr::Remap(..): too many texcoords!\n");
          return;
        }
        if (done[v]) continue;
        done[v] = true;
        float* uv = set3 + size_t{v} * 2;
        if (patch.uniform) {
          // A uniform patch is one texel, so every vertex points at that texel's centre.
          uv[0] = static_cast<float>((patch.x + 0.5) / bankWidth);
          uv[1] = static_cast<float>((patch.y + 0.5) / bankHeight);
        } else {
          // The local coordinate spans the inner texels and the border is skipped. For example,
          // width 10, x 100, u 0.5 and a bank 1024 wide give (8 x 0.5 + 101) / 1024 = 105 / 1024.
          uv[0] = static_cast<float>(((patch.width - 2.0) * uv[0] + patch.x + 1) / bankWidth);
          uv[1] = static_cast<float>(((patch.height - 2.0) * uv[1] + patch.y + 1) / bankHeight);
        }
      }
    }
  }
}

SLightmapBank* CLightmapMgr::CreateBank() {
  // A bank's id is its index in m_Banks, the value GetLightmapTexture takes.
  m_Banks.push_back(std::make_unique<SLightmapBank>(static_cast<int>(m_Banks.size())));
  SLightmapBank& bank = *m_Banks.back();
  // Textures exist while the renderer's texture manager runs.
  if (g_TextureMgr.m_bInitialized)
    bank.texture = g_TextureMgr.CreateDynamicTexture("Lightmap", &FillBankTexture, &bank, false, TEXQ_HIGH, 0, true);
  if (m_bCacheOn) OpenDatForWriting(bank);
  return &bank;
}

void CLightmapMgr::FlushBanks() {
  // Only LoadHeader sets this, so the flush runs once after each file.
  if (!m_bUploadPending) return;
  for (const auto& owned : m_Banks) {
    SLightmapBank& bank = *owned;
    if (!bank.dirty) continue;
    if (m_bCacheOn && !bank.texels.empty()) {
      // The cache's ".raw" copy is written before the upload, while the texels still exist.
      if (FILE* raw = std::fopen(CacheFileName(bank, "raw").c_str(), "wb")) {
        std::fwrite(bank.texels.data(), 1, bank.texels.size(), raw);
        std::fclose(raw);
      }
    }
    if (bank.texture && !bank.texels.empty())
      g_TextureMgr.UpdateTexture(bank.texture, bank.texels.data(), 0, 0, 0, 0, bank.width, bank.height, bank.width * 3,
                                 24);
    // A full bank receives no more patches, so its texels are freed after the last upload and
    // FillBankTexture then leaves the texture unchanged.
    if (bank.full) std::vector<uint8_t>().swap(bank.texels);
    bank.dirty = false;
  }
  m_bUploadPending = false;
}

CTexture* CLightmapMgr::GetLightmapTexture(int bankId) const {
  if (bankId < 0 || static_cast<size_t>(bankId) >= m_Banks.size()) return nullptr;
  CTexture* texture = m_Banks[bankId]->texture;
  // The caller owns the added reference.
  if (texture) ++texture->m_iRefCount;
  return texture;
}

void CLightmapMgr::ReleaseBank(SLightmapBank& bank) {
  if (bank.texture) {
    // A material may keep the texture: it must not reach the freed bank.
    bank.texture->m_pFillCallback = nullptr;
    bank.texture->m_pFillArgument = nullptr;
    g_TextureMgr.ReleaseTexture(bank.texture);
    bank.texture = nullptr;
  }
  std::vector<uint8_t>().swap(bank.texels);
}

void CLightmapMgr::Shutdown() {
  m_Patches.clear();
  m_Faces.clear();
  std::vector<SLightmapPatch>().swap(m_ReadPatches);
  std::vector<uint16_t>().swap(m_ReadFaces);
  m_ReadBuffer.Release();
  std::vector<SPlaced>().swap(m_Placed);
  if (g_TextureMgr.m_bInitialized) {
    // Banks whose texture only the bank holds go first.
    auto owned = std::remove_if(m_Banks.begin(), m_Banks.end(), [this](std::unique_ptr<SLightmapBank>& bank) {
      // Any reference beyond the bank's own means a material still holds the texture.
      if (bank->texture && bank->texture->m_iRefCount > 1) return false;
      ReleaseBank(*bank);
      return true;
    });
    m_Banks.erase(owned, m_Banks.end());
    if (!m_Banks.empty()) {
      // Still-referenced banks are released as well, after the log explains why.
      for (const auto& bank : m_Banks) ReleaseBank(*bank);
      Log_Printf("CLightmapMgr::Shutdown(): some lightmaps still referenced! (materials not freed)\n");
    }
  }
  // Without the texture manager its records are gone: nothing to release.
  m_Banks.clear();
  // Closes the ".dat" file the manager owns; the cache index and record files remain the host's.
  CloseDatFile();
  std::vector<RadixRecord>().swap(m_SortBuffer);
  m_bUploadPending = false;
}
