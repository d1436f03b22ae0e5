// Loading of image files into in-memory images. The kind of file is told by
// its first 16 bytes, never by its name.
#pragma once

#include "shared/ImageLib/image_source.h"
#include "shared/ImageLib/raw_image.h"
#include "shared/file/file.h"

class CImagePalette;

enum ImageFileKind {
  IMAGE_FILE_UNKNOWN = -1,
  IMAGE_FILE_JPEG = 0,
  IMAGE_FILE_PNG = 1,
  IMAGE_FILE_TGA = 2,
  IMAGE_FILE_TMAP = 3,
  IMAGE_FILE_DXT_CONTAINER = 4,
  IMAGE_FILE_DDS = 5,
};

class CImageLib {
 public:
  virtual ~CImageLib() = default;

  // A new image (owned by the caller) or null: missing, unknown, truncated,
  // malformed or unsupported files give null. A PNG decoder error throws
  // CEngineException.
  static CRawImage* Load(const char* path);
  // The same over bytes already at hand.
  static CRawImage* Load(CImageSource& source);

  // The width and height the header of a JPEG, PNG, TGA or DDS file gives,
  // read without decoding the image; false for other kinds and for headers
  // that cannot be read. The source is back at its start afterwards.
  static bool ReadSize(CImageSource& source, unsigned* width, unsigned* height);

  // ImageFileKind of the file from its first 16 bytes (unknown when shorter);
  // the file is back at its start afterwards.
  static int DetectFormat(fs::file& file, int length);
  static int DetectFormat(CImageSource& source);

  // The palette of a PNG file (owned by the caller), or null: another kind
  // of file, no PLTE chunk, a file error or a chunk reaching past the file.
  static CImagePalette* LoadPalette(const char* path);
  // The PLTE chunk of the open PNG file of `length` bytes as 24-bit entries
  // in file order (CRC not checked); null as above. Throws fs::file_exception.
  static CImagePalette* ReadPngPalette(fs::file& file, int length);
};
