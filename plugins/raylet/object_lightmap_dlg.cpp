/*
 * Backs the object Lighting tab. FillFromSelection merges each target's CPluginLParams record and
 * its shadow flag into one SObjectMerge; a field on which the targets disagree becomes a mixed
 * marker and is shown as an indeterminate control. ApplyToSelection reads the controls back into
 * an SObjectMerge and writes only the fields that are not mixed. ForEachTarget picks the targets
 * in both directions, expanding objects whose kind word is KIND_GROUP_WORD into their non-group
 * descendants. Each model list entry owns a heap-allocated path string, which FreeModelList
 * deletes before every refill and on destroy, while the buttons hand object lists to the plug-in.
 */
#include "plugins/raylet/object_lightmap_dlg.h"

#include <strings.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "platform/crt/crt.h"
#include "platform/mfc/color_dialog.h"
#include "platform/mfc/msgbox.h"
#include "plugins/raylet/light_spec_tab.h"
#include "plugins/raylet/lighting_model.h"
#include "plugins/raylet/plugin.h"
#include "plugins/raylet/resources.h"
#include "shared/controls/job_list_message.h"
#include "shared/log/log.h"
#include "shared/plugin/pooled_list.h"
#include "shared/props/number_text.h"

namespace Raylet {

namespace {

// RECEIVES_SHADOWS is a bit in the object's own flags, read and written there rather than in the
// CPluginLParams record.
enum : unsigned { KIND_GROUP_WORD = 16387, RECEIVES_SHADOWS = 0x1000 };

// Copies the cell values of a pooled list into a vector in list order. A null list gives an empty
// vector, so callers need not check the selection first.
std::vector<IEngineObject*> Objects(CPooledList* list) {
  std::vector<IEngineObject*> objects;
  for (CPooledListCell* cell = list ? list->GetHead() : nullptr; cell; cell = cell->next)
    objects.push_back(static_cast<IEngineObject*>(cell->value));
  return objects;
}

// Null when the plug-in has no core, which every caller turns into an empty object list.
CPooledList* CurrentSelection() { return Plugin().GetCore() ? Plugin().GetCore()->GetSelection() : nullptr; }

// The model path every object shares, or "" when they are not all model
// objects of one 3DA model.
std::string SharedModelPath(const std::vector<IEngineObject*>& objects) {
  // Example: paths a, a, a give a, while a, b gives "" at the second object. One object that fails
  // IsKindOf(16385) or has no path empties the whole result, and an empty vector also gives ""
  // because the loop never runs.
  std::string shared;
  for (IEngineObject* object : objects) {
    const char* path = object->IsKindOf(16385) ? object->GetModelPath() : nullptr;
    if (!path || !*path || (!shared.empty() && shared != path)) return "";
    shared = path;
  }
  return shared;
}

std::string Folder(const std::string& path) {
  // Keeps the trailing separator, so Folder plus a file name is a full path. Example: "a/b/c"
  // gives "a/b/", and a path with neither slash gives "".
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

// Everything after the last slash or backslash; a path with neither separator is returned whole.
std::string FileName(const std::string& path) { return path.substr(Folder(path).size()); }

// The model files under `base` (LightingModelBase) on disk: their names and
// numbers.
std::vector<std::pair<std::string, long long>> ModelFiles(const std::string& base) {
  std::vector<std::pair<std::string, long long>> files;
  // An empty base yields no files without touching the disk.
  if (base.empty()) return files;
  _finddata_t found;
  // The wildcard only narrows the search. ModelFileNumber then rejects names whose part after the
  // underscore is not all digits, and directories are dropped as well.
  const intptr_t handle = _findfirst((base + "_*.lmf").c_str(), &found);
  if (handle == -1) return files;
  do {
    // FileName(base) is passed because found.name carries no folder part.
    const long long n = ModelFileNumber(FileName(base), found.name);
    if (n >= 0 && !(found.attrib & _A_SUBDIR)) files.emplace_back(found.name, n);
  } while (_findnext(handle, &found) == 0);
  // Reached only after a successful _findfirst, because the failed handle already returned above.
  _findclose(handle);
  return files;
}

// Maps a merged tri-state value onto the box. -1 shows indeterminate; any other value clears that
// state and sets the check to 0 or 1.
void ShowCheck(CDVCheckBox& box, int value) {
  box.SetIndeterminate(value == -1);
  if (value != -1) box.SetCheck(value ? 1 : 0);
}

// Inverse of ShowCheck: an indeterminate box reads as -1, so StoreObjectParams leaves that field
// untouched.
int ReadCheck(const CDVCheckBox& box) { return box.IsIndeterminate() ? -1 : box.GetCheck(); }

// Absolute tolerance used while merging ambient and texel floats, so values that differ only by
// rounding are not shown as mixed.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-6f; }

}  // namespace

// Example with base "house": "house_12.lmf" gives 12, and "HOUSE_3.LMF" gives 3 because prefix and
// extension compare case-insensitively. "house_.lmf" fails the size test, and "house_1a.lmf" and
// "house_12.txt" also give -1.
long long ModelFileNumber(const std::string& base, const std::string& fileName) {
  const size_t prefix = base.size() + 1;
  // The size test demands at least one character between the underscore and the four-character
  // extension, which also keeps the digit loop inside the string.
  if (fileName.size() <= prefix + 4 || strncasecmp(fileName.c_str(), (base + "_").c_str(), prefix) != 0 ||
      strcasecmp(fileName.c_str() + fileName.size() - 4, ".lmf") != 0)
    return -1;
  long long n = 0;
  for (size_t i = prefix; i < fileName.size() - 4; ++i) {
    const char c = fileName[i];
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
    // Stops as soon as the value reaches INT_MAX. This bounds the number to an int and keeps a
    // long run of digits from overflowing the long long; OnButtonSaveModel relies on this bound.
    if (n >= INT_MAX) return -1;
  }
  return n;
}

// Both job buttons route to the same handler.
BEGIN_MESSAGE_MAP(CObjectLightmapDlg, CDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_BUTTON_GENERATE, OnButtonGenerateSelected)
ON_BN_CLICKED(IDC_BUTTON_GENERATE_ALL, OnButtonGenerateAll)
ON_BN_CLICKED(IDC_BUTTON_JOB_SELECTED, OnButtonJobList)
ON_BN_CLICKED(IDC_BUTTON_JOB_ALL, OnButtonJobList)
ON_BN_CLICKED(IDC_BUTTON_AMBIENT, OnButtonAmbient)
ON_BN_CLICKED(IDC_BUTTON_SAVE_MODEL, OnButtonSaveModel)
ON_BN_CLICKED(IDC_BUTTON_LOAD_MODEL, OnButtonLoadModel)
ON_BN_CLICKED(IDC_BUTTON_DELETE_LIGHTMAPS, OnButtonDeleteLightmaps)
ON_BN_CLICKED(IDC_BUTTON_DELETE_ALL_LIGHTMAPS, OnButtonDeleteAllLightmaps)
END_MESSAGE_MAP()

CObjectLightmapDlg::CObjectLightmapDlg() : CDialog(IDD_OBJECT_LIGHTMAP) {}

// m_hWnd is tested because a tab already destroyed by DestroyTabs, or never created, has no window
// left to destroy.
CObjectLightmapDlg::~CObjectLightmapDlg() {
  if (m_hWnd) DestroyWindow();
}

// Attaches the member controls to the template's items. Every method below works through these
// members, which have no window until this has run.
BOOL CObjectLightmapDlg::OnInitDialog() {
  m_useLightmaps.SubclassDlgItem(IDC_CHECK_USE_LIGHTMAPS, this);
  m_castShadows.SubclassDlgItem(IDC_CHECK_CAST_SHADOWS, this);
  m_receiveShadows.SubclassDlgItem(IDC_CHECK_RECEIVE_SHADOWS, this);
  m_allLights.SubclassDlgItem(IDC_CHECK_ALL_LIGHTS, this);
  m_useSun.SubclassDlgItem(IDC_CHECK_USE_SUN, this);
  m_samples.SubclassDlgItem(IDC_EDIT_SAMPLES, this);
  m_texels.SubclassDlgItem(IDC_EDIT_TEXELS, this);
  m_raytraceBoth.SubclassDlgItem(IDC_CHECK_RAYTRACE_BOTH, this);
  m_ambient.SubclassDlgItem(IDC_BUTTON_AMBIENT, this);
  m_models.SubclassDlgItem(IDC_LIST_MODELS, this);
  return TRUE;
}

void CObjectLightmapDlg::ForEachTarget(CPooledList* selection, const std::function<void(IEngineObject*)>& visit) {
  // Held in std::function so the lambda can call itself. Children of a KIND_GROUP_WORD object are
  // walked at every depth, and only non-group objects reach visit.
  std::function<void(IEngineObject*)> descend = [&](IEngineObject* group) {
    for (IEngineObject* child = group->GetFirstChild(); child; child = child->GetNextSibling()) {
      if (child->GetKindWord() == KIND_GROUP_WORD)
        descend(child);
      else
        visit(child);
    }
  };
  for (IEngineObject* object : Objects(selection)) {
    // Selected objects that fail IsKindOf(0x4003) are skipped together with their children.
    if (!object->IsKindOf(0x4003)) continue;
    if (object->GetKindWord() == KIND_GROUP_WORD)
      descend(object);
    else
      visit(object);
  }
}

bool CObjectLightmapDlg::MergeObjectParams(IEngineObject* object, SObjectMerge* merged, bool first) {
  CPluginLParams* params = CPluginLParams::Get(object, true);
  // Objects without a record are not counted, so the first successful merge, not the first visited
  // object, seeds the result.
  if (!params) return false;
  // Receive-shadows comes from the object's flags rather than from the parameter record.
  const int receive = (object->GetFlags() & RECEIVES_SHADOWS) ? 1 : 0;
  if (first) {
    merged->useLightmaps = params->useLightmaps;
    std::memcpy(merged->ambient, params->ambient, sizeof params->ambient);
    // Only the three colour channels are compared later; the fourth is pinned to 1.
    merged->ambient[3] = 1.0f;
    merged->castShadows = params->castShadows;
    merged->receiveShadows = receive;
    merged->texels = params->texels;
    merged->samples = params->samples;
    merged->useAllEditorLights = params->useAllEditorLights;
    merged->useSun = params->useSun;
    return true;
  }
  // useLightmaps marks mixed with 3 rather than -1, so FillFromSelection and StoreObjectParams
  // test it against 3. Example: targets with 1 and 0 merge to 3.
  if (merged->useLightmaps != params->useLightmaps) merged->useLightmaps = 3;
  // A mixed colour is flagged only through the red channel. Green and blue keep the first target's
  // values but are ignored once red is -1.
  if (!Near(merged->ambient[0], params->ambient[0]) || !Near(merged->ambient[1], params->ambient[1]) ||
      !Near(merged->ambient[2], params->ambient[2]))
    merged->ambient[0] = -1.0f;
  if (merged->castShadows != params->castShadows) merged->castShadows = -1;
  if (merged->receiveShadows != receive) merged->receiveShadows = -1;
  if (!Near(merged->texels, params->texels)) merged->texels = -1.0f;
  if (merged->samples != params->samples) merged->samples = -1;
  if (merged->useAllEditorLights != params->useAllEditorLights) merged->useAllEditorLights = -1;
  if (merged->useSun != params->useSun) merged->useSun = -1;
  return true;
}

void CObjectLightmapDlg::FillFromSelection(CPooledList* selection) {
  m_raytraceBoth.SetCheck(Plugin().terrainRaytraceBoth ? 1 : 0);
  // Every field starts mixed. If no target yields a record, every control shows indeterminate and
  // the ambient button gets -1 colours.
  SObjectMerge merged;
  bool first = true;
  ForEachTarget(selection, [&](IEngineObject* object) {
    if (MergeObjectParams(object, &merged, first)) first = false;
  });
  // Example: a single target with useLightmaps 1 clears the indeterminate state and checks the
  // box. Disagreeing targets leave it indeterminate with its check unchanged.
  m_useLightmaps.SetIndeterminate(merged.useLightmaps == 3);
  if (merged.useLightmaps != 3) m_useLightmaps.SetCheck(merged.useLightmaps ? 1 : 0);
  ShowCheck(m_castShadows, merged.castShadows);
  ShowCheck(m_receiveShadows, merged.receiveShadows);
  ShowCheck(m_allLights, merged.useAllEditorLights);
  ShowCheck(m_useSun, merged.useSun);
  m_samples.SetIndeterminate(merged.samples == -1);
  if (merged.samples != -1) m_samples.SetIntValue(merged.samples);
  // Exact comparison works because -1 is only ever assigned as a marker, never computed.
  m_texels.SetIndeterminate(merged.texels == -1.0f);
  if (merged.texels != -1.0f) m_texels.SetFloatValue(merged.texels);
  if (merged.ambient[0] == -1.0f)
    m_ambient.SetColor(-1, -1, -1);
  else
    m_ambient.SetColor(merged.ambient[0], merged.ambient[1], merged.ambient[2]);
  m_ambient.Invalidate();
  // The model list works from the raw selection rather than the expanded targets.
  RefreshModelList(selection);
  const int count = selection ? selection->GetCount() : 0;
  // Saving needs exactly one selected object and loading at least one; OnButtonSaveModel uses only
  // the first.
  if (CWnd* save = GetDlgItem(IDC_BUTTON_SAVE_MODEL)) save->EnableWindow(count == 1);
  if (CWnd* load = GetDlgItem(IDC_BUTTON_LOAD_MODEL)) load->EnableWindow(count >= 1);
}

void CObjectLightmapDlg::StoreObjectParams(IEngineObject* object, const SObjectMerge& values) {
  CPluginLParams* params = CPluginLParams::Get(object, true);
  if (!params) return;
  // Each field is written only when it is not the mixed marker, so an indeterminate control keeps
  // every target's own value.
  if (values.useLightmaps != 3) params->useLightmaps = values.useLightmaps;
  if (values.ambient[0] != -1.0f) std::memcpy(params->ambient, values.ambient, sizeof params->ambient);
  // Only a check state of 0 or 1 is stored; any other state leaves castShadows unchanged.
  if (values.castShadows == 0 || values.castShadows == 1) params->castShadows = static_cast<uint8_t>(values.castShadows);
  // Sets or clears RECEIVES_SHADOWS in the object's flags instead of in the record.
  if (values.receiveShadows != -1) object->SetFlags(RECEIVES_SHADOWS, values.receiveShadows == 1);
  if (values.texels != -1.0f) params->texels = values.texels;
  if (values.samples != -1) params->samples = values.samples;
  if (values.useAllEditorLights != -1) params->useAllEditorLights = static_cast<uint8_t>(values.useAllEditorLights);
  if (values.useSun != -1) params->useSun = static_cast<uint8_t>(values.useSun);
}

bool CObjectLightmapDlg::ApplyToSelection(CPooledList* selection) {
  SObjectMerge values;
  // Mixed is 3 here too, matching MergeObjectParams.
  values.useLightmaps = m_useLightmaps.IsIndeterminate() ? 3 : m_useLightmaps.GetCheck();
  values.castShadows = ReadCheck(m_castShadows);
  values.receiveShadows = ReadCheck(m_receiveShadows);
  values.useAllEditorLights = ReadCheck(m_allLights);
  values.useSun = ReadCheck(m_useSun);
  // An empty text, a typed value that is not a number, a negative one and a
  // count past an int change nothing.
  bool refused = false;
  // Example: "8" stores 8 on every target, while "-2" keeps each target's own count and later
  // raises RefuseTypedValue.
  values.samples = -1;
  const std::string samplesText = m_samples.GetWindowText();
  if (!m_samples.IsIndeterminate() && !samplesText.empty()) {
    int samples = 0;
    if (Props_ReadTypedInt(samplesText.c_str(), &samples) && samples >= 0)
      values.samples = samples;
    else
      refused = true;
  }
  values.texels = -1.0f;
  float texels = 0.0f;
  if (!m_texels.IsIndeterminate() && ReadTypedField(m_texels.GetWindowText(), &texels, &refused)) {
    // A negative texel size is refused in the same way as a bad sample count.
    if (texels >= 0.0f)
      values.texels = texels;
    else
      refused = true;
  }
  // An undefined ambient button sets red to -1, which tells StoreObjectParams to keep every
  // target's colour.
  if (m_ambient.IsUndefined()) {
    values.ambient[0] = -1.0f;
  } else {
    m_ambient.GetColor(values.ambient);
    values.ambient[3] = 1.0f;
  }
  // Values are stored before any refusal is reported, so valid fields are written even when
  // another field was refused.
  ForEachTarget(selection, [&](IEngineObject* object) { StoreObjectParams(object, values); });
  if (refused) RefuseTypedValue();
  // Always true, so UpdatePropertyTabs reports a write whenever the object tab applies.
  return true;
}

// Only a box that is exactly checked counts as on.
void CObjectLightmapDlg::CommitRaytraceBoth() { Plugin().objectRaytraceBoth = m_raytraceBoth.GetCheck() == 1 ? 1 : 0; }

void CObjectLightmapDlg::OnButtonGenerateSelected() {
  CommitRaytraceBoth();
  CPooledList objects;
  // Unlike Generate All, selected objects are passed whether or not their useLightmaps is set.
  for (IEngineObject* object : Objects(CurrentSelection())) objects.AddTail(object);
  Plugin().RequestGenerateLightmapsForObjects(&objects);
}

void CObjectLightmapDlg::OnButtonGenerateAll() {
  CommitRaytraceBoth();
  if (AfxMessageBox("Are You sure You want to generate lightmaps for all objects?", MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  IEditorApp* app = Plugin().GetApp();
  if (!app) return;
  CPooledList all, objects;
  app->GetAllObjects(&all, 1);
  for (IEngineObject* object : Objects(&all)) {
    CPluginLParams* params = CPluginLParams::Get(object, true);
    // Only records whose useLightmaps is exactly 1 are generated, so the mixed value 3 is
    // excluded.
    if (params && params->useLightmaps == 1) objects.AddTail(object);
  }
  // No request is made when nothing qualifies.
  if (objects.GetCount() > 0) Plugin().RequestGenerateLightmapsForObjects(&objects);
}

void CObjectLightmapDlg::OnButtonJobList() { ShowJobListNotAccessible(); }

void CObjectLightmapDlg::OnButtonDeleteLightmaps() {
  CPooledList objects;
  for (IEngineObject* object : Objects(CurrentSelection())) objects.AddTail(object);
  // Works on the raw selection, and the view is refreshed afterwards so that removed lightmaps
  // stop showing.
  Plugin().DeleteLightmapsForObjects(&objects);
  if (IEditorApp* app = Plugin().GetApp()) app->UpdateAll();
}

void CObjectLightmapDlg::OnButtonDeleteAllLightmaps() {
  IEditorApp* app = Plugin().GetApp();
  if (!app) return;
  CPooledList all;
  app->GetAllObjects(&all, 1);
  // Unlike Generate All, the list is not filtered by useLightmaps.
  Plugin().DeleteLightmapsForObjects(&all);
  app->UpdateAll();
}

void CObjectLightmapDlg::OnButtonAmbient() {
  // The dialog opens on the current colour, and cancelling leaves the button unchanged.
  CColorDialog dialog(m_ambient.GetColorRef(), CC_FULLOPEN, this);
  if (dialog.DoModal() != IDOK) return;
  const COLORREF chosen = dialog.GetColor();
  // The chosen COLORREF is split into byte channels for SetColorBytes.
  m_ambient.SetColorBytes(GetRValue(chosen), GetGValue(chosen), GetBValue(chosen));
  m_ambient.Invalidate();
}

void CObjectLightmapDlg::FreeModelList() {
  // Returns early when the list box has no window, as before OnInitDialog has run.
  if (!m_models.m_hWnd) return;
  for (int i = 0; i < m_models.GetCount(); ++i) {
    void* data = m_models.GetItemDataPtr(i);
    // LB_ERR is the error return of GetItemDataPtr, so only stored pointers reach delete. Each
    // slot is then nulled so no string can be deleted twice.
    if (data != reinterpret_cast<void*>(static_cast<intptr_t>(LB_ERR))) delete static_cast<std::string*>(data);
    m_models.SetItemDataPtr(i, nullptr);
  }
  m_models.ResetContent();
}

void CObjectLightmapDlg::RefreshModelList(CPooledList* selection) {
  // Redraw is suspended so the list is not repainted once per entry during the rebuild.
  m_models.SetRedraw(FALSE);
  // The old strings are freed first, because ResetContent alone would leave them allocated.
  FreeModelList();
  const std::vector<IEngineObject*> objects = Objects(selection);
  // Entries appear only when every selected object shares one model path; otherwise the list stays
  // empty.
  const std::string modelPath = objects.empty() ? "" : SharedModelPath(objects);
  if (!modelPath.empty()) {
    const std::string base = LightingModelBase(modelPath.c_str());
    const std::string folder = Folder(base);
    for (const auto& file : ModelFiles(base)) {
      const std::string path = folder + file.first;
      const std::string name = CLightingModel::GetLightingModelName(path.c_str());
      // Files whose model name comes back empty are left out.
      if (name.empty()) continue;
      const int index = m_models.AddString(name.c_str());
      // Each entry owns a heap copy of the full path, which OnButtonLoadModel reads and
      // FreeModelList deletes. A failed AddString allocates nothing.
      if (index >= 0) m_models.SetItemDataPtr(index, new std::string(path));
    }
  }
  m_models.SetRedraw(TRUE);
}

void CObjectLightmapDlg::OnButtonSaveModel() {
  IEditorApp* app = Plugin().GetApp();
  const std::vector<IEngineObject*> selected = Objects(CurrentSelection());
  if (!app || selected.empty()) return;
  // Only the first selected object is saved, even when several are selected.
  IEngineObject* object = selected.front();
  bool hasLight = false;
  // Only direct children are checked, and the search stops at the first whose class name matches.
  for (IEngineObject* child = object->GetFirstChild(); child && !hasLight; child = child->GetNextSibling())
    hasLight = child->GetClassName() && std::strcmp(child->GetClassName(), "LightEditorObject") == 0;
  if (!hasLight) {
    AfxMessageBox("No lights are attached to this object.");
    return;
  }
  const std::string base = LightingModelBase(object->GetModelPath());
  if (base.empty()) {
    AfxMessageBox("The lighting model could not be saved: the object has no model file.",
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // The next number comes from the files the list is made of.
  long long next = 0;
  // Example: files _0, _1 and _4 give next 5, and no files give 0; gaps are not reused.
  for (const auto& file : ModelFiles(base))
    if (file.second + 1 > next) next = file.second + 1;
  if (next >= INT_MAX) {  // no number left (ModelFileNumber keeps n below INT_MAX)
    AfxMessageBox(("The lighting model could not be saved: no model number is left for " + base + ".").c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::string path = base + "_" + std::to_string(next) + ".lmf";
  // The suggested name is the file name without its extension and can be edited. Cancelling the
  // prompt saves nothing.
  std::string name = FileName(base) + "_" + std::to_string(next);
  if (!app->InputString("Get lighting model name", "Name :", &name)) return;
  if (!Plugin().SaveLightingModel(object, path.c_str(), name.c_str()))
    AfxMessageBox(("The lighting model could not be saved to " + path + " (the log says why).").c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
  // The list is rebuilt even after a failed save.
  RefreshModelList(CurrentSelection());
}

void CObjectLightmapDlg::OnButtonLoadModel() {
  std::vector<IEngineObject*> models;
  // Only objects passing IsKindOf(16385) take part; other selected objects are ignored.
  for (IEngineObject* object : Objects(CurrentSelection()))
    if (object->IsKindOf(16385)) models.push_back(object);
  if (models.empty()) {
    AfxMessageBox("No lighting model was loaded: no model object is selected.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int chosen = m_models.GetCurSel();
  // Per-object mode, where each object loads its own file, applies when the models share no path
  // or no entry is chosen. Otherwise the chosen entry's path is loaded onto all of them.
  const bool perObject = SharedModelPath(models).empty() || chosen < 0;
  std::string path;
  if (!perObject) {
    const void* data = m_models.GetItemDataPtr(chosen);
    // Missing or failed item data ends the load without a message.
    if (!data || data == reinterpret_cast<void*>(static_cast<intptr_t>(LB_ERR))) return;
    path = *static_cast<const std::string*>(data);
  }
  std::string lost;
  // Objects that already have model lights are listed by name and id, so the user can cancel
  // before those lights are replaced.
  for (IEngineObject* object : models)
    if (!ModelLightsOf(object).empty()) {
      char line[320];
      // snprintf truncates a very long name to fit the buffer.
      std::snprintf(line, sizeof line, "%s(%d)\n", object->GetName(), object->GetId());
      lost += line;
    }
  if (!lost.empty() &&
      AfxMessageBox(("Several objects already have lighting models loaded,\nwhich will be lost:\n" + lost +
                     "Do you wish to continue?")
                        .c_str(),
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  CPooledList list;
  for (IEngineObject* object : models) list.AddTail(object);
  // path stays empty in per-object mode, where each object's own file is used instead.
  const std::string unloaded = Plugin().LoadLightingModelsForObjects(&list, path.c_str(), perObject);
  if (!unloaded.empty())
    AfxMessageBox(("No lighting model was loaded onto:\n" + unloaded).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

void CObjectLightmapDlg::OnDestroy() {
  // The list strings are freed before the base class tears down the window.
  FreeModelList();
  CDialog::OnDestroy();
}

}  // namespace Raylet
