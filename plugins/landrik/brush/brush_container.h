// The working brushes (one per function) and the user's predefined brushes
// with their file.
#pragma once

#include <list>
#include <string>

namespace Landrik {

class ILandrikBrush;
class ILandrikFunction;

// The keyword declarations a brush file starts with.
extern const char kBrushFileDeclarations[];

class CBrushContainer {
 public:
  CBrushContainer() = default;
  virtual ~CBrushContainer();
  CBrushContainer(const CBrushContainer&) = delete;
  CBrushContainer& operator=(const CBrushContainer&) = delete;

  // The working brush of the function named `name` when there is one (the
  // function passed in is then not taken), else a new one.
  ILandrikBrush* CreateBrush(const char* name, ILandrikFunction* function, const char* bitmapPath);
  ILandrikBrush* FindBrushByFunction(const char* functionName);
  // Takes `brush` in place of the working brush of its function, which is
  // deleted; false (nothing taken) for null or a function without one.
  bool SetBrush(ILandrikBrush* brush);
  // Appends a clone, named afresh when `rename`.
  bool AddPredefined(ILandrikBrush* brush, bool rename);
  // "<base><nnn>", the number past every preset of that base.
  void GetNextBrushName(ILandrikBrush* brush);
  void ExtractPredefinedBrushesFromFile(const char* path);
  // Open and write errors pass through as fs::file_exception.
  bool SavePredefinedBrushesToFile(const char* path);
  // Deletes every brush.
  void Clear();

  const std::list<ILandrikBrush*>& Predefined() const { return m_predefined; }
  // Presets of the file whose bitmap did not load in this session: not
  // offered, written back after the others as they were read.
  const std::list<ILandrikBrush*>& Unloaded() const { return m_unloaded; }
  // Whether one of those presets is named `name`.
  bool IsKeptName(const char* name) const;
  const std::list<ILandrikBrush*>& Working() const { return m_working; }
  // Whether the last presets file read was there but did not parse: its
  // brushes are not in the library, so a save would lose them.
  bool PresetsFileUnread() const { return m_presetsUnread; }
  void ForgetUnreadPresetsFile() { m_presetsUnread = false; }

 private:
  std::list<ILandrikBrush*> m_predefined;
  std::list<ILandrikBrush*> m_working;
  std::list<ILandrikBrush*> m_unloaded;
  bool m_presetsUnread = false;
};

}  // namespace Landrik
