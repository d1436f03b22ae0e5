// Recording doubles of the plug-in's links to its later parts.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/engine.h"
#include "platform/host/film.h"
#include "plugins/zozur/plugin/links.h"
#include "plugins/zozur/timeline/track_key.h"
#include "platform/win32/window.h"

namespace testing_zozur {

class FakeScenario : public Zozur::IScenarioLink {
 public:
  std::vector<std::string> calls;
  std::vector<float> shownTimes;
  std::function<void(float)> onShowTime;
  bool enabled = true;
  bool timeline = true;
  bool changeActorPending = false;
  bool attachDialogVisible = false;
  IEngineObject* attachDialogObject = nullptr;
  Zozur::CZozurMainCtrl* mainCtrl = nullptr;

  bool IsEnabled() override { return enabled; }
  Zozur::CZozurMainCtrl* GetMainCtrl() const override { return mainCtrl; }
  void ShowTime(float time) override {
    shownTimes.push_back(time);
    if (onShowTime) onShowTime(time);
  }
  void RefreshFilm() override { calls.push_back("RefreshFilm"); }
  void RefreshViewState() override { calls.push_back("RefreshViewState"); }
  void CheckAnimateButton(bool on) override { calls.push_back(on ? "CheckAnimate(1)" : "CheckAnimate(0)"); }
  bool HasTimeline() override { return timeline; }
  void ResetUndo() override { calls.push_back("ResetUndo"); }
  void ReloadDefaultKeyParams() override { calls.push_back("ReloadDefaultKeyParams"); }
  void SetFilm(bool keep) override { calls.push_back(keep ? "SetFilm(1)" : "SetFilm(0)"); }
  bool IsChangeActorPending() override { return changeActorPending; }
  void ChangeActor() override { calls.push_back("ChangeActor"); }
  void Repaint() override { calls.push_back("Repaint"); }
  bool IsAttachDialogVisible() override { return attachDialogVisible; }
  IEngineObject* AttachDialogObject() override { return attachDialogObject; }
  void SetParentObject(IEngineObject* object) override {
    calls.push_back(std::string("SetParentObject(") + (object ? object->GetName() : "null") + ")");
  }
  void PressToolbarButton(int id, bool pressed) override {
    calls.push_back("PressToolbarButton(" + std::to_string(id) + (pressed ? ",1)" : ",0)"));
  }
  void SetObjectTransformKey(IEngineObject* object, float time, const Matrix4& moved, const Matrix4&) override {
    char text[160];
    std::snprintf(text, sizeof text, "SetObjectTransformKey(%s,%g,%g)", object ? object->GetName() : "null", time,
                  moved.m[3][0]);
    calls.push_back(text);
  }
};

class FakeActors : public Zozur::IActorsLink {
 public:
  std::vector<std::string> calls;
  bool canAttach = true;
  bool canDelete = true;

  void AddSunTrack(IEngineFilm* film) override { calls.push_back("AddSunTrack(" + film->name + ")"); }
  void SetHelpersHidden(IEngineFilm* film, bool hidden) override {
    calls.push_back("SetHelpersHidden(" + film->name + (hidden ? ",1)" : ",0)"));
  }
  void RestoreAllRestTransforms() override { calls.push_back("RestoreAllRestTransforms"); }
  void SnapshotRestTransforms() override { calls.push_back("SnapshotRestTransforms"); }
  void AttachAfterLoad() override { calls.push_back("AttachAfterLoad"); }
  void ObjectsMoved(CPooledList*) override { calls.push_back("ObjectsMoved"); }
  bool CanDeleteObjects(CPooledList*, std::list<DeleteObjectReason>*) override { return canDelete; }
  bool CanAttach(IEngineFilm*, IEngineObject*, IEngineObject*) override { return canAttach; }
  void ConvertToVirtual(CPooledList*) override { calls.push_back("ConvertToVirtual"); }
  void ConvertToNormal(CPooledList*) override { calls.push_back("ConvertToNormal"); }
  void ObjectsAdded(CPooledList*) override { calls.push_back("ObjectsAdded"); }
  void ObjectsDeleted(CPooledList*) override { calls.push_back("ObjectsDeleted"); }
  void ObjectsChanged(CPooledList*) override { calls.push_back("ObjectsChanged"); }
  void HandObjectsTo(void*) override { calls.push_back("HandObjectsTo"); }
  void ClearLightHelpers() override { calls.push_back("ClearLightHelpers"); }
  IEngineObject* LightHelperObject(CFilmTrack*) override { return lightHelper; }
  IEngineObject* lightHelper = nullptr;
  void Reset() override { calls.push_back("Reset"); }
};

class FakeKeyAttributes : public Zozur::IKeyAttributesLink {
 public:
  std::vector<std::string> calls;
  std::string linkText;  // empty: no link item

  bool GetLinkMenuText(IEngineObject*, std::string* text) override {
    *text = linkText;
    return !linkText.empty();
  }
  void LinkObject(IEngineObject* object) override {
    calls.push_back(std::string("LinkObject(") + (object ? object->GetName() : "null") + ")");
  }
  void Reset() override { calls.push_back("Reset"); }
  bool IsVisible() override { return visible; }
  void Hide() override { visible = false; }
  void SetKey(Zozur::CTrackKey* key, bool refreshOnly) override {
    calls.push_back(std::string("SetKey(") + (key ? key->name : "null") + (refreshOnly ? ", refresh)" : ")"));
    if (!refreshOnly) shownKey = key;
  }
  Zozur::CTrackKey* GetShownKey() override { return shownKey; }
  Zozur::CTrackKey* shownKey = nullptr;
  void Show(int command) override {
    calls.push_back("Show(" + std::to_string(command) + ")");
    visible = command != SW_HIDE;
  }
  void SetLocked(bool locked) override { calls.push_back(locked ? "Lock" : "Unlock"); }
  bool visible = false;
};

}  // namespace testing_zozur
