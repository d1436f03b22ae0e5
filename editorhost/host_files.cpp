/*
 * Reads and writes height-map files and writes terrain surfaces as binary STL. A height map is a
 * 16-byte header (magic, version, width, height as little-endian 32-bit words) followed by width ×
 * height little-endian floats. CheckHeader is shared by the in-memory decoder and the file reader,
 * so both refuse the same headers and lengths. The file reader checks the header against the file
 * length before it allocates the body, then hands the whole buffer to DecodeHeightMap.
 * WriteFileWhole writes everything to a temporary file first and only then puts it in place of the
 * target.
 */
#include "editorhost/host_files.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/crt/crt.h"

namespace editorhost {

namespace {

const char kHeightMapMagic[4] = {'H', 'M', 'A', 'P'};
const uint32_t kHeightMapVersion = 1;
const size_t kHeightMapHeader = 16;

// Assembled byte by byte as little-endian, so the result does not depend on the host's byte order.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

float ReadF32(const uint8_t* p) {
  const uint32_t bits = ReadU32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// Both bounds are inclusive: a side may be 2 through 8193.
bool SideAllowed(uint32_t side) { return side >= kHeightMapMinSide && side <= kHeightMapMaxSide; }

// The header's sides and the length the file must have; false with `error`.
bool CheckHeader(const uint8_t* header, uint64_t fileSize, uint32_t* width, uint32_t* height, std::string* error) {
  if (std::memcmp(header, kHeightMapMagic, 4) != 0) return *error = "not a height map", false;
  if (ReadU32(header + 4) != kHeightMapVersion) return *error = "unknown height-map version", false;
  *width = ReadU32(header + 8);
  *height = ReadU32(header + 12);
  if (!SideAllowed(*width) || !SideAllowed(*height)) return *error = "height-map size out of range", false;
  // The product is computed in 64 bits. For example, a 2×3 map must be exactly 16 + 24 = 40 bytes.
  const uint64_t expected = kHeightMapHeader + uint64_t{4} * *width * *height;
  if (fileSize != expected) return *error = "height-map length does not match its size", false;
  return true;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

bool DecodeHeightMap(const uint8_t* data, size_t size, HeightMap* out, std::string* error) {
  // The size check comes first because CheckHeader reads 16 bytes without checking bounds.
  if (size < kHeightMapHeader) return *error = "height map too short", false;
  uint32_t width = 0, height = 0;
  if (!CheckHeader(data, size, &width, &height, error)) return false;
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<float> heights(count);
  for (size_t i = 0; i < count; ++i) {
    heights[i] = ReadF32(data + kHeightMapHeader + 4 * i);
    // A NaN or infinity anywhere fails the whole decode.
    if (!std::isfinite(heights[i])) return *error = "height map holds a value that is not finite", false;
  }
  // `out` is written only after every value has passed, so a failed decode leaves it unchanged.
  out->width = width;
  out->height = height;
  out->heights = std::move(heights);
  return true;
}

std::vector<uint8_t> EncodeHeightMap(const float* heights, unsigned width, unsigned height) {
  std::vector<uint8_t> out;
  // Uses the same limits as the reader, so anything encoded here decodes again. An empty vector
  // signals failure.
  if (!heights || !SideAllowed(width) || !SideAllowed(height)) return out;
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(heights[i])) return out;
  out.reserve(kHeightMapHeader + 4 * count);
  out.insert(out.end(), kHeightMapMagic, kHeightMapMagic + 4);
  PutU32(out, kHeightMapVersion);
  PutU32(out, width);
  PutU32(out, height);
  for (size_t i = 0; i < count; ++i) PutF32(out, heights[i]);
  return out;
}

bool ReadHeightMapFile(const std::string& path, HeightMap* out, std::string* error) {
  // FileCloser closes the file on every return path.
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return *error = "cannot open " + path, false;
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return *error = "cannot read " + path, false;
  const long length = std::ftell(file.get());
  if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return *error = "cannot read " + path, false;
  uint8_t header[kHeightMapHeader];
  // The length is checked before the header is read, and a short read of the header also fails.
  if (static_cast<unsigned long>(length) < kHeightMapHeader ||
      std::fread(header, 1, kHeightMapHeader, file.get()) != kHeightMapHeader)
    return *error = "height map too short", false;
  uint32_t width = 0, height = 0;
  if (!CheckHeader(header, static_cast<uint64_t>(length), &width, &height, error)) return false;
  // The body is allocated only after CheckHeader has matched the length to sides of at most 8193,
  // which caps the allocation.
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  std::memcpy(bytes.data(), header, kHeightMapHeader);
  const size_t rest = bytes.size() - kHeightMapHeader;
  // A short read here means fewer bytes arrived than ftell reported.
  if (std::fread(bytes.data() + kHeightMapHeader, 1, rest, file.get()) != rest)
    return *error = "height map cut short while reading", false;
  // The decoder checks the header again and rejects non-finite values.
  return DecodeHeightMap(bytes.data(), bytes.size(), out, error);
}

std::vector<uint8_t> EncodeTerrainStl(const std::vector<float>& heights, unsigned nx, unsigned nz, float sizeX,
                                      float sizeZ) {
  // Binary STL layout: an 80-byte zero-padded title, a 32-bit triangle count, then 50 bytes per
  // triangle (normal, three vertices, a 2-byte attribute).
  std::vector<uint8_t> out(80, 0);
  const char title[] = "Tavisk terrain surface";
  std::memcpy(out.data(), title, sizeof title - 1);
  // A zero count is written at offset 80 and patched once the triangles are counted.
  PutU32(out, 0);  // the count, set at the end
  uint32_t count = 0;
  // The heights form an (nx+1) × (nz+1) grid, row by row with z outer, and cell (ix, iz) uses its
  // four corner samples.
  const size_t row = static_cast<size_t>(nx) + 1;
  auto vertex = [&](unsigned ix, unsigned iz, float v[3]) {
    v[0] = sizeX * static_cast<float>(ix) / static_cast<float>(nx);
    // Grid x and z are scaled to sizeX and sizeZ and become STL x and y; the height becomes STL z.
    v[1] = sizeZ * static_cast<float>(iz) / static_cast<float>(nz);
    v[2] = heights[iz * row + ix];
  };
  auto triangle = [&](const unsigned (&corners)[3][2]) {
    float v[3][3];
    for (int i = 0; i < 3; ++i) vertex(corners[i][0], corners[i][1], v[i]);
    const float a[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
    const float b[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
    // The normal is the cross product of the two edges from the first corner. A zero-length
    // result, as for a degenerate triangle, is written as (0, 0, 0).
    float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& c : n) c = length > 0 ? c / length : 0.0f;
    for (float c : n) PutF32(out, c);
    for (auto& p : v)
      for (float c : p) PutF32(out, c);
    out.push_back(0);
    out.push_back(0);
    ++count;
  };
  for (unsigned iz = 0; iz < nz; ++iz)
    for (unsigned ix = 0; ix < nx; ++ix) {
      // A negative height marks a hole, and a cell is skipped if any of its four corners is
      // negative. A height of zero still counts.
      if (heights[iz * row + ix] < 0 || heights[iz * row + ix + 1] < 0 || heights[(iz + 1) * row + ix] < 0 ||
          heights[(iz + 1) * row + ix + 1] < 0)
        continue;
      // The two triangles split the cell along the diagonal from (ix+1, iz) to (ix, iz+1).
      triangle({{ix, iz}, {ix + 1, iz}, {ix, iz + 1}});
      triangle({{ix + 1, iz}, {ix + 1, iz + 1}, {ix, iz + 1}});
    }
  // Patches the final count into offset 80 as little-endian.
  for (int i = 0; i < 4; ++i) out[80 + i] = static_cast<uint8_t>(count >> (8 * i));
  return out;
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  // crt::SaveTemporary derives the temporary name from the target path and ".tmp".
  const std::string temporary = crt::SaveTemporary(path.c_str(), ".tmp");
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return *error = "cannot write " + temporary + ": " + std::strerror(errno), false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // A failed fclose counts as a failed write, since buffered bytes may not have reached the file.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    return *error = "cannot write " + temporary, false;
  }
  // The target is replaced only after a complete write and close. On failure the temporary file is
  // removed.
  if (!crt::ReplaceFile(temporary.c_str(), path.c_str())) {
    *error = "cannot replace " + path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace editorhost
