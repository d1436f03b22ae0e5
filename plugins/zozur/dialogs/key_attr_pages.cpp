#include "plugins/zozur/dialogs/key_attr_pages.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "platform/mfc/msgbox.h"
#include "shared/props/condition.h"
#include "plugins/zozur/dialogs/key_attr_choosers.h"
#include "plugins/zozur/dialogs/key_attributes_dlg.h"
#include "plugins/zozur/plugin/plugin_links.h"
#include "shared/math/float_to_int.h"

namespace Zozur {

namespace {

const char* const kMethodNames[] = {"Smooth", "Linear", "Slowdown", "Speedup", "User", "Inverse"};
enum { kMethodCount = 6, kUserMethod = 4, kMaxFlagRows = 32 };
const int kObjectKind = 0x4000;
const char kCameraQuestion[] =
    "There is no camera with such a name. Movie will be invalid.\n Do you still want to set that name?";

bool IsFxLinked(int kind) {
  return kind == FILMKEY_FX_SEQUENCE || kind == FILMKEY_FX_PARTICLE || kind == FILMKEY_FX_TRACE ||
         kind == FILMKEY_FX_FLARE;
}

bool OnTrack(const CFilmKey& key, int trackClass) { return key.track && key.track->IsKindOf(trackClass); }

// Rows of one heading appended to the dialog, each holding a copy of its
// key field.
class PageBuilder {
 public:
  PageBuilder(CFilmKeyAttributesDlg& dialog, const char* heading) : m_dialog(dialog), m_heading(heading) {}
  void SetHeading(const char* heading) { m_heading = heading; }

  CMember* Text(const char* name, const std::string& value, AttrButtonHandler handler = nullptr) {
    const char* text = value.c_str();
    return m_dialog.AddRow(name, MEMBER_STRING, &text, m_heading, 0, handler);
  }
  CMember* Float(const char* name, float value) {
    return m_dialog.AddRow(name, MEMBER_FLOAT, &value, m_heading, 0, nullptr);
  }
  CMember* Int(const char* name, int value) { return m_dialog.AddRow(name, MEMBER_INT, &value, m_heading, 0, nullptr); }
  CMember* Bool(const char* name, bool value) {
    const uint8_t byte = value ? 1 : 0;
    return m_dialog.AddRow(name, MEMBER_BOOL, &byte, m_heading, 0, nullptr);
  }
  CMember* ObjectRef(const char* name, int id) {
    return m_dialog.AddRow(name, MEMBER_OBJECTREF, &id, m_heading, 0, nullptr);
  }
  CMember* Vector(const char* name, const Vector3& value, AttrButtonHandler handler) {
    const float xyz[3] = {value.x, value.y, value.z};
    return m_dialog.AddRow(name, MEMBER_VECTOR, xyz, m_heading, 0, handler);
  }
  // Three float rows of a vector's components.
  void Floats(const char* const names[3], const Vector3& value) {
    Float(names[0], value.x);
    Float(names[1], value.y);
    Float(names[2], value.z);
  }
  // An enumeration of the six methods; a method outside them shows none.
  CMember* Method(const char* name, int method) {
    const int index = method >= 0 && method < kMethodCount ? method : -1;
    CMember* member = new CMember(name, MEMBER_INT, &index, m_heading, 0);
    member->SetEnumKind(1);
    member->SetEnumCount(kMethodCount);
    for (int i = 0; i < kMethodCount; ++i) member->SetEnumString(i, kMethodNames[i]);
    return m_dialog.AppendRow(member, nullptr);
  }
  // Listed only while the method row shows User.
  static void OnlyForUser(CMember* row, CMember* method) {
    const int user = kUserMethod;
    row->AddCondition(method, CONDITION_EQUAL, &user, nullptr);
  }
  // A method row and the rows of its control point, listed only for User.
  void ControlPoint(const char* methodName, int method, const char* const names[3], const Vector3& point) {
    CMember* methodRow = Method(methodName, method);
    OnlyForUser(Float(names[0], point.x), methodRow);
    OnlyForUser(Float(names[1], point.y), methodRow);
    OnlyForUser(Float(names[2], point.z), methodRow);
  }

