#include "plugins/zozur/dialogs/attach_dialog.h"

#include <string>

#include "platform/host/editor_app.h"
#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/plugin/plugin_links.h"

namespace Zozur {

namespace {

const char kVirtualObjectClass[] = "VirtualObjEditorObject";

bool IsVirtualObject(IEngineObject* object) {
  const char* className = object ? object->GetClassName() : nullptr;
  return className && std::string(className) == kVirtualObjectClass;
}

}  // namespace

BEGIN_MESSAGE_MAP(CAttachMovieObjectDlg, CDialog)
ON_BN_CLICKED(IDC_ATTACH_CHOOSE, OnChooseElement)
ON_BN_CLICKED(IDC_ATTACH_CLEAR, OnClearParent)
END_MESSAGE_MAP()

CAttachMovieObjectDlg::CAttachMovieObjectDlg(CWnd* parent) : CDialog(IDD_ATTACH_OBJECT, parent) {
  Create(IDD_ATTACH_OBJECT, parent);
}

CAttachMovieObjectDlg::~CAttachMovieObjectDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CAttachMovieObjectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  UpdateTexts();
  return TRUE;
}

IEngineObject* CAttachMovieObjectDlg::GetTrackObject() const { return m_track ? m_track->object : nullptr; }

void CAttachMovieObjectDlg::UpdateTexts() {
  if (!GetSafeHwnd()) return;
  std::string object;
  if (m_parent) {
    const char* name = m_parent->GetName();
    object = std::string(name ? name : "") + "(" + std::to_string(m_parent->GetId()) + ")";
  }
  if (CWnd* label = GetDlgItem(IDC_ATTACH_OBJECT)) label->SetWindowText(object.c_str());
  if (CWnd* label = GetDlgItem(IDC_ATTACH_ELEMENT)) label->SetWindowText(m_element ? m_element->name.c_str() : "");
  for (int id : {IDC_ATTACH_CHOOSE, IDC_ATTACH_CLEAR})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(m_parent != nullptr);
}

void CAttachMovieObjectDlg::SetParentObject(IEngineObject* object) {
  m_parent = object;
  m_element = nullptr;
  if (GetSafeHwnd() && IsWindowVisible()) UpdateTexts();
}

void CAttachMovieObjectDlg::SetParentMeshElement(const EngineMeshElement* element) {
  m_element = element;
  if (GetSafeHwnd() && IsWindowVisible()) UpdateTexts();
}

void CAttachMovieObjectDlg::OnChooseElement() {
  IEditorApp* app = HostLink().GetApp();
  if (!m_parent || !app) return;
  const char* chosen = app->ChooseMeshElement(m_parent, m_element ? m_element->name.c_str() : "");
  if (chosen)
    if (const EngineMeshElement* element = m_parent->FindMeshElement(chosen)) m_element = element;
  UpdateTexts();
}

void CAttachMovieObjectDlg::OnClearParent() {
  m_parent = nullptr;
  m_element = nullptr;
  UpdateTexts();
}

void CAttachMovieObjectDlg::OnOK() {
  if (m_track) {
    const bool isVirtual = IsVirtualObject(m_parent);
    const bool helper = TrackLink().IsDerived(m_parent, "HelperEditorObject") && !isVirtual;
    const char* element = m_element && !helper ? m_element->name.c_str() : "";
    m_track->AttachToParent(m_parent, isVirtual, element);
  }
  EndDialog(IDOK);
}

}  // namespace Zozur
