// The common file dialog, headless: DoModal runs the next script a test
// queued (headless::QueueFileDialogScript) in place of a user, and every
// dialog shown is recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/dialog.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  LPCSTR lpstrFilter;  // pairs of texts, each ending in '\0', the list in a second '\0'
  DWORD nFilterIndex;
  LPSTR lpstrFile;  // the initial, then the chosen, file name
  DWORD nMaxFile;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  LPCSTR lpstrDefExt;
};
typedef OPENFILENAMEA OPENFILENAME;

class CFileDialog : public CDialog {
  DECLARE_DYNAMIC(CFileDialog)

 public:
  // `filter` is "text|pattern|text|pattern||"; the flags get OFN_EXPLORER.
  explicit CFileDialog(BOOL openFileDialog, LPCSTR defaultExt = nullptr, LPCSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                       CWnd* parent = nullptr);

  // IDOK with a chosen path, IDCANCEL otherwise. The folders the script
  // visits become the current directory (unless OFN_NOCHANGEDIR), as the
  // real dialog does.
  INT_PTR DoModal() override;

  // The chosen path; its file name with extension; the folder shown now.
  std::string GetPathName() const { return m_pathName; }
  std::string GetFileName() const;
  std::string GetFolderPath() const { return m_folder; }

  OPENFILENAMEA m_ofn;

 protected:
  // Called whenever the dialog shows another folder.
  virtual void OnFolderChange() {}
  // Called with the chosen name in place; non-zero refuses it.
  virtual BOOL OnFileNameOK() { return FALSE; }

 private:
  BOOL m_bOpenFileDialog;
  std::string m_filter;  // with '\0' separators, for m_ofn
  std::string m_defaultExt;
  char m_szFileName[MAX_PATH];
  std::string m_pathName;
  std::string m_folder;
};

namespace headless {

// What the user does in one file dialog: the folders visited in order, then,
// with `ok`, the path chosen (relative to the last folder unless absolute;
// a name without extension gets the default extension). A refusal by
// OnFileNameOK ends the dialog as a cancel.
struct FileDialogScript {
  std::vector<std::string> folders;
  std::string path;
  bool ok = true;
};

// One dialog shown.
struct FileDialogRecord {
  bool open;
  std::string initialDir;
  DWORD flags;
  std::string filter;  // as given, with '|'
  std::string fileName;
};

// Scripts run by the next DoModal calls, in order. Without one a dialog is
// cancelled with a line on standard error.
void QueueFileDialogScript(FileDialogScript script);
size_t PendingFileDialogScripts();
const std::vector<FileDialogRecord>& FileDialogs();
// Forgets records and scripts.
void ClearFileDialogs();

}  // namespace headless
