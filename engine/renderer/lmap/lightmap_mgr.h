// The lightmap manager: names lightmap files, reads their blocks while a
// model loads, packs the patches into 1024 x 1024 banks that become
// "Lightmap" textures, turns patch-local lightmap coordinates into bank
// coordinates and optionally keeps a cache of packed banks. One global
// instance, g_LightmapMgr; the viewer leaves it switched off. The lightmap
// plug-in's file writer lives here too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/radix_sort.h"
#include "engine/renderer/lmap/lightmap_bank.h"
#include "engine/renderer/lmap/lightmap_file.h"

class CTexture;
struct S3DANode;

class CLightmapMgr {
 public:
  CLightmapMgr() = default;
  ~CLightmapMgr();
  CLightmapMgr(const CLightmapMgr&) = delete;
  CLightmapMgr& operator=(const CLightmapMgr&) = delete;

  // At renderer start-up with the renderer's lightmap mode flag, which is
  // kept. Clears the state (everything off) and makes the sort buffer.
  void Init(bool modeFlag);
  // Frees the patches and the buffers files are read into; releases the
  // banks' textures while the texture manager runs (see the .cpp); frees the
  // sort buffer.
  void Shutdown();

  // Host settings; all off by default.
  void SetLevelDir(const char* dir);
  void SetEnabled(bool enabled);
  // The objects that have lightmap files, looked up while switched off.
  void SetObjectIds(std::vector<uint32_t> ids);
  // How many times each patch is halved at load.
  void SetReductionCount(unsigned count);
  // The cache: `on` writes it (into `index` and `record`, opened "wb" by the
  // host); off with an `index` opened "rb" reads it. Names of ".raw" and
  // ".dat" files are `directory` + "bank_<w>x<h>_<id>". Files stay the
  // host's; null for none.
  void SetCache(bool on, const char* directory, FILE* index, FILE* record);

  // Switched on (enable word or cache switch): out = level directory +
  // "LMaps/" + the model's file name without extension + "_<id>.lmap",
  // true when that file opens ("rb"); the name stays in out either way.
  // Off: true with the same name when `objectId` is in the id list, else
  // false with out untouched. A name that does not fit `capacity` gives
  // false with out untouched.
  bool GetLightmapFileName(char* out, unsigned capacity, const char* modelPath, int objectId) const;

  // Reads the 8-byte header: the object id; -1 for a short header or a wrong
  // tag (a bad file); -2 when the cache being read does not match (a cache
  // fault, the file itself is sound). Sets upload-pending on success. Starts
  // the count of the banks the file's blocks open.
  int LoadHeader(FILE* file);
  // Reads the next block when it belongs to `nodeName` (names compare
  // without case): the block's meshes as a node record the caller owns, its
  // patches becoming the current ones, packed into banks. Null when the
  // block is another node's (position restored) or on a read error (logged).
  // A patch larger than a bank (after the reduction) is a read error before
  // anything is packed; so is a bank the file's texels do not justify: a file
  // opens at most 1 + 8 x its patch texels / a bank's texels.
  std::unique_ptr<S3DANode> LoadEntity(FILE* file, const char* modelPath, const char* nodeName);

  // Bank of the first placed current patch of sub-mesh `subMesh`; -1 when
  // none.
  int GetSubMeshBank(int subMesh) const;
  // Turns the patch-local coordinates of set 3 (2 floats per vertex, V
  // vertices) of sub-mesh `subMesh` into bank coordinates, each vertex once.
  void Remap(int subMesh, float* set3, unsigned vertexCount, const uint16_t* indices, unsigned indexCount) const;
  // After a model's last block: with the cache on, its index line and its id
  // in the record file.
  void WriteCacheEntry(const char* modelPath, int objectId);

  // Uploads the dirty banks when uploads are pending (start of the draw-list
  // flush).
  void FlushBanks();
  // The bank's texture with one more reference, or null.
  CTexture* GetLightmapTexture(int bankId) const;
  // A new empty bank, appended (see the .cpp for its texture and cache file).
  SLightmapBank* CreateBank();

