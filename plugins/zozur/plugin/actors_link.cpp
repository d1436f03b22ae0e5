/*
 * Forwards each actors-link call to the plug-in object returned by Plugin(), either to its own
 * actor and rest-transform operations or to its light-helper manager. The class keeps no state of
 * its own. Objects, helpers and rest transforms all live in the plug-in, so these calls act on
 * that shared state in whatever order the host makes them.
 */
#include "plugins/zozur/plugin/actors_link.h"

#include "platform/host/host_types.h"
#include "plugins/zozur/plugin/plugin.h"

namespace Zozur {

void CPluginActors::AddSunTrack(IEngineFilm* film) { Plugin().AddSunTrack(film); }
void CPluginActors::SetHelpersHidden(IEngineFilm* film, bool hidden) {
  Plugin().LightHelpers().SetHelpersHidden(film, hidden);
}
void CPluginActors::RestoreAllRestTransforms() { Plugin().RestoreAllRestTransforms(); }
void CPluginActors::SnapshotRestTransforms() { Plugin().SnapshotRestTransforms(); }
void CPluginActors::AttachAfterLoad() { Plugin().LightHelpers().AttachAfterLoad(); }
void CPluginActors::ObjectsMoved(CPooledList* objects) { Plugin().MoveActors(objects); }
// The answer comes straight from FindDeletionReasons, which is also handed the caller's reasons
// list.
bool CPluginActors::CanDeleteObjects(CPooledList* objects, std::list<DeleteObjectReason>* reasons) {
  return Plugin().FindDeletionReasons(objects, reasons);
}
bool CPluginActors::CanAttach(IEngineFilm* film, IEngineObject* picked, IEngineObject* actor) {
  return Plugin().CanAttach(film, picked, actor);
}
void CPluginActors::ConvertToVirtual(CPooledList* objects) { Plugin().ConvertToVirtualObjects(objects); }
void CPluginActors::ConvertToNormal(CPooledList* objects) { Plugin().ConvertToNormalObjects(objects); }
void CPluginActors::ObjectsAdded(CPooledList* objects) { Plugin().OnObjectsAdded(objects); }
// The deleted objects are the selection.
void CPluginActors::ObjectsDeleted(CPooledList*) { Plugin().OnObjectsDeleted(); }
void CPluginActors::ObjectsChanged(CPooledList* objects) { Plugin().OnObjectsChanged(objects); }
// The host passes the event untyped; it is cast to SObjectCollectionEvent without any check.
void CPluginActors::HandObjectsTo(void* collection) {
  Plugin().OnCollectObjects(static_cast<SObjectCollectionEvent*>(collection));
}
void CPluginActors::ClearLightHelpers() { Plugin().LightHelpers().Clear(); }
// FindByTrack falls back to the shared sun helper for a GL sun track, so a sun track yields the
// sun's object; null when no helper matches.
IEngineObject* CPluginActors::LightHelperObject(CFilmTrack* track) {
  CZozurLightHelper* helper = Plugin().LightHelpers().FindByTrack(track);
  return helper ? helper->object : nullptr;
}
void CPluginActors::Reset() { Plugin().ResetActors(); }

}  // namespace Zozur
