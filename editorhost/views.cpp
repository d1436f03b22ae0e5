// View cameras of the test editor: projections and pick rays.
#include <cmath>
#include <cstring>

#include "editorhost/editor_host.h"
#include "platform/host/film.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace editorhost {

namespace {

// Height the top views look down from.
const float kTopHeight = 100000.0f;

// Where a top view's ray through pixel (x, y) starts; it points straight down.
void TopRayOrigin(const ViewCamera& camera, int x, int y, float origin[3]) {
  origin[0] = static_cast<float>(x) * camera.units;
  origin[1] = kTopHeight;
  origin[2] = static_cast<float>(y) * camera.units;
}

}  // namespace

void CameraWorld(const ViewCamera& camera, float world[4][4]) {
  if (!camera.top) {
    std::memcpy(world, camera.world, sizeof camera.world);
    return;
  }
  // Straight down (along -row 2); screen right is +x and screen down is +z.
  const float rows[4][4] = {{1, 0, 0, 0},
                            {0, 0, -1, 0},
                            {0, 1, 0, 0},
                            {camera.width * 0.5f * camera.units, kTopHeight, camera.height * 0.5f * camera.units, 1}};
  std::memcpy(world, rows, sizeof rows);
}

void PickRay(const ViewCamera& camera, int x, int y, float origin[3], float direction[3]) {
  if (camera.top) {
    TopRayOrigin(camera, x, y, origin);
    direction[0] = 0;
    direction[1] = -1;
    direction[2] = 0;
    return;
  }
  const float(*w)[4] = reinterpret_cast<const float(*)[4]>(camera.world);
  const double tanHalf = std::tan(camera.fovDegrees * 3.14159265358979 / 360.0);
  const double w2 = camera.width > 0 ? camera.width * 0.5 : 1.0;
  const double h2 = camera.height > 0 ? camera.height * 0.5 : 1.0;
  const double sx = (x - w2) / h2 * tanHalf;  // square pixels: the aspect is in w2 / h2
  const double sy = (h2 - y) / h2 * tanHalf;
  double d[3], length = 0;
  for (int i = 0; i < 3; ++i) {
    d[i] = -w[2][i] + sx * w[0][i] + sy * w[1][i];  // the camera looks down -row 2
    length += d[i] * d[i];
  }
  length = std::sqrt(length);
  for (int i = 0; i < 3; ++i) {
    origin[i] = w[3][i];
    direction[i] = static_cast<float>(d[i] / length);
  }
}

void ViewCamera::SetState(const FilmCamera& camera) {
  if (host) host->Record("IEngineCamera::SetState", Args({std::to_string(view), camera.name}));
  std::memcpy(world, camera.world.m, sizeof world);
  std::memcpy(position, camera.world.m[3], sizeof position);
  top = false;
  fovDegrees = camera.fovDeg;
  nearPlane = camera.nearPlane;
  farPlane = camera.farPlane;
}

void ViewCamera::SetProjection(float fovRadians, float nearDistance, float farDistance, int reserved) {
  if (host)
    host->Record("IEngineCamera::SetProjection",
                 Args({std::to_string(view), Num(fovRadians), Num(nearDistance), Num(farDistance),
                       std::to_string(reserved)}));
  fovDegrees = static_cast<float>(fovRadians * 180.0 / 3.14159265358979);
  nearPlane = nearDistance;
  farPlane = farDistance;
}

float ViewCamera::GetFieldOfView() { return static_cast<float>(fovDegrees * 3.14159265358979 / 180.0); }

void LookAt(ViewCamera& camera, const float position[3], const float target[3]) {
  const Vector3 from = {position[0], position[1], position[2]};
  // Row 2 points from the target back to the eye.
  const Vector3 back = {position[0] - target[0], position[1] - target[1], position[2] - target[2]};
  // Straight up or down: any horizontal up works.
  const bool vertical = std::fabs(back.x) < 1e-6f && std::fabs(back.z) < 1e-6f;
  const Vector3 up = vertical ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
  Matrix4 world;
  world.LookAlong(&from, &back, &up);
  std::memcpy(camera.world, &world, sizeof camera.world);
  camera.top = false;
}

namespace {

// A perspective view's pick: kept out of Scene::PickTerrain so that the top
// view's pick needs no frame of its own.
[[gnu::noinline]] bool PickAlongRay(const ViewCamera& camera, const Terrain& terrain, int x, int y, Vector3* out) {
  float origin[3], direction[3], hit[3];
  PickRay(camera, x, y, origin, direction);
  if (!terrain.Trace(origin, direction, camera.farPlane, hit)) return false;
  *out = {hit[0], hit[1], hit[2]};
  return true;
}

}  // namespace

bool Scene::PickTerrain(int view, int x, int y, Vector3* out) {
  ViewCamera* camera = Camera(view);
  if (!camera || !m_terrain) return false;
  if (!camera->top) return PickAlongRay(*camera, *m_terrain, x, y, out);
  float origin[3], hit[3];
  TopRayOrigin(*camera, x, y, origin);
  if (!m_terrain->TraceDown(origin, 1, 1e30f, hit)) return false;
  *out = {hit[0], hit[1], hit[2]};
  return true;
}

}  // namespace editorhost