  // Plug-in side: the 8-byte header, and one block for a node's output mesh
  // (name, sub-meshes with positions, normals, four uv sets and list
  // indices; other arrays are not stored) and its patches: bordered sizes,
  // the faces whose border flag is 0, the sub-mesh index as group, the
  // bordered texels. False, with nothing written, for input that cannot be
  // stored (a name over 32 bytes, no sub-mesh, a view shorter than its
  // vertex count, texels not matching the size, a sub-mesh index out of
  // range), and on a write error.
  static bool WriteLightmapHeader(FILE* file, uint32_t objectId);
  static bool WriteLightmapFile(FILE* file, const S3DANode& mesh, const std::vector<SLightmapFilePatch>& patches);

  // State for tests and the host.
  bool ModeFlag() const { return m_bModeFlag; }
  bool Enabled() const { return m_iEnabled != 0; }
  bool CacheOn() const { return m_bCacheOn; }
  bool UploadPending() const { return m_bUploadPending; }
  const std::string& LevelDir() const { return m_LevelDir; }
  const std::vector<uint32_t>& ObjectIds() const { return m_ObjectIds; }
  const std::vector<SLightmapPatch>& Patches() const { return m_Patches; }
  // The current patches' faces (SLightmapPatch::firstFace, faceCount).
  const std::vector<uint16_t>& Faces() const { return m_Faces; }
  const std::vector<std::unique_ptr<SLightmapBank>>& Banks() const { return m_Banks; }
  size_t SortBufferCapacity() const { return m_SortBuffer.size(); }

 private:
  // The patches (halved and tested as read) become single texels when
  // uniform, get their sort keys and are packed run by run.
  void PreparePatches(const char* modelPath, const char* nodeName);
  // False when the run needs a bank the file may not open.
  bool PackRun(size_t first, size_t count, const char* modelPath, const char* nodeName);
  bool PlaceRun(SLightmapBank& bank, const RadixRecord* order, size_t count);
  // Places patch m_Patches[patch] in the bank; its texels wait for
  // WritePlacedTexels.
  bool Place(SLightmapBank& bank, uint32_t patch);
  // Reads the placed patches' texels again from `file` and writes them to
  // their places; the file then stands at `end`.
  void WritePlacedTexels(FILE* file, long end);
  // Cache: reading banks for LoadHeader, reading and writing the ".dat"
  // positions for LoadEntity.
  int ReadCacheIndex(int objectId);
  bool ReadCachePositions();
  void WriteCachePositions();
  bool CacheReading() const { return m_CacheIndex && !m_bCacheOn; }
  std::string CacheFileName(const SLightmapBank& bank, const char* extension) const;
  // Closes the open ".dat", writes the bank's index line and creates its
  // ".dat"; throws CEngineException when it cannot be created.
  void OpenDatForWriting(const SLightmapBank& bank);
  void CloseDatFile();
  void ReleaseBank(SLightmapBank& bank);

  bool m_bModeFlag = false;
  int m_iEnabled = 0;
  std::string m_LevelDir;
  std::vector<uint32_t> m_ObjectIds;  // sorted
  unsigned m_uReductionCount = 0;
  std::vector<std::unique_ptr<SLightmapBank>> m_Banks;
  std::vector<SLightmapPatch> m_Patches;
  std::vector<uint16_t> m_Faces;
  // What a block is read into before it becomes current, kept for the next.
  std::vector<SLightmapPatch> m_ReadPatches;
  std::vector<uint16_t> m_ReadFaces;
  LightmapReadBuffer m_ReadBuffer;
  // Patches placed and not yet written: patch, bank, place.
  struct SPlaced {
    uint32_t patch;
    SLightmapBank* bank;
    int x, y;
  };
  std::vector<SPlaced> m_Placed;
  std::vector<RadixRecord> m_SortBuffer;
  // Patch texels read from the current file and the banks it opened.
  uint64_t m_FileTexels = 0;
  uint64_t m_FileBanks = 0;
  bool m_bUploadPending = false;
  bool m_bCacheOn = false;
  std::string m_CacheDir;
  FILE* m_CacheIndex = nullptr;
  FILE* m_CacheRecord = nullptr;
  FILE* m_DatFile = nullptr;  // owned
};

extern CLightmapMgr g_LightmapMgr;