 private:
  CFilmKeyAttributesDlg& m_dialog;
  const char* m_heading;
};

// The rows' values read back by name and heading; false for a missing row.
class PageReader {
 public:
  explicit PageReader(CFilmKeyAttributesDlg& dialog) : m_dialog(dialog) {}

  CMember* Row(const char* name, const char* heading) const { return m_dialog.FindMember(name, heading); }
  bool Text(const char* name, const char* heading, std::string* out) const {
    const CMember* row = Row(name, heading);
    if (!row) return false;
    const char* text = row->GetValue().GetString();
    *out = text ? text : "";
    return true;
  }
  bool Float(const char* name, const char* heading, float* out) const {
    const CMember* row = Row(name, heading);
    if (row) *out = row->GetValue().GetFloat();
    return row != nullptr;
  }
  bool Int(const char* name, const char* heading, int* out) const {
    const CMember* row = Row(name, heading);
    if (row) *out = row->GetValue().GetInt();
    return row != nullptr;
  }
  bool Flag(const char* name, const char* heading, uint8_t* out) const {
    const CMember* row = Row(name, heading);
    if (row) *out = row->GetValue().GetBool() ? 1 : 0;
    return row != nullptr;
  }
  bool Floats(const char* const names[3], const char* heading, Vector3* out) const {
    Vector3 v;
    if (!Float(names[0], heading, &v.x) || !Float(names[1], heading, &v.y) || !Float(names[2], heading, &v.z))
      return false;
    *out = v;
    return true;
  }
  // The method of an enumeration row: 0..5 stay, anything else is User.
  bool Method(const char* name, const char* heading, int* out) const {
    const CMember* row = Row(name, heading);
    if (!row) return false;
    const int index = row->GetEnumKind() == 1 ? row->GetValue().GetInt() : -1;
    *out = index >= 0 && index < kMethodCount ? index : kUserMethod;
    return true;
  }

 private:
  CFilmKeyAttributesDlg& m_dialog;
};

// Scaled to unit length; an all-zero vector stays zero.
Vector3 UnitLength(const Vector3& v) {
  const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
  if (squared == 0.0f) return Vector3{0.0f, 0.0f, 0.0f};
  const float scale = 1.0f / std::sqrt(squared);
  return Vector3{v.x * scale, v.y * scale, v.z * scale};
}

IEngineObject* LevelObject(int id) {
  IEngineScene* scene = HostLink().GetScene();
  IEngineLevel* level = scene ? scene->GetLevel() : nullptr;
  return level ? level->FindObjectById(id) : nullptr;
}

const char* const kPositionNames[3] = {"Position X", "Position Y", "Position Z"};
const char* const kNormalNames[3] = {"Normal X", "Normal Y", "Normal Z"};
const char* const kForwardNames[3] = {"Forward X", "Forward Y", "Forward Z"};
const char* const kInNames[3] = {"In X", "In Y", "In Z"};
const char* const kOutNames[3] = {"Out X", "Out Y", "Out Z"};
const char* const kXyzNames[3] = {"X", "Y", "Z"};
const char* const kPosNames[3] = {"Pos X", "Pos Y", "Pos Z"};
const char* const kRotationNames[3] = {"Rotation X", "Rotation Y", "Rotation Z"};

const char kIn[] = "IN CONTROL POINT";
const char kOut[] = "OUT CONTROL POINT";

// Kinds 10, 11, 12: the heading and names of the value rows.
void TransformRows(int kind, const char** heading, const char* const** names) {
  switch (kind) {
    case FILMKEY_ROTATION:
      *heading = "ROTATION ANGLES";
      *names = kRotationNames;
      break;
    case FILMKEY_SCALE:
      *heading = "SCALE";
      *names = kXyzNames;
      break;
    default:
      *heading = "POSITION";
      *names = kPosNames;
      break;
  }
}

// --- Builders ---------------------------------------------------------------

void BuildCamera(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "CAMERA");
  page.Text("Camera", key.cameraName, &ChooseCameraName);
  page.Float("Delay time", key.delayTime);
}

void BuildAnimation(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "ANIMATION DATA");
  page.Text("Mesh element", key.meshElement, &ChooseMeshElement);
  page.Text("Animation sequence", key.animationName, &ChooseAnimation);
  page.Float("Frequency", key.frequency);
  page.Int("Repeats", key.repeats);
  page.Int("Start frame", IntOrZero(key.startFrame));
}

