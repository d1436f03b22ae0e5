// libpng over a PNG held in memory. libpng reports an error by a longjmp back
// into the guarded step that called it (only plain C frames lie between);
// the reader then throws CEngineException "read_png(..): <message>". Its
// structures are released by the destructor. Warnings are silent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CPngReader {
 public:
  // Checks the signature ("read_png(..): Not PNG") and creates libpng's
  // structures ("read_png(..): Cannot initialize png library"). Sides above
  // kMaxImageDim are refused by libpng itself.
  CPngReader(const uint8_t* data, size_t size);
  ~CPngReader();
  CPngReader(const CPngReader&) = delete;
  CPngReader& operator=(const CPngReader&) = delete;

  // Reads the chunks up to the image data.
  void ReadInfo();
  // Asks for 8-bit samples, one per byte, in blue-green-red order; grey of 1,
  // 2 or 4 bits scales to 0-255, palette pixels stay indices; palette and
  // grey pixels expand to full colour with alpha only when the file has a
  // transparency chunk. Interlaced files are de-interlaced.
  void SetEightBitTransforms();

  // After ReadInfo (and the transforms, once they are set).
  unsigned Width() const;
  unsigned Height() const;
  unsigned Channels() const;
  unsigned BitDepth() const;
  size_t RowBytes() const;
  // The PLTE entries as R, G, B triples; 0 without a palette.
  unsigned GetPalette(const uint8_t** rgb) const;

  // Decodes every row, top first, into `pixels` with `stride` bytes per row.
  void ReadImage(uint8_t* pixels, size_t stride);

  struct Context;

 private:
  std::unique_ptr<Context> context_;
};
