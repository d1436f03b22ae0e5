// The plug-in's own actors, light helpers and rest transforms behind the
// actors link (plugin.h holds the operations).
#pragma once

#include "plugins/zozur/plugin/links.h"

namespace Zozur {

// Implements the host's actors-link interface with no state of its own; each override is a
// one-line forward into the plug-in or its light-helper manager, so behaviour and ordering rules
// live there.
class CPluginActors : public IActorsLink {
 public:
  void AddSunTrack(IEngineFilm* film) override;
  void SetHelpersHidden(IEngineFilm* film, bool hidden) override;
  void RestoreAllRestTransforms() override;
  void SnapshotRestTransforms() override;
  void AttachAfterLoad() override;
  void ObjectsMoved(CPooledList* objects) override;
  bool CanDeleteObjects(CPooledList* objects, std::list<DeleteObjectReason>* reasons) override;
  bool CanAttach(IEngineFilm* film, IEngineObject* picked, IEngineObject* actor) override;
  void ConvertToVirtual(CPooledList* objects) override;
  void ConvertToNormal(CPooledList* objects) override;
  void ObjectsAdded(CPooledList* objects) override;
  void ObjectsDeleted(CPooledList* objects) override;
  void ObjectsChanged(CPooledList* objects) override;
  void HandObjectsTo(void* collection) override;
  void ClearLightHelpers() override;
  // Null when neither a bound helper nor, for a GL sun track, the sun helper exists.
  IEngineObject* LightHelperObject(CFilmTrack* track) override;
  void Reset() override;
};

}  // namespace Zozur