void BuildLinkedEffect(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "BASE DATA");
  page.Text("FX name", key.effectName, &ChooseFxName);
  page.SetHeading("LINK");
  CMember* element = page.Text("Mesh element name", key.linkMeshElement, &ChooseMeshElement);
  if (OnTrack(key, FILMTRACK_LEVEL)) {
    CMember* objectId = page.ObjectRef("Object ID", key.linkObjectId);
    const int none = -1;
    element->AddCondition(objectId, CONDITION_NOT_EQUAL, &none, nullptr);
  }
  page.SetHeading("POSITION");
  page.Floats(kPositionNames, key.position);
  page.SetHeading("NORMAL");
  page.Floats(kNormalNames, key.normal);
  if (key.kind == FILMKEY_FX_PARTICLE) {
    page.SetHeading("FORWARD");
    page.Floats(kForwardNames, key.forward);
  }
  if (key.kind != FILMKEY_FX_FLARE) {
    page.SetHeading("FLAGS");
    page.Bool("Delete", key.deleteFlag != 0);
  }
}

void BuildRainOrBlind(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "BASE DATA");
  page.Text("FX name", key.effectName, &ChooseFxName);
  if (key.kind == FILMKEY_FX_BLIND) {
    page.SetHeading("FLAGS");
    page.Bool("Delete", key.deleteFlag != 0);
  }
}

void BuildSpeech(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "SPEECH");
  page.Text("Speech", key.soundFile, &ChooseSoundFile);
  page.Text("Text", key.soundFile.empty() && key.text == "&&" ? std::string() : key.text);
}

void BuildSound(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "SOUND DATA");
  page.Text("Wav file path", key.soundFile, &ChooseSoundFile);
  page.Bool("Looped", key.looped != 0);
  page.SetHeading("ADDITIONAL DATA");
  if (OnTrack(key, FILMTRACK_OBJECT))
    page.Bool("Follow object", key.followObject != 0);
  else if (OnTrack(key, FILMTRACK_LEVEL))
    page.Floats(kPositionNames, key.position);
}

void BuildTransform(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  const char* heading;
  const char* const* names;
  TransformRows(key.kind, &heading, &names);
  PageBuilder page(dialog, heading);
  page.Floats(names, key.value);
  page.SetHeading(kIn);
  page.ControlPoint("In type", key.inMethod, kInNames, key.inPoint);
  page.SetHeading(kOut);
  page.ControlPoint("Out type", key.outMethod, kOutNames, key.outPoint);
}

void BuildJavaMethod(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "JAVA METHOD");
  page.Text("Name", key.methodName);
  page.Bool("Call after stop movie", key.callAfterStop != 0);
}

void BuildColour(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "COLOR");
  page.Vector("Color", key.colour, &ChooseColor);
}

// Bits past 31 have no row: a shift by 32 or more has no meaning.
int FlagRows(const CFilmKey& key) {
  const int count = key.GetFlagCount();
  return count < kMaxFlagRows ? count : kMaxFlagRows;
}

void BuildFlags(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "FLAGS");
  for (int i = 0, n = FlagRows(key); i < n; ++i) page.Bool(key.GetFlagName(i), ((key.flagsWord >> i) & 1u) != 0);
}

