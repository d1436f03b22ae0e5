// The file dialog of every plug-in: opens in the program's directory, can
// keep the choice inside a root directory, and hands back paths relative to
// the program directory.
#pragma once

#include <string>

#include "platform/mfc/file_dialog.h"

class CTaviskFileDialog : public CFileDialog {
 public:
  CTaviskFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                    DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                    CWnd* parent = nullptr);
  ~CTaviskFileDialog() override;

  // Starts in the program directory joined with the folder part of the file
  // name; afterwards the current directory is the program directory again,
  // whatever the answer.
  INT_PTR DoModal() override;

  // `path` relative to the program directory ("data/x.tga", "../s/y"), or
  // unchanged when it cannot be made relative.
  std::string MakeRelativePath(const std::string& path) const;
  std::string GetRelativePathName() const { return MakeRelativePath(GetPathName()); }
  // A name such a dialog answered, as the full path it stands for: joined to
  // the program directory (an absolute name, or one too long to join, stays).
  static std::string FullPathOf(const std::string& name);

  // An empty root sets no limit; a relative root is taken from the program
  // directory.
  void SetRootDir(const std::string& root) { m_rootDir = root; }
  const std::string& GetRootDir() const { return m_rootDir; }
  const std::string& GetProgramDir() const { return m_programDir; }
  // Tells the user the file must lie within the root.
  void ShowOutsideRootMessage() const;

 protected:
  void OnFolderChange() override;
  BOOL OnFileNameOK() override;

 private:
  bool IsInsideRoot(const std::string& folder) const;

  std::string m_programDir;  // the running program's folder
  int m_useProgramDir = 1;
  std::string m_rootDir;
  std::string m_initialDir;  // what m_ofn.lpstrInitialDir points to
};
