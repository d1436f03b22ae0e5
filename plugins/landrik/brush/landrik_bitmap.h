// The brush's shape: a square 8-bit image read from a file under the
// editor's data directory.
#pragma once

#include <memory>
#include <string>

class CRawImage;
class CTCPARSE_KEYWORD;
namespace fs {
class file;
}

namespace Landrik {

class ILandrikBitmap {
 public:
  virtual ~ILandrikBitmap() = default;
  virtual const char* GetPath() = 0;
  virtual bool Load(const char* path) = 0;
  virtual int GetXSize() = 0;
  virtual int GetYSize() = 0;
  virtual ILandrikBitmap* Clone() = 0;
  virtual unsigned char GetPoint(int x, int y) = 0;
  virtual CRawImage* GetImage() = 0;
  virtual bool Save(fs::file* file, int indent) = 0;
  virtual bool LoadIni(const CTCPARSE_KEYWORD* first) = 0;
};

class CLandrikBitmap : public ILandrikBitmap {
 public:
  CLandrikBitmap();
  ~CLandrikBitmap() override;

  const char* GetPath() override { return m_hasPath ? m_path.c_str() : nullptr; }
  // Joins the data directory and `path`, loads and prepares the image and
  // keeps `path` as given.
  bool Load(const char* path) override;
  int GetXSize() override;
  int GetYSize() override;
  ILandrikBitmap* Clone() override;
  unsigned char GetPoint(int x, int y) override;
  CRawImage* GetImage() override { return m_image.get(); }
  bool Save(fs::file* file, int indent) override;
  bool LoadIni(const CTCPARSE_KEYWORD* first) override;

  // The path a bitmap block names (its last "path" text), or "".
  static std::string PathIn(const CTCPARSE_KEYWORD* first);
  // Takes `path` without an image: a path whose image did not load, kept
  // so that the brush's block is written back as it was read.
  void KeepPath(const std::string& path);

  // A square 8-bit image from `source`: itself when it is one, else the
  // top-left square of its smaller side with the first byte of each pixel;
  // null for block formats and empty images.
  static std::unique_ptr<CRawImage> PrepareImage(std::unique_ptr<CRawImage> source);

 private:
  std::string m_path;
  bool m_hasPath = false;
  std::unique_ptr<CRawImage> m_image;
};

}  // namespace Landrik
