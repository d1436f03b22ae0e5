/*
 * Picks the loader for an image by the signature in its first bytes. DetectFormat reads the head
 * and rewinds, so ReadSize and Load then read from the start. Short reads throw
 * fs::file_exception, which is caught here and turned into null or false.
 */
#include "shared/ImageLib/image_lib.h"

#include <cstring>

#include "shared/ImageLib/image_loaders.h"

int CImageLib::DetectFormat(CImageSource& source) {
  source.Rewind();
  // A shorter source cannot hold any signature, and the read below would throw.
  if (source.Length() < 16) return IMAGE_FILE_UNKNOWN;
  uint8_t head[16];
  source.Read(head, sizeof head);
  // Rewound so that the caller and each loader start at byte 0.
  source.Rewind();
  switch (Image_LE32(head)) {
    case 0x00020000:
      // The TGA case also needs the second four bytes to be zero.
      return Image_LE32(head + 4) == 0 ? IMAGE_FILE_TGA : IMAGE_FILE_UNKNOWN;
    case 0x20534444:  // "DDS "
      return IMAGE_FILE_DDS;
    case 0x474E5089:  // 0x89 "PNG"
      return IMAGE_FILE_PNG;
    case 0x50414D54:  // "TMAP"
      return IMAGE_FILE_TMAP;
    case 0xBCDAAF01:
      return IMAGE_FILE_DXT_CONTAINER;
    case 0xE0FFD8FF:  // FF D8 FF E0
      return std::memcmp(head + 6, "JFIF", 4) == 0 ? IMAGE_FILE_JPEG : IMAGE_FILE_UNKNOWN;
    default:
      return IMAGE_FILE_UNKNOWN;
  }
}

int CImageLib::DetectFormat(fs::file& file, int length) {
  CFileImageSource source(file, length);
  int kind = DetectFormat(source);
  // The source has read through the file, so the file position goes back to 0 for the caller.
  file.Seek(0, 0);
  return kind;
}

bool CImageLib::ReadSize(CImageSource& source, unsigned* width, unsigned* height) {
  const int kind = DetectFormat(source);
  bool ok = false;
  try {
    uint8_t head[24];
    if (kind == IMAGE_FILE_JPEG) {
      ok = Image_ReadJPEGSize(source, width, height);
    } else if (kind == IMAGE_FILE_PNG || kind == IMAGE_FILE_TGA || kind == IMAGE_FILE_DDS) {
      // 24 bytes cover the PNG IHDR width and height (bytes 16-23) and the TGA and DDS size
      // fields; a shorter file throws and gives false.
      source.Read(head, sizeof head);
      if (kind == IMAGE_FILE_PNG) {
        // The first chunk is the image header: big-endian width and height.
        const auto be32 = [](const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; };
        ok = std::memcmp(head + 12, "IHDR", 4) == 0;
        *width = be32(head + 16), *height = be32(head + 20);
      } else if (kind == IMAGE_FILE_TGA) {
        ok = true;
        *width = Image_LE16(head + 12), *height = Image_LE16(head + 14);
      } else {
        ok = true;
        *height = Image_LE32(head + 12), *width = Image_LE32(head + 16);
      }
    }
  } catch (const fs::file_exception&) {
    ok = false;
  }
  // Rewound on every path, including after a read error.
  source.Rewind();
  return ok;
}

CRawImage* CImageLib::Load(CImageSource& source) {
  try {
    std::unique_ptr<CRawImage> image;
    switch (DetectFormat(source)) {
      case IMAGE_FILE_JPEG:
        image = Image_LoadJPEG(source);
        break;
      case IMAGE_FILE_PNG:
        image = Image_LoadPNG(source);
        break;
      case IMAGE_FILE_TGA:
        image = Image_LoadTGA(source);
        break;
      case IMAGE_FILE_TMAP:
        image = Image_LoadTMAP(source);
        break;
      case IMAGE_FILE_DXT_CONTAINER:
        image = Image_LoadDXTContainer(source);
        break;
      case IMAGE_FILE_DDS:
        image = Image_LoadDDS(source);
        break;
      default:
        break;
    }
    // An unknown kind leaves the pointer empty and gives null.
    return image.release();
  } catch (const fs::file_exception&) {
    return nullptr;  // the partial image is gone with its owner
  }
}

CRawImage* CImageLib::Load(const char* path) {
  try {
    fs::file file;
    file.Open(path, 0);
    // The length is taken once here; CFileImageSource checks every read against it.
    CFileImageSource source(file, file.GetLength());
    CRawImage* image = Load(source);
    file.Close();
    return image;
  } catch (const fs::file_exception&) {
    return nullptr;
  }
}
