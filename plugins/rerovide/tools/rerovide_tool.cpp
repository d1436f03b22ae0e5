// The tool base: cursor, brush, mouse and timer, type selection, the
// generation filter and the tool's property list.
#include "plugins/rerovide/tools/rerovide_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/crt/crt.h"
#include "platform/win32/input.h"
#include "platform/win32/window.h"
#include "plugins/rerovide/plugin/plugin_links.h"
#include "plugins/rerovide/types/rerovide_object.h"
#include "shared/log/log.h"
#include "shared/plugin/plugin_module.h"
#include "shared/props/member.h"

namespace Rerovide {

namespace {

// These are the eight float filter members every tool creates. Filter and PassesGenerationFilter
// look them up by these exact strings.
const char* const kFilterNames[] = {"x min", "y min", "z min", "x max", "y max", "z max", "slope min", "slope max"};
// This converts degrees to radians (pi / 180), because slope limits are given in degrees.
const float kDegToRad = 0.017453292f;

// The host's repeat timer reaches the plug-in's current tool.
void OnRepeatTimer(void*) {
  // The timer runs DoOperation on whichever tool is current, which need not be the tool that
  // started it.
  if (IRerovideTool* tool = PlantingLink().GetCurrentTool()) tool->OnTimer();
}

void UpdateViews() {
  if (IEditorApp* app = HostLink().GetApp()) app->UpdateAll();
}

}  // namespace

// If the cursor fails to load, only a log line follows; the tool is still built and SetCursor then
// returns false.
CRerovideTool::CRerovideTool(int cursorId) : m_brush(new CRerovideBrush) {
  m_cursor = LoadCursorA(Plugin_GetModuleHandle(), MAKEINTRESOURCEA(cursorId));
  if (!m_cursor) Debug_Printf("[CRerovideTool::CRerovideTool] unable to load cursor for %d\n", cursorId);
  m_brush->LoadBitmap("round.png");
  // The value -1 means unset, and every filter test treats a value that is not above 0 as off. The
  // default is copied from the value, so a reset returns the filter to unset.
  const float unset = -1.0f;
  for (const char* name : kFilterNames) {
    CMember* member = new CMember(name, MEMBER_FLOAT, &unset, "common", 0);
    member->GetDefault().CopyFrom(member->GetValue());
    member->SetTypeName("float");
    m_members.push_back(member);
  }
}

// Copies share the cursor handle and the type pointers, clone the brush, and duplicate the name
// and members. The timer and active state are not copied, so a copy starts idle.
CRerovideTool::CRerovideTool(const CRerovideTool& other)
    : m_cursor(other.m_cursor),
      m_brush(static_cast<CRerovideBrush*>(other.m_brush->Clone())),
      m_name(other.m_name ? new std::string(*other.m_name) : nullptr),
      m_types(other.m_types) {
  Members_AppendCopies(other.m_members, m_members);
}

CRerovideTool::~CRerovideTool() {
  // This stops a timer that is still running. The base OnMouseUp is named explicitly, because in a
  // destructor the call could not reach a subclass anyway.
  if (m_active || m_timer != -1) CRerovideTool::OnMouseUp();
  Members_Delete(m_members);
}

void CRerovideTool::SetName(const char* name) {
  if (name)
    m_name.reset(new std::string(name));
  else
    m_name.reset();
}

bool CRerovideTool::SetCursor() {
  if (!m_cursor) return false;
  ::SetCursor(m_cursor);
  return true;
}

// The point is always recorded. A press while already active returns early, so no second timer
// starts.
void CRerovideTool::OnMouseDown(const Vector3* point) {
  if (point) m_position = *point;
  if (m_active) return;
  IEditorApp* app = HostLink().GetApp();
  const int id = app ? app->StartTimer(30, OnRepeatTimer, nullptr) : -1;
  // Without an app, or when StartTimer fails, the tool stays inactive and does no operation.
  if (id == -1) return;
  m_timer = id;
  m_active = 1;
  // The first operation runs at once on the press, before any timer tick.
  if (DoOperation(&m_position)) UpdateViews();
}

void CRerovideTool::OnMouseMove(const Vector3* point) {
  if (point) m_position = *point;
  // This runs on every move, whether or not the mouse is down; each DoOperation decides what to
  // do.
  if (DoOperation(&m_position)) UpdateViews();
}

void CRerovideTool::OnMouseUp() {
  // This can be called twice safely, since the second call only clears m_active.
  if (m_timer != -1) {
    if (IEditorApp* app = HostLink().GetApp()) app->StopTimer(m_timer);
    m_timer = -1;
  }
  m_active = 0;
}

void CRerovideTool::OnTimer() {
  if (DoOperation(&m_position)) UpdateViews();
}

void CRerovideTool::AddType(IRerovideObject* type) {
  // A null type and a duplicate are ignored, and insertion order is kept.
  if (type && std::find(m_types.begin(), m_types.end(), type) == m_types.end()) m_types.push_back(type);
}

bool CRerovideTool::RemoveType(IRerovideObject* type) {
  auto it = std::find(m_types.begin(), m_types.end(), type);
  if (it == m_types.end()) return false;
  m_types.erase(it);
  return true;
}

CMember* CRerovideTool::GetMember(const char* name) const {
  if (!name) return nullptr;
  for (CMember* member : m_members)
    if (member->GetName() == name) return member;
  return nullptr;
}

float CRerovideTool::Filter(const char* name) const {
  const CMember* member = GetMember(name);
  return member ? member->GetValue().GetFloat() : -1.0f;
}

bool CRerovideTool::KeepExisting() {
  // The high bit of GetAsyncKeyState is set while the key is held.
  return !(PlantingLink().AllowsOverwrite() || (GetAsyncKeyState(VK_CONTROL) & 0x8000));
}

bool CRerovideTool::PassesGenerationFilter(const Vector3* p, float normalY, const MinMaxBox* terrainBox) const {
  // The mask is tested first, then height, slope and x/z. A bound of exactly 0 reads as off, like
  // an unset one.
  if (!p || !m_brush->TestMask(p, terrainBox)) return false;
  const float yMin = Filter("y min"), yMax = Filter("y max");
  if (yMin > 0 && p->y < yMin) return false;
  if (yMax > 0 && p->y > yMax) return false;
  const float sMin = Filter("slope min"), sMax = Filter("slope max");
  // A slope angle maps to normalY = cos(angle). For example, slope min 30 gives 0.866, so flatter
  // ground with normalY > 0.866 is rejected.
  const float cMin = std::cos(sMin * kDegToRad), cMax = std::cos(sMax * kDegToRad);
  if (sMin > 0 && sMax > 0) {
    // With both limits set, the range is taken from the smaller and larger cosine, so their order
    // does not matter. For example, 10 and 40 degrees keep normalY within [0.766, 0.985].
    if (normalY < std::min(cMin, cMax) || normalY > std::max(cMin, cMax)) return false;
  } else if (sMin > 0) {
    if (normalY > cMin) return false;
  } else if (sMax > 0) {
    if (normalY < cMax) return false;
  }
  const float xMin = Filter("x min"), xMax = Filter("x max"), zMin = Filter("z min"), zMax = Filter("z max");
  if (xMin > 0 && p->x < xMin) return false;
  if (xMax > 0 && p->x > xMax) return false;
  if (zMin > 0 && p->z < zMin) return false;
  if (zMax > 0 && p->z > zMax) return false;
  return true;
}

IRerovideObject* CRerovideTool::PickVegetationType() {
  if (m_types.empty()) return nullptr;
  int64_t sum = 0;
  // This is a weighted pick, and negative rand factors count as 0. For example, factors 1 and 3
  // give sum 4: r = 0 picks the first type, and r = 1 to 3 picks the second.
  for (const IRerovideObject* type : m_types) sum += std::max(TypeInt(type, "rand factor"), 0);
  if (sum <= 0) return nullptr;
  const int64_t r = rand() % sum;
  int64_t running = 0;
  for (IRerovideObject* type : m_types) {
    running += std::max(TypeInt(type, "rand factor"), 0);
    if (running > r) return type;
  }
  return nullptr;
}

uint8_t CRerovideTool::EnsureEngineType(IRerovideObject* type) {
  if (!type) return kNoEngineIndex;
  // A type that is already linked returns its index without touching the engine.
  if (type->GetEngineIndex() != kNoEngineIndex) return type->GetEngineIndex();
  if (type->IsTree()) {
    IEngineTreeManager* trees = PlantingLink().TreeManager();
    const char* mesh = TypeString(type, "mesh");
    if (!trees || !*mesh) return kNoEngineIndex;
    // The lookup runs with false here and with true below. If the mesh is already found, the call
    // ends.
    const int found = trees->FindTreeType(mesh, false);
    if (found >= 0 && found < kNoEngineIndex) return kNoEngineIndex;  // another type owns the mesh
    const int made = trees->FindTreeType(mesh, true);
    // The index must be below kNoEngineIndex so that it fits a byte and differs from the failure
    // value.
    if (made < 0 || made >= kNoEngineIndex) {
      Console_Printf("[CRerovideToolAdd::DoOperation] failed to add tree type for mesh %s\n", mesh);
      return kNoEngineIndex;
    }
    type->SetEngineIndex(static_cast<uint8_t>(made));
    return type->GetEngineIndex();
  }
  // Nothing is created when the manager is missing or when FindGrassType already reports an index.
  // Otherwise a new slot is made and the type's settings are pushed to the engine.
  IEngineGrassManager* grass = PlantingLink().GrassManager();
  if (!grass || PlantingLink().FindGrassType(type) != kNoEngineIndex) return kNoEngineIndex;
  const int made = grass->AddGrassType();
  if (made < 0 || made >= kNoEngineIndex) return kNoEngineIndex;
  type->SetEngineIndex(static_cast<uint8_t>(made));
  PlantingLink().UpdateGrassTypeInEngine(type);
  return type->GetEngineIndex();
}

void CRerovideTool::FillProperties(std::list<CMember*>& members) {
  Members_AppendCopies(m_members, members);
  for (const IRerovideObject* type : m_types) {
    char name[32];
    // The 32-byte buffer fits the longest name, such as "grass[255]".
    std::snprintf(name, sizeof name, "%s[%d]", type->IsTree() ? "tree" : "grass", type->GetEngineIndex());
    const uint8_t index = type->GetEngineIndex();
    CMember* member = new CMember(name, MEMBER_BYTE, &index, "common", 0);
    member->SetTypeName("byte");
    members.push_back(member);
  }
  m_brush->FillProperties(members);
}

void CRerovideTool::ReadProperties(const std::list<CMember*>& members) {
  // A filter takes a value only from a member with the same name and type; the first match wins,
  // and filters with no match keep their values.
  for (CMember* own : m_members) {
    for (const CMember* member : members) {
      if (member && member->GetName() == own->GetName() && member->GetType() == own->GetType()) {
        own->GetValue().CopyFrom(member->GetValue());
        break;
      }
    }
  }
  // The type list is rebuilt. The value, not the number in the name, picks the type, and a member
  // that matches no type is dropped.
  m_types.clear();
  for (const CMember* member : members) {
    if (!member) continue;
    const bool tree = member->GetName().find("tree[") != std::string::npos;
    const bool grass = member->GetName().find("grass[") != std::string::npos;
    if (!tree && !grass) continue;
    const uint8_t index = member->GetValue().GetByte();
    for (IRerovideObject* type : PlantingLink().Types()) {
      if (type->IsTree() == tree && type->GetEngineIndex() == index) {
        AddType(type);
        break;
      }
    }
  }
  // The brush reads last, from the same list.
  m_brush->ReadProperties(members);
}

}  // namespace Rerovide