// The id a camera point's link object has; -1 without one.
int LinkObjectId(const CFilmKey& key) { return key.linkObject ? key.linkObject->GetId() : -1; }

void BuildCameraPoint(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  PageBuilder page(dialog, "POSITION");
  page.Floats(kXyzNames, key.position);
  page.SetHeading(kIn);
  page.ControlPoint("In type", key.inMethod, kInNames, key.inPoint);
  page.SetHeading(kOut);
  page.ControlPoint("Out type", key.outMethod, kOutNames, key.outPoint);
  page.SetHeading("LINK");
  page.ObjectRef("Object ID", LinkObjectId(key));
  page.Text("Mesh element name", key.linkMeshElement, &ChooseMeshElement);
}

void BuildRollOrFov(CFilmKeyAttributesDlg& dialog, const CFilmKey& key) {
  const bool fov = key.kind == FILMKEY_FOV;
  PageBuilder page(dialog, fov ? "FOV" : "ROLL");
  page.Float(fov ? "FOV" : "Roll", key.fvalue);
  page.SetHeading(kIn);
  CMember* inMethod = page.Method("In type", key.inMethod);
  PageBuilder::OnlyForUser(page.Float("In value", key.fin), inMethod);
  page.SetHeading(kOut);
  CMember* outMethod = page.Method("Out type", key.outMethod);
  PageBuilder::OnlyForUser(page.Float("Out value", key.fout), outMethod);
}

// --- Appliers ---------------------------------------------------------------

void ApplyCamera(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  PageReader rows(dialog);
  std::string name;
  if (!rows.Text("Camera", "CAMERA", &name)) return;
  IEngineFilm* film = FilmLink().GetCurrentFilm();
  const bool unknown = film && !name.empty() && !film->FindCamera(name.c_str());
  if (!unknown || AfxMessageBox(kCameraQuestion, MB_YESNO) == IDYES) key.SetValue(name.c_str());
  rows.Float("Delay time", "CAMERA", &key.delayTime);
}

void ApplyAnimation(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  const char heading[] = "ANIMATION DATA";
  PageReader rows(dialog);
  std::string sequence;
  if (!rows.Text("Animation sequence", heading, &sequence)) return;
  IEngineObject* actor = OnTrack(key, FILMTRACK_OBJECT) ? key.track->object : nullptr;
  if (!actor || actor->FindAnimation(sequence.c_str()) == -1) return;
  key.SetInPoint(sequence.c_str());
  std::string element;
  if (rows.Text("Mesh element", heading, &element)) key.SetValue(element.c_str());
  key.SetInPoint(sequence.c_str());
  rows.Float("Frequency", heading, &key.frequency);
  rows.Int("Repeats", heading, &key.repeats);
  int startFrame;
  if (rows.Int("Start frame", heading, &startFrame)) key.startFrame = static_cast<float>(startFrame);
}

void ApplyEffect(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  PageReader rows(dialog);
  rows.Text("FX name", "BASE DATA", &key.effectName);
  if (IsFxLinked(key.kind)) {
    int objectId;
    if (OnTrack(key, FILMTRACK_LEVEL) && rows.Int("Object ID", "LINK", &objectId)) key.SetOutPoint(objectId);
    std::string element;
    if (rows.Text("Mesh element name", "LINK", &element)) key.SetValue(element.c_str());
    rows.Floats(kPositionNames, "POSITION", &key.position);
    if (rows.Floats(kNormalNames, "NORMAL", &key.normal)) key.normal = UnitLength(key.normal);
    if (key.kind == FILMKEY_FX_PARTICLE && rows.Floats(kForwardNames, "FORWARD", &key.forward))
      key.forward = UnitLength(key.forward);
  }
  if (key.kind != FILMKEY_FX_FLARE && key.kind != FILMKEY_FX_RAIN) rows.Flag("Delete", "FLAGS", &key.deleteFlag);
}

