/*
 * Keeps an ordered list of editor light pointers, plus a map from engine object to light that
 * FindByObject uses. Lights it drops are deleted unless the container was built as a view. Add
 * updates the map only while the map is current. Every removal marks the map stale and moves the
 * shared GetFirst/GetNext cursor to the end, and FindByObject rebuilds the map on its next call. A
 * removal during a walk therefore makes the next GetNext report the end.
 */
#include "plugins/raylet/light_container.h"

#include <algorithm>

namespace Raylet {

void CLightContainer::Add(CLightEdObject* light) {
  if (!light) return;
  m_lights.push_back(light);
  // A stale map is left alone because the rebuild will pick this light up. emplace never
  // overwrites a key, so the first listed light of an object stays mapped.
  if (!m_indexStale && light->object) m_byObject.emplace(light->object, light);
}

CLightEdObject* CLightContainer::GetFirst() {
  m_cursor = m_lights.begin();
  m_atEnd = false;
  return GetNext();
}

CLightEdObject* CLightContainer::GetNext() {
  // The call after a null restarts the walk. On an empty list, calls alternate between restarting
  // and null, and every one returns null.
  if (m_atEnd) return GetFirst();
  if (m_cursor == m_lights.end()) {
    m_atEnd = true;
    return nullptr;
  }
  return *m_cursor++;
}

CLightEdObject* CLightContainer::FindByObject(IEngineObject* object) const {
  if (!object) return nullptr;
  if (m_indexStale) {
    // The map is rebuilt in list order, so again the first listed light of each object wins.
    m_byObject.clear();
    for (CLightEdObject* light : m_lights)
      if (light->object) m_byObject.emplace(light->object, light);
    m_indexStale = false;
  }
  const auto found = m_byObject.find(object);
  if (found == m_byObject.end()) return nullptr;
  // The mapped light may have let go of its object since the map was built. Example: lights A and
  // B both hold O, and A's object is then set to null; the map still names A, so the scan returns
  // B.
  if (found->second->object == object) return found->second;
  // That light has let its object go: a later one may hold it.
  for (CLightEdObject* light : m_lights)
    if (light->object == object) return light;
  return nullptr;
}

void CLightContainer::RemoveFlagged() {
  m_cursor = m_lights.end();
  m_indexStale = true;
  for (auto it = m_lights.begin(); it != m_lights.end();) {
    if ((*it)->selected) {
      // Drop runs before erase, while *it is still valid. Erasing through the returned iterator
      // keeps the walk going.
      Drop(*it);
      it = m_lights.erase(it);
    } else {
      ++it;
    }
  }
}

CLightEdObject* CLightContainer::TakeSun() {
  auto found = std::find_if(m_lights.begin(), m_lights.end(),
                            [](const CLightEdObject* light) { return light->type == LIGHT_SUN; });
  if (found == m_lights.end()) return nullptr;
  // The sun is not dropped, so the caller receives it and must delete it or list it again.
  CLightEdObject* sun = *found;
  m_cursor = m_lights.end();
  m_indexStale = true;
  m_lights.erase(found);
  return sun;
}

bool CLightContainer::Remove(CLightEdObject* light) {
  auto found = std::find(m_lights.begin(), m_lights.end(), light);
  if (!light || found == m_lights.end()) return false;
  m_cursor = m_lights.end();
  m_indexStale = true;
  m_lights.erase(found);
  Drop(light);
  return true;
}

void CLightContainer::ForgetHelpers() {
  for (CLightEdObject* light : m_lights) light->ForgetHelpers();
}

void CLightContainer::Clear() {
  // The list and the map are empty and current before any light is deleted.
  std::list<CLightEdObject*> lights;
  lights.swap(m_lights);
  m_cursor = m_lights.end();
  m_byObject.clear();
  m_indexStale = false;
  for (CLightEdObject* light : lights) Drop(light);
}

}  // namespace Raylet
