#include "shared/ImageLib/image_lib.h"

#include <cstring>

#include "shared/ImageLib/image_loaders.h"

int CImageLib::DetectFormat(CImageSource& source) {
  source.Rewind();
  if (source.Length() < 16) return IMAGE_FILE_UNKNOWN;
  uint8_t head[16];
  source.Read(head, sizeof head);
  source.Rewind();
  switch (Image_LE32(head)) {
    case 0x00020000:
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
  file.Seek(0, 0);
  return kind;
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
    return image.release();
  } catch (const fs::file_exception&) {
    return nullptr;  // the partial image is gone with its owner
  }
}

CRawImage* CImageLib::Load(const char* path) {
  try {
    fs::file file;
    file.Open(path, 0);
    CFileImageSource source(file, file.GetLength());
    CRawImage* image = Load(source);
    file.Close();
    return image;
  } catch (const fs::file_exception&) {
    return nullptr;
  }
}
