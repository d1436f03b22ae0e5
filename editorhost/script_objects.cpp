// Runner commands for scene objects: an object added as the user adds one,
// and an object dragged to a place as the user drags it.
#include <algorithm>

#include "editorhost/script.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace editorhost {

bool ScriptRunner::RunObjects(const ScriptLine& line, std::string* error) {
  const std::vector<std::string>& w = line.words;
  const size_t n = w.size();
  const char* bad = "bad arguments";
  if (w[0] == "move") {
    // move NAME X Y Z [RX RY RZ]: the position, and the angles in degrees
    // when given; the scale stays.
    float p[6];
    if ((n != 5 && n != 8) || !ToFloats(w, 2, n - 2, p)) return Fail(line, bad, error);
    SceneObject* object = FindObject(w[1]);
    if (!object) return Fail(line, "no object named " + w[1], error);
    Matrix4 placed = *reinterpret_cast<const Matrix4*>(object->transform);
    if (n == 8) {
      Vector3 position, angles, scale;
      placed.Decompose(&position, &angles, &scale);
      placed.Compose({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, scale);
    }
    placed.m[3][0] = p[0];
    placed.m[3][1] = p[1];
    placed.m[3][2] = p[2];
    m_host.UserDrag(object, &placed.m[0][0]);
    return true;
  }

  long kind;
  float p[3];
  if (n < 6 || !ToInt(w[2], &kind) || kind < 0 || !ToFloats(w, 3, 3, p)) return Fail(line, bad, error);
  float box[6] = {p[0] - 0.5f, p[1] - 0.5f, p[2] - 0.5f, p[0] + 0.5f, p[1] + 0.5f, p[2] + 0.5f};
  std::string mesh, name, model;
  std::vector<std::string> entities;
  long flags = 0;
  float direction[3];
  bool directed = false;
  for (size_t i = 6; i < n; ++i) {
    if (w[i] == "box" && ToFloats(w, i + 1, 6, box)) {
      i += 6;
    } else if (w[i] == "mesh" && i + 1 < n) {
      mesh = w[++i];
    } else if (w[i] == "flags" && i + 1 < n && ToInt(w[i + 1], &flags)) {
      ++i;
    } else if (w[i] == "name" && i + 1 < n) {
      name = w[++i];
    } else if (w[i] == "model" && i + 1 < n && !w[i + 1].empty()) {
      model = w[++i];
    } else if (w[i] == "entity" && i + 1 < n && !w[i + 1].empty()) {
      entities.push_back(w[++i]);
    } else if (w[i] == "dir" && ToFloats(w, i + 1, 3, direction)) {
      directed = true;
      i += 3;
    } else {
      return Fail(line, bad, error);
    }
  }
  if (!entities.empty() && model.empty()) return Fail(line, "entity without a model", error);
  Scene& scene = m_host.scene();
  if (name.empty()) name = w[1] + std::to_string(scene.nextId);
  SceneObject* object = scene.AddSceneObject(name, w[1], static_cast<unsigned>(kind));
  for (int i = 0; i < 3; ++i) {
    object->transform[12 + i] = p[i];
    object->box[i] = std::min(box[i], box[3 + i]) - p[i];
    object->box[3 + i] = std::max(box[i], box[3 + i]) - p[i];
  }
  object->meshPath = mesh;
  object->flags = static_cast<unsigned>(flags);
  if (directed) SetDirectionRows(object->transform, direction);
  // The loaded 3DA model: each named entity one mesh node of one bundle,
  // placed as the object.
  object->model.path = model;
  for (const std::string& entity : entities) {
    SLoadedEntity loaded;
    loaded.name = entity;
    loaded.nodeType = 1;
    loaded.bundleCount = 1;
    std::copy(object->transform, object->transform + 16, loaded.world);
    object->model.entities.push_back(loaded);
  }
  std::string why;
  if (!m_host.PlaceModelTriangles(*object, &why)) {
    scene.RemoveObject(object);
    return Fail(line, "model " + model + ": " + why, error);
  }
  if (started) m_host.UserAdd({object});
  return true;
}

}  // namespace editorhost