void ApplySpeech(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  PageReader rows(dialog);
  rows.Text("Text", "SPEECH", &key.text);
  std::string file;
  if (rows.Text("Speech", "SPEECH", &file)) key.SetValue(file.c_str());
}

void ApplySound(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  PageReader rows(dialog);
  rows.Text("Wav file path", "SOUND DATA", &key.soundFile);
  rows.Flag("Looped", "SOUND DATA", &key.looped);
  if (OnTrack(key, FILMTRACK_OBJECT))
    rows.Flag("Follow object", "ADDITIONAL DATA", &key.followObject);
  else if (OnTrack(key, FILMTRACK_LEVEL))
    rows.Floats(kPositionNames, "ADDITIONAL DATA", &key.position);
}

void ApplyTransform(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  const char* heading;
  const char* const* names;
  TransformRows(key.kind, &heading, &names);
  PageReader rows(dialog);
  if (key.kind != FILMKEY_POSITION && !rows.Row(names[0], heading)) return;
  Vector3 v;
  if (rows.Floats(names, heading, &v)) key.SetValue(v);
  int method;
  if (rows.Method("In type", kIn, &method)) {
    key.SetInMethod(method);
    if (method == kUserMethod && rows.Floats(kInNames, kIn, &v)) key.SetInPoint(v);
  }
  if (rows.Method("Out type", kOut, &method)) {
    key.SetOutMethod(method);
    if (method == kUserMethod && rows.Floats(kOutNames, kOut, &v)) key.SetOutPoint(v);
  }
}

void ApplyJavaMethod(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  PageReader rows(dialog);
  rows.Text("Name", "JAVA METHOD", &key.methodName);
  rows.Flag("Call after stop movie", "JAVA METHOD", &key.callAfterStop);
}

void ApplyColour(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  const CMember* row = PageReader(dialog).Row("Color", "COLOR");
  if (!row) return;
  float rgb[3];
  row->GetValue().GetVector(rgb);
  key.SetValue(Vector3{rgb[0], rgb[1], rgb[2]});
}

void ApplyFlags(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  PageReader rows(dialog);
  for (int i = 0, n = FlagRows(key); i < n; ++i) {
    uint8_t on;
    if (!rows.Flag(key.GetFlagName(i), "FLAGS", &on)) return;
    if (on)
      key.flagsWord |= 1u << i;
    else
      key.flagsWord &= ~(1u << i);
  }
}

void ApplyCameraPoint(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  PageReader rows(dialog);
  CFilmTrack* track = key.track;
  const auto told = [&] {
    if (track) track->OnSubtrackChanged(key.kind);
  };
  if (rows.Floats(kXyzNames, "POSITION", &key.position)) told();
  int method;
  if (rows.Method("In type", kIn, &method)) {
    key.SetInMethod(method);
    if (method == kUserMethod && rows.Floats(kInNames, kIn, &key.inPoint)) told();
  }
  if (rows.Method("Out type", kOut, &method)) {
    key.SetOutMethod(method);
    if (method == kUserMethod && rows.Floats(kOutNames, kOut, &key.outPoint)) told();
  }
  int objectId;
  if (rows.Int("Object ID", "LINK", &objectId)) {
    IEngineObject* object = LevelObject(objectId);
    key.SetLinkObject(object && object->IsKindOf(kObjectKind) ? object : nullptr);
  }
  std::string element;
  if (rows.Text("Mesh element name", "LINK", &element)) key.SetLinkMeshElement(element.c_str());
}

