// A level for benchmarks whose tracers never hit; it counts the traces. The
// traces stay real calls, so that a reference calling them directly pays
// what the code under test pays.
#pragma once

#include "platform/host/engine.h"

class NullTracerLevel : public IEngineLevel {
 public:
  explicit NullTracerLevel(IEngineTerrain* terrain = nullptr) : m_terrain(terrain) {}
  IEngineTerrain* GetTerrain() override { return m_terrain; }
  IEngineObject* FindObjectById(int) override { return nullptr; }
  __attribute__((noinline)) bool TraceSegment(const Vector3&, const Vector3&, LightTraceRecord*) override {
    ++calls;
    return false;
  }
  __attribute__((noinline)) bool TraceSegmentObjects(const Vector3&, const Vector3&, LightTraceRecord*) override {
    ++calls;
    return false;
  }
  void AddToGrid(IEngineObject*) override {}
  void RemoveFromGrid(IEngineObject*) override {}
  bool IsInGrid(IEngineObject*) override { return false; }
  SLevelEnvironment* GetEnvironment() override { return nullptr; }
  const char* GetName() override { return ""; }
  const char* GetFileName() override { return ""; }
  IEngineTreeManager* GetTreeManager() override { return nullptr; }
  IEngineGrassManager* GetGrassManager() override { return nullptr; }
  IEngineFilmTable* GetFilmTable() override { return nullptr; }

  long calls = 0;

 private:
  IEngineTerrain* m_terrain;
};
