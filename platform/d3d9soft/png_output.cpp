/*
 * Encodes a presented frame as PNG bytes in memory and saves them by way of a temporary file that
 * then takes the target's name. EncodePng unpacks each D3DCOLOR into 8-bit RGB rows and gives
 * libpng a write callback that appends to a byte vector. Any libpng failure yields an empty
 * vector. WritePngFile writes, syncs and closes the temporary before replacing the target, and
 * removes the temporary on any failure. CheckPngName and NumberedName deal with a name that may
 * carry one "%d" frame number.
 */
#include "platform/d3d9soft/png_output.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/crt/crt.h"
#include "platform/crt/disk_write.h"

namespace d3d9soft {

namespace {

// libpng's write callback: the io pointer is the vector registered by png_set_write_fn in
// EncodePng, so chunks are appended in the order libpng emits them.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// All output already sits in the vector, so a flush has nothing to do.
void NoFlush(png_structp) {}

// Installed as the warning handler so libpng warnings are dropped; errors still reach the jump
// buffer in RunEncoder.
void SilentWarning(png_structp, png_const_charp) {}

// libpng's part, kept free of objects with destructors: its errors jump
// back here.
bool RunEncoder(png_structp png, png_infop info, const d3d9record::Image& frame, png_bytep* rows) {
  // A nonzero return means libpng's error handler jumped back here, and EncodePng then discards
  // whatever was appended.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, frame.width, frame.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Level 1 with only the Sub filter favours encoding speed over file size.
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<unsigned char> EncodePng(const d3d9record::Image& frame) {
  std::vector<unsigned char> out;
  // A frame with no pixels gives empty bytes, which WritePngFile reports as a failure to encode.
  if (frame.width == 0 || frame.height == 0) return out;
  std::vector<unsigned char> rgb(static_cast<size_t>(frame.width) * frame.height * 3);
  std::vector<png_bytep> rows(frame.height);
  for (UINT y = 0; y < frame.height; ++y) {
    unsigned char* row = rgb.data() + static_cast<size_t>(y) * frame.width * 3;
    rows[y] = row;
    for (UINT x = 0; x < frame.width; ++x) {
      const D3DCOLOR c = frame.At(x, y);
      // D3DCOLOR is 0xAARRGGBB and alpha is dropped; for example, 0xFF336699 becomes the bytes
      // 0x33, 0x66, 0x99.
      row[3 * x] = static_cast<unsigned char>(c >> 16);
      row[3 * x + 1] = static_cast<unsigned char>(c >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(c);
    }
  }
  // With null error arguments libpng keeps its default error handling, which jumps to the buffer
  // set in RunEncoder.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, SilentWarning);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (info) {
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    ok = RunEncoder(png, info, frame, rows.data());
  }
  // Runs on success and failure alike; the info struct is passed only if it was created.
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // Partial output is cleared so that callers can treat empty() as failure.
  if (!ok) out.clear();
  return out;
}

bool WritePngFile(const std::string& path, const d3d9record::Image& frame, std::string* error) {
  const std::vector<unsigned char> bytes = EncodePng(frame);
  if (bytes.empty()) {
    *error = "cannot encode the frame";
    return false;
  }
  // The bytes go to a name derived from path with the ".~png" suffix, not to path itself.
  const std::string temporary = crt::SaveTemporary(path.c_str(), ".~png");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  // On disk before it takes the name, so that a crash never leaves an empty
  // picture there.
  const bool written = crt::WriteAllToDisk(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // errno is saved before close can overwrite it, so a write or fsync failure reports its own
  // cause.
  const int writeErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || !crt::ReplaceFile(temporary.c_str(), path.c_str())) {
    *error = std::strerror(!written ? writeErrno : errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool CheckPngName(const std::string& name, std::string* error) {
  if (name.size() > 4096) {
    *error = "PLATFORM_PRESENT_PNG: the name is over 4096 characters";
    return false;
  }
  int fields = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != '%') continue;
    // Every '%' is counted. A second one, a '%' at the end, or one not followed by 'd' fails; for
    // example, "a%d_%d.png" fails at the second and "100%.png" at the first.
    if (++fields > 1 || i + 1 >= name.size() || name[i + 1] != 'd') {
      *error = "PLATFORM_PRESENT_PNG: \"" + name + "\" may hold one \"%d\" and no other \"%\"";
      return false;
    }
  }
  return true;
}

// Only the first "%d" is replaced, and a name without one is returned unchanged, so every frame
// then goes to the same file. For example, "shot%d.png" with 12 gives "shot12.png".
std::string NumberedName(const std::string& name, unsigned number) {
  const size_t at = name.find("%d");
  if (at == std::string::npos) return name;
  return name.substr(0, at) + std::to_string(number) + name.substr(at + 2);
}

}  // namespace d3d9soft
