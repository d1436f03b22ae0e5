// A list of editor lights: owning (deletes the lights it drops) or a view.
#pragma once

#include <list>
#include <unordered_map>

#include "plugins/raylet/light_ed_object.h"

namespace Raylet {

class CLightContainer {
 public:
  explicit CLightContainer(bool view = false) : m_view(view) {}
  CLightContainer(const CLightContainer&) = delete;
  CLightContainer& operator=(const CLightContainer&) = delete;
  virtual ~CLightContainer() { Clear(); }

  void Add(CLightEdObject* light);  // null is ignored
  // Iteration through the cursor: GetNext after the end gives null, and the
  // call after that starts again at the first light.
  CLightEdObject* GetFirst();
  CLightEdObject* GetNext();
  // The first listed light of `object`, through an index by object.
  CLightEdObject* FindByObject(IEngineObject* object) const;
  void RemoveFlagged();  // every light whose selected byte is set
  CLightEdObject* TakeSun();  // removes and returns the first sun, or null
  // Takes `light` out (deleting it when owning); false when not listed.
  bool Remove(CLightEdObject* light);
  void ForgetHelpers();
  void Clear();
  const std::list<CLightEdObject*>& Lights() const { return m_lights; }
  int GetCount() const { return static_cast<int>(m_lights.size()); }

 private:
  void Drop(CLightEdObject* light) {
    if (!m_view) delete light;
  }

  std::list<CLightEdObject*> m_lights;
  // Lights by object, the first listed kept; made again after a removal. A
  // light's object changes after it is listed only to null.
  mutable std::unordered_map<IEngineObject*, CLightEdObject*> m_byObject;
  mutable bool m_indexStale = false;
  std::list<CLightEdObject*>::iterator m_cursor = m_lights.end();
  bool m_atEnd = false;
  bool m_view;
};

}  // namespace Raylet
