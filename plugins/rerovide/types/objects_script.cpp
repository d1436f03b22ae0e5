// The objects script: vegetation types exported to and imported from a
// definition-script text file.
#include <memory>
#include <string>

#include "platform/mfc/msgbox.h"
#include "platform/win32/shlwapi.h"
#include "plugins/rerovide/plugin/plugin.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "plugins/rerovide/ui/rerovide_view.h"
#include "shared/file/file.h"
#include "shared/parser/parser.h"
#include "shared/props/member.h"

namespace Rerovide {

namespace {

// These lines go at the top of every saved script, naming the three keywords its blocks use; they
// are written without the terminating null.
const char kScriptHeader[] =
    "!rerovide_object_tree()\n"
    "!rerovide_object_grass()\n"
    "!rerovide_object_name( s )\n"
    "\n";

// The linked type of the list that stands for the same engine type, or null.
IRerovideObject* LinkedType(const std::list<IRerovideObject*>& types, uint8_t index, bool tree) {
  // The unlinked index never matches, so a type that found no engine record is never merged into
  // an existing one.
  if (index == kNoEngineIndex) return nullptr;
  for (IRerovideObject* type : types)
    if (type->IsTree() == tree && type->GetEngineIndex() == index) return type;
  return nullptr;
}

}  // namespace

// Writes the header and every linked type into a file under the app's data path, and lists skipped
// unlinked types to the user afterwards. Returns false for a bad name or path, or on a file
// exception, which skips Commit.
bool IPluginImpl::SaveObjectsScript(const char* name) {
  IEditorApp* app = GetApp();
  if (!name || !app) return false;
  char path[MAX_PATH];
  if (!PathCombineA(path, app->GetDataPath(), name)) return false;
  std::string skipped;
  fs::file file;
  try {
    file.Open(path, 1);
    // sizeof minus 1 leaves the string's terminating null out of the file.
    file.Write(kScriptHeader, static_cast<int>(sizeof kScriptHeader - 1));
    CMember::SaveIniFileHeader(file);
    for (IRerovideObject* type : m_types) {
      if (type->GetEngineIndex() == kNoEngineIndex)
        skipped += std::string(type->GetName()) + "\n";
      else
        type->SaveScript(file, 0);
    }
    file.Commit();
  } catch (const fs::file_exception&) {
    file.Close();
    return false;
  }
  // The skipped-types message appears only after the whole file was committed.
  if (!skipped.empty())
    AfxMessageBox(("Following objects were not exported, because they have wrong parameters:\n" + skipped).c_str());
  return true;
}

// Imports each top-level block named as a tree or grass type and ignores all other keywords.
// Returns true even when single imports fail.
bool IPluginImpl::LoadObjectsScript(const char* path) {
  if (!path || !FileExists(path)) return false;
  // Scripts are written whole: one that ends inside a block was cut short and
  // is refused, not read in part.
  std::unique_ptr<CTCPARSE_KEYWORD> tree(Parser_GetTreeFromWholeTextFile(path));
  if (!tree) return false;
  for (const CTCPARSE_KEYWORD* keyword = tree.get(); keyword; keyword = keyword->next) {
    if (keyword->IsNamed("rerovide_object_tree"))
      ImportTreeType(keyword);
    else if (keyword->IsNamed("rerovide_object_grass"))
      ImportGrassType(keyword);
  }
  if (CRerovideView* view = CRerovideView::Live()) view->UpdateControls();
  return true;
}

bool IPluginImpl::ImportTreeType(const CTCPARSE_KEYWORD* keyword) {
  IEngineTreeManager* trees = TreeManager();
  if (!keyword || !trees) return false;
  // The block is first read into a scratch tree type to learn its mesh. If a listed type is linked
  // to that mesh's engine record, the block is loaded again into that type and unique_ptr frees
  // the scratch one. Otherwise the scratch type is handed to m_types.
  std::unique_ptr<IRerovideObject> loaded(new CRerovideTreeObject);
  loaded->LoadScript(keyword);
  const int found = trees->FindTreeType(TypeString(loaded.get(), "mesh"), false);
  IRerovideObject* type =
      LinkedType(m_types, found >= 0 && found < kNoEngineIndex ? static_cast<uint8_t>(found) : kNoEngineIndex, true);
  if (type) {
    type->LoadScript(keyword);
  } else {
    type = loaded.release();
    m_types.push_back(type);
  }
  // A newly appended type gets its engine record here, and a merged type has its record rewritten.
  return UpdateTreeTypeInEngine(type);
}

bool IPluginImpl::ImportGrassType(const CTCPARSE_KEYWORD* keyword) {
  if (!keyword || !GrassManager()) return false;
  std::unique_ptr<IRerovideObject> loaded(new CRerovideGrassObject);
  loaded->LoadScript(keyword);
  // Grass is matched by material and texture rectangle rather than by mesh.
  IRerovideObject* type = LinkedType(m_types, FindGrassType(loaded.get()), false);
  if (type) {
    type->LoadScript(keyword);
  } else {
    type = loaded.release();
    m_types.push_back(type);
  }
  return UpdateGrassTypeInEngine(type);
}

}  // namespace Rerovide
