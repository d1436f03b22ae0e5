/*
 * Keeps three owned lists of brushes: working brushes, looked up by their function's class name,
 * the predefined presets the user is offered, and presets read from the brush file whose bitmap
 * did not load. ExtractPredefinedBrushesFromFile fills the last two from the parsed file, and
 * SavePredefinedBrushesToFile writes the declarations, the ini header, then the predefined and
 * then the unloaded presets. GetNextBrushName numbers a brush past the names in both preset lists.
 * Clear, also run by the destructor, deletes every brush in all three lists. SetBrush moves the
 * link's current brush before it deletes the brush it replaces.
 */
#include "plugins/landrik/brush/brush_container.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugins/landrik/brush/landrik_brush.h"
#include "plugins/landrik/plugin/plugin_links.h"
#include "plugins/landrik/stroke/landrik_function.h"
#include "shared/file/file.h"
#include "shared/log/log.h"
#include "shared/parser/parser.h"
#include "shared/props/member.h"
#include "shared/props/number_text.h"

namespace Landrik {

// Written as is at the head of every saved brush file, ahead of any brush block, so that the
// keywords the blocks use are declared when the file is parsed again.
const char kBrushFileDeclarations[] =
    "!brush()\n!brush_name( s )\n!bitmap()\n!path( s )\n!function( s )\n!power_modifier( f )\n"
    "!usage_density( f )\n!fade_factor( f )\n!hardness( f )\n!extent( f )\n!mask( s )\n\n";

namespace {

// False when either text is null, so a nameless brush or function never matches, not even another
// nameless one.
bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Where the trailing digits of `name` begin.
size_t DigitsStart(const std::string& name) {
  // Scans back over digits: "Brush007" gives 5, "Brush" gives 5 (its size), "12" gives 0.
  size_t i = name.size();
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  return i;
}

// Whether the file holds nothing but declarations and comments (the parser
// gives no tree for such a text, as for one it refuses): it parses once a
// keyword is added after it.
bool OnlyDeclarations(const char* path) {
  std::vector<uint8_t> bytes;
  // An unreadable file counts as not only declarations, so the caller marks the presets unread.
  if (!fs::read(path, &bytes)) return false;
  std::string text(bytes.begin(), bytes.end());
  // A declared probe keyword and one use of it are appended: real content that failed still fails,
  // while a file of only declarations now yields a tree.
  text += "\n!landrik_probe()\nlandrik_probe()\n";
  CTCPARSE_KEYWORD* probe = Parser_GetTreeFromMemory(text.data(), static_cast<unsigned>(text.size()), path);
  const bool parsed = probe != nullptr;
  // Only whether a tree came back matters, so the tree is freed at once.
  delete probe;
  return parsed;
}

}  // namespace

CBrushContainer::~CBrushContainer() { Clear(); }

void CBrushContainer::Clear() {
  for (ILandrikBrush* brush : m_predefined) delete brush;
  for (ILandrikBrush* brush : m_working) delete brush;
  for (ILandrikBrush* brush : m_unloaded) delete brush;
  m_predefined.clear();
  m_working.clear();
  m_unloaded.clear();
}

ILandrikBrush* CBrushContainer::CreateBrush(const char* name, ILandrikFunction* function, const char* bitmapPath) {
  if (!name || !function || !bitmapPath) {
    Log_Printf("[CBrushContainer::CreateBrush] invalid arguments\n");
    return nullptr;
  }
  // The lookup compares `name` with function class names, so the brush returned may have a
  // different display name.
  if (ILandrikBrush* existing = FindBrushByFunction(name)) return existing;
  auto* brush = new CLandrikBrush();
  brush->SetName(name);
  brush->LoadBitmap(bitmapPath);
  brush->SetFunction(function);
  m_working.push_back(brush);
  return brush;
}

ILandrikBrush* CBrushContainer::FindBrushByFunction(const char* functionName) {
  for (ILandrikBrush* brush : m_working) {
    // The cast requires every working brush to be a CLandrikBrush; CreateBrush adds only those,
    // and SetBrush callers must hand in the same.
    auto* landrik = static_cast<CLandrikBrush*>(brush);
    ILandrikFunction* function = landrik->GetFunction();
    if (function && SameText(function->GetClassName(), functionName)) return brush;
  }
  return nullptr;
}

bool CBrushContainer::SetBrush(ILandrikBrush* brush) {
  if (!brush) {
    Log_Printf("[CBrushContainer::SetBrush] null ptr passed to function");
    return false;
  }
  // The match is by function class name, so a brush without a function matches nothing and is
  // logged as not found.
  ILandrikFunction* function = static_cast<CLandrikBrush*>(brush)->GetFunction();
  const char* name = function ? function->GetClassName() : nullptr;
  for (auto it = m_working.begin(); it != m_working.end(); ++it) {
    ILandrikFunction* own = static_cast<CLandrikBrush*>(*it)->GetFunction();
    if (own && SameText(own->GetClassName(), name)) {
      // The current brush must not dangle: it moves to the new one.
      if (BrushLink().CurrentBrush() == *it && *it != brush) BrushLink().SetCurrentBrush(brush);
      // Passing the brush already held only moves it to the end of the list; nothing is deleted.
      if (*it != brush) delete *it;
      m_working.erase(it);
      m_working.push_back(brush);
      return true;
    }
  }
  Log_Printf("[CBrushContainer::SetBrush] cannot find brush %s\n", name ? name : "");
  return false;
}

bool CBrushContainer::IsKeptName(const char* name) const {
  for (ILandrikBrush* brush : m_unloaded)
    if (SameText(brush->GetName(), name)) return true;
  return false;
}

bool CBrushContainer::AddPredefined(ILandrikBrush* brush, bool rename) {
  if (!brush) return false;
  // The caller keeps its own brush; the container owns the clone.
  ILandrikBrush* clone = brush->Clone();
  if (rename) GetNextBrushName(clone);
  m_predefined.push_back(clone);
  return true;
}

// Trailing numbers saturate; the largest gives INT_MAX - 1 before the step.
void CBrushContainer::GetNextBrushName(ILandrikBrush* brush) {
  if (!brush) {
    Log_Printf("[CBrushContainer::GetNextBrushName] no brush\n");
    return;
  }
  const char* own = brush->GetName();
  // A nameless brush gets the base "Brush" as it is; a named one loses its trailing digits, so
  // "Hill12" gives the base "Hill".
  std::string base = own ? std::string(own) : std::string("Brush");
  if (own) base.resize(DigitsStart(base));
  long long highest = -1;
  // Working brushes are not counted; unloaded presets are, so a new name does not clash with a
  // preset that will be written back.
  for (const std::list<ILandrikBrush*>* list : {&m_predefined, &m_unloaded})
    for (ILandrikBrush* other : *list) {
      if (other == brush || !other->GetName()) continue;
      const std::string name = other->GetName();
      const size_t digits = DigitsStart(name);
      // Names without trailing digits are skipped, and the match is only on the prefix: with base
      // "Hill", "Hills3" counts as 3.
      if (digits == name.size() || name.compare(0, base.size(), base) != 0) continue;
      const long long number = Props_ParseInteger(name.c_str() + digits, 0, INT_MAX - 1);
      if (number > highest) highest = number;
    }
  char number[24];
  // No match leaves highest at -1, giving "000"; with "Hill7" present the result is "Hill008".
  // Numbers past three digits are written whole, so 1234 gives "1235".
  std::snprintf(number, sizeof number, "%03lld", highest + 1);
  brush->SetName((base + number).c_str());
}

void CBrushContainer::ExtractPredefinedBrushesFromFile(const char* path) {
  // Reset first, so a missing path or file leaves the flag false: only a file that exists and
  // fails to parse is unread.
  m_presetsUnread = false;
  if (!path) {
    Log_Printf("[CBrushContainer::ExtractPredefinedBrushesFromFile] no file path\n");
    return;
  }
  if (!FileExists(path)) {
    Log_Printf("[CBrushContainer::ExtractPredefinedBrushesFromFile] file doesn't exist\n");
    return;
  }
  CTCPARSE_KEYWORD* root = Parser_GetTreeFromTextFile(path);
  if (!root) {
    m_presetsUnread = !OnlyDeclarations(path);
    return;
  }
  // Only top-level keywords are walked, and any not named brush is skipped.
  for (const CTCPARSE_KEYWORD* key = root; key; key = key->next) {
    if (!key->IsNamed("brush")) continue;
    // Owned by a unique_ptr, so a block that fails Load or is not kept is deleted on continue.
    auto brush = std::make_unique<CLandrikBrush>();
    // A block that fails Load, such as one naming an unknown function, is dropped and is not in
    // the next save.
    if (!brush->Load(key->child)) continue;
    std::list<ILandrikBrush*>* list = &m_predefined;
    if (!brush->GetBitmap()) {
      Log_Printf("[CBrushContainer::ExtractPredefinedBrushesFromFile] brush %s has no bitmap\n",
                 brush->GetName() ? brush->GetName() : "");
      // A bitmap file missing from this data folder may be in another's:
      // the preset is not offered, and a save keeps it.
      if (!brush->KeepAsRead()) continue;
      Log_Printf("[CBrushContainer::ExtractPredefinedBrushesFromFile] brush %s is kept in the file\n",
                 brush->GetName() ? brush->GetName() : "");
      list = &m_unloaded;
    }
    // A nameless preset is numbered against the presets read so far.
    if (!brush->GetName()) GetNextBrushName(brush.get());
    list->push_back(brush.release());
  }
  delete root;
}

bool CBrushContainer::SavePredefinedBrushesToFile(const char* path) {
  if (!path) {
    Log_Printf("[CBrushContainer::SavePredefinedBrushesToFile] no file path\n");
    return false;
  }
  fs::file file;
  file.Open(path, 1);
  // The declarations come first so that the saved file can be parsed back.
  file.Write(kBrushFileDeclarations, static_cast<int>(std::strlen(kBrushFileDeclarations)));
  if (!CMember::SaveIniFileHeader(file)) {
    Log_Printf("[CBrushContainer::SaveIniFileHeader] failed to save member ini file header\n");
    Log_Printf("[CBrushContainer::SavePredefinedBrushesToFile] failed to save ini file header\n");
    file.Close();
    return false;
  }
  // A copy joining both lists, so the unloaded presets follow the predefined ones without changing
  // either member.
  std::list<ILandrikBrush*> all = m_predefined;
  all.insert(all.end(), m_unloaded.begin(), m_unloaded.end());
  for (ILandrikBrush* brush : all) {
    file.Printf("brush()\n{\n");
    // Any brush that refuses to save (no bitmap, no function, a number that is not finite) ends
    // the save with false, and the file is closed as it stands.
    if (!brush->Save(&file, 2)) {
      Log_Printf("[CBrushContainer::SavePredefinedBrushesToFile] failed to save brush %s\n",
                 brush->GetName() ? brush->GetName() : "");
      file.Close();
      return false;
    }
    file.Printf("}\n\n");
  }
  file.Printf("\n");
  // A failing Close is reported as a failed save.
  if (!file.Close()) {
    Log_Printf("[CBrushContainer::SavePredefinedBrushesToFile] failed to write %s\n", path);
    return false;
  }
  return true;
}

}  // namespace Landrik
