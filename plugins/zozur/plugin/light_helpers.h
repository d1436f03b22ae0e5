// Film lights: each light track of a film has a helper object in the level
// that stands for the light; one GL light track per film can be the sun,
// whose helper all films share.
#pragma once

#include <list>
#include <vector>

class CFilmTrack;
class CPooledList;
class IEngineFilm;
class IEngineLevel;
class IEngineObject;

namespace fs {
class file;
}  // namespace fs

namespace Zozur {

enum { LIGHT_KIND_GL = 0, LIGHT_KIND_DYNAMIC = 1 };

class CZozurLightHelper {
 public:
  virtual ~CZozurLightHelper() = default;

  int lightKind = LIGHT_KIND_GL;
  IEngineObject* object = nullptr;  // not owned
  CFilmTrack* track = nullptr;      // null until bound
  bool sun = false;
};

class CZozurLightHelperMgr {
 public:
  CZozurLightHelperMgr() = default;
  virtual ~CZozurLightHelperMgr();
  CZozurLightHelperMgr(const CZozurLightHelperMgr&) = delete;
  CZozurLightHelperMgr& operator=(const CZozurLightHelperMgr&) = delete;

  // The manager owns what it holds; Remove hands the record back.
  void Add(CZozurLightHelper* helper);
  void Remove(CZozurLightHelper* helper);
  // Destroys the records; the objects stay in the level.
  void Clear();
  // By object id.
  CZozurLightHelper* FindByObject(IEngineObject* object);
  // The helper bound to the track, else the sun helper for a GL sun track.
  CZozurLightHelper* FindByTrack(CFilmTrack* track);
  CZozurLightHelper* FindSun();
  // Hides or shows the helper objects of the film's light tracks.
  void SetHelpersHidden(IEngineFilm* film, bool hide);
  // The helper objects of the film's own light tracks that no track of
  // another film shows (never the shared sun's).
  std::vector<IEngineObject*> ObjectsOnlyHeldBy(IEngineFilm* film);
  // Chunks of one helper each: the sun first, then the helper of every other
  // light track of films 0..199 in track order (a placeholder without object
  // for a track without helper), then helpers bound to no track.
  void Save(fs::file* file);
  // Reads the helpers' chunks within `size` bytes; objects become children
  // of `parent`. Nothing is bound yet.
  void Load(fs::file* file, IEngineObject* parent, int size);
  // Binds the n-th helper after the sun to the n-th non-sun light track;
  // placeholders keep their place and are dropped afterwards. Every helper
  // object ends hidden: no film is current after a load.
  void AttachAfterLoad();
  CZozurLightHelper* GetOrCreateSunHelper(IEngineLevel* level);
  // Event 20: the helper objects, their host bytes cleared.
  void CollectHelperObjects(CPooledList* collection);

  const std::list<CZozurLightHelper*>& Helpers() const { return m_helpers; }

 private:
  std::list<CZozurLightHelper*> m_helpers;
};

}  // namespace Zozur
