// "Attach movie object" (template 1771): the parent object and mesh
// element an object track hangs from. Modeless; the timeline makes it once
// and shows it for a track.
#pragma once

#include "platform/mfc/dialog.h"

class CFilmTrack;
class IEngineObject;
struct EngineMeshElement;

namespace Zozur {

enum {
  IDD_ATTACH_OBJECT = 1771,
  IDC_ATTACH_OBJECT = 1813,
  IDC_ATTACH_ELEMENT = 1814,
  IDC_ATTACH_CHOOSE = 1815,
  IDC_ATTACH_CLEAR = 1816,
};

class CAttachMovieObjectDlg : public CDialog {
 public:
  // Makes the window at once, hidden; GetSafeHwnd() is null when it failed.
  explicit CAttachMovieObjectDlg(CWnd* parent = nullptr);
  ~CAttachMovieObjectDlg() override;

  // Empty texts, "..." and "X" disabled.
  BOOL OnInitDialog() override;
  // The parent's "%s(%d)", the element's name, "..." and "X" only with a
  // parent.
  void UpdateTexts();
  // Clears the element; the texts follow while the window shows.
  void SetParentObject(IEngineObject* object);
  void SetParentMeshElement(const EngineMeshElement* element);
  void SetTrack(CFilmTrack* track) { m_track = track; }

  // "...": the editor's chooser picks an element of the parent; a name the
  // parent does not have leaves the element.
  void OnChooseElement();
  // "X": no parent, no element.
  void OnClearParent();
  // Hangs the track from the parent (or from nothing), then hides.
  void OnOK() override;

  IEngineObject* GetParentObject() const { return m_parent; }
  const EngineMeshElement* GetParentMeshElement() const { return m_element; }
  CFilmTrack* GetTrack() const { return m_track; }
  // The object of the track shown, or null.
  IEngineObject* GetTrackObject() const;

 private:
  IEngineObject* m_parent = nullptr;
  const EngineMeshElement* m_element = nullptr;
  CFilmTrack* m_track = nullptr;
  DECLARE_MESSAGE_MAP()
};

}  // namespace Zozur
