// Scope guards of a generation run: what a run changes in the scene comes
// back on every exit (finished, cancelled or thrown).
#pragma once

#include <vector>

#include "plugins/raylet/plugin.h"
#include "shared/plugin/pooled_list.h"

namespace Raylet {

// The editor's updates off for the scope.
class UpdatesOffGuard {
 public:
  explicit UpdatesOffGuard(IEngineCore* core) : m_core(core) {
    if (!m_core) return;
    m_saved = m_core->GetUpdatesEnabled();
    m_core->SetUpdatesEnabled(false);
  }
  ~UpdatesOffGuard() {
    if (m_core) m_core->SetUpdatesEnabled(m_saved);
  }
  UpdatesOffGuard(const UpdatesOffGuard&) = delete;
  UpdatesOffGuard& operator=(const UpdatesOffGuard&) = delete;

 private:
  IEngineCore* m_core;
  bool m_saved = true;
};

// The helper objects out of the level's grid for the scope.
class HelpersOutGuard {
 public:
  explicit HelpersOutGuard(IPluginImpl& plugin) : m_plugin(plugin) { m_plugin.SwapHelperObjects(false, &m_helpers); }
  ~HelpersOutGuard() { m_plugin.SwapHelperObjects(true, &m_helpers); }
  HelpersOutGuard(const HelpersOutGuard&) = delete;
  HelpersOutGuard& operator=(const HelpersOutGuard&) = delete;

 private:
  IPluginImpl& m_plugin;
  CPooledList m_helpers;
};

// The temporary sun, when asked for, for the scope.
class TemporarySunGuard {
 public:
  TemporarySunGuard(IPluginImpl& plugin, bool wanted) : m_plugin(plugin), m_wanted(wanted) {
    if (m_wanted) m_plugin.CreateTemporarySun();
  }
  ~TemporarySunGuard() {
    if (m_wanted) m_plugin.DeleteTemporarySun();
  }
  TemporarySunGuard(const TemporarySunGuard&) = delete;
  TemporarySunGuard& operator=(const TemporarySunGuard&) = delete;

 private:
  IPluginImpl& m_plugin;
  bool m_wanted;
};

// Object flag bits changed through Set go back to what they were, last
// change first.
class ObjectFlagsGuard {
 public:
  ObjectFlagsGuard() = default;
  ~ObjectFlagsGuard() {
    for (auto it = m_changed.rbegin(); it != m_changed.rend(); ++it) it->object->SetFlags(it->mask, it->wasOn);
  }
  ObjectFlagsGuard(const ObjectFlagsGuard&) = delete;
  ObjectFlagsGuard& operator=(const ObjectFlagsGuard&) = delete;

  // Sets or clears the bit `mask` on the object; a change is remembered.
  void Set(IEngineObject* object, unsigned mask, bool on) {
    if (!object) return;
    const bool wasOn = (object->GetFlags() & mask) == mask;
    if (wasOn == on) return;
    m_changed.push_back({object, mask, wasOn});
    object->SetFlags(mask, on);
  }

 private:
  struct Change {
    IEngineObject* object;
    unsigned mask;
    bool wasOn;
  };
  std::vector<Change> m_changed;
};

}  // namespace Raylet