void ApplyRollOrFov(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  const bool fov = key.kind == FILMKEY_FOV;
  PageReader rows(dialog);
  float value;
  if (rows.Float(fov ? "FOV" : "Roll", fov ? "FOV" : "ROLL", &value)) {
    if (fov && value > 360.0f) value = 360.0f;
    key.SetValue(value);
  }
  int method;
  if (rows.Method("In type", kIn, &method)) {
    key.SetInMethod(method);
    if (method == kUserMethod && rows.Float("In value", kIn, &value)) key.SetInPoint(value);
  }
  if (rows.Method("Out type", kOut, &method)) {
    key.SetOutMethod(method);
    if (method == kUserMethod && rows.Float("Out value", kOut, &value)) key.SetOutPoint(value);
  }
}

}  // namespace

int FxTypeOfKind(int kind) {
  switch (kind) {
    case FILMKEY_FX_SEQUENCE:
      return 1;
    case FILMKEY_FX_PARTICLE:
      return 2;
    case FILMKEY_FX_TRACE:
      return 3;
    case FILMKEY_FX_RAIN:
      return 5;
    case FILMKEY_FX_BLIND:
      return 6;
    case FILMKEY_FX_FLARE:
      return 4;
    default:
      return 0;
  }
}

void BuildKeyPage(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  switch (key.kind) {
    case FILMKEY_CAMERA:
      return BuildCamera(dialog, key);
    case FILMKEY_ANIMATION:
      return BuildAnimation(dialog, key);
    case FILMKEY_FX_SEQUENCE:
    case FILMKEY_FX_PARTICLE:
    case FILMKEY_FX_TRACE:
    case FILMKEY_FX_FLARE:
      return BuildLinkedEffect(dialog, key);
    case FILMKEY_FX_RAIN:
    case FILMKEY_FX_BLIND:
      return BuildRainOrBlind(dialog, key);
    case FILMKEY_SPEECH:
      return BuildSpeech(dialog, key);
    case FILMKEY_SOUND:
      return BuildSound(dialog, key);
    case FILMKEY_POSITION:
    case FILMKEY_ROTATION:
    case FILMKEY_SCALE:
      return BuildTransform(dialog, key);
    case FILMKEY_JAVA_METHOD:
      return BuildJavaMethod(dialog, key);
    case FILMKEY_COLOR:
      return BuildColour(dialog, key);
    case FILMKEY_FLAGS:
      return BuildFlags(dialog, key);
    case FILMKEY_CAMERA_POSITION:
    case FILMKEY_TARGET_POSITION:
      return BuildCameraPoint(dialog, key);
    case FILMKEY_ROLL:
    case FILMKEY_FOV:
      return BuildRollOrFov(dialog, key);
    default:
      return;
  }
}

void ApplyKeyPage(CFilmKeyAttributesDlg& dialog, CFilmKey& key) {
  switch (key.kind) {
    case FILMKEY_CAMERA:
      return ApplyCamera(dialog, key);
    case FILMKEY_ANIMATION:
      return ApplyAnimation(dialog, key);
    case FILMKEY_FX_SEQUENCE:
    case FILMKEY_FX_PARTICLE:
    case FILMKEY_FX_TRACE:
    case FILMKEY_FX_FLARE:
    case FILMKEY_FX_RAIN:
    case FILMKEY_FX_BLIND:
      return ApplyEffect(dialog, key);
    case FILMKEY_SPEECH:
      return ApplySpeech(dialog, key);
    case FILMKEY_SOUND:
      return ApplySound(dialog, key);
    case FILMKEY_POSITION:
    case FILMKEY_ROTATION:
    case FILMKEY_SCALE:
      return ApplyTransform(dialog, key);
    case FILMKEY_JAVA_METHOD:
      return ApplyJavaMethod(dialog, key);
    case FILMKEY_COLOR:
      return ApplyColour(dialog, key);
    case FILMKEY_FLAGS:
      return ApplyFlags(dialog, key);
    case FILMKEY_CAMERA_POSITION:
    case FILMKEY_TARGET_POSITION:
      return ApplyCameraPoint(dialog, key);
    case FILMKEY_ROLL:
    case FILMKEY_FOV:
      return ApplyRollOrFov(dialog, key);
    default:
      return;
  }
}

}  // namespace Zozur
