// Images and textures the editor lends to plug-ins.
#pragma once

class CRawImage;

// The editor's image manager: loaded images stay the manager's; a plug-in
// hands each one back with Release.
class IImageManager {
 public:
  // A fresh image of the file (each call its own copy), or null.
  virtual CRawImage* Load(const char* path, int flag) = 0;
  virtual void Release(CRawImage* image) = 0;

 protected:
  ~IImageManager() = default;
};
