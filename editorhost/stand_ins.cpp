// Stand-ins for the plug-ins outside the tool set: "Control" creates editor
// objects, "Environment" names the height-map file, and "Raylet" answers the
// lighting-parameter request while the real plug-in is not loaded.
#include <strings.h>

#include <cstring>

#include "editorhost/editor_host.h"
#include "shared/math/matrix4.h"
#include "shared/math/vector3.h"

namespace editorhost {

namespace {

bool Named(const char* name, const char* expected) { return name && strcasecmp(name, expected) == 0; }

enum {
  CONTROL_CREATE_OBJECT = 2,
  ENVIRONMENT_HEIGHT_MAP_NAME = 16,
  RAYLET_LIGHT_PARAMS = 15,
};

}  // namespace

bool EditorHost::AnswerStandIn(const char* name, int code, void* in, void* out, int* result) {
  *result = 0;
  if (Named(name, "Control") && controlLoaded) {
    if (code != CONTROL_CREATE_OBJECT) {
      Record("Control::OnRequest", std::to_string(code));
      if (controlReaction) Call(nullptr, "Control reaction", [&] { controlReaction(code, in, out); });
      *result = 1;
      return true;
    }
    if (!in || !out) {
      Fail("Control request 2: null in- or out-record");
      return true;
    }
    auto** created = static_cast<IEngineObject**>(out);
    *created = nullptr;
    if (failControlCreates > 0) {
      --failControlCreates;
      return true;
    }
    *created = CreateObjectForControl(*static_cast<const CreateObjectRequest*>(in));
    *result = 1;
    return true;
  }
  if (Named(name, "Environment") && environmentName) {
    if (code == ENVIRONMENT_HEIGHT_MAP_NAME && in && out) {
      *static_cast<std::string*>(out) = *environmentName;
      *result = 1;
    } else {
      Record("Environment::OnRequest", std::to_string(code));
    }
    return true;
  }
  if (Named(name, "Raylet") && rayletStandIn) {
    if (code != RAYLET_LIGHT_PARAMS || !in || !out) return false;  // nobody answers
    SObjectLightParams params;
    params.castShadows = rayletCastShadows ? 1 : 0;
    params.useLightmaps = 1;
    params.ambient[0] = params.ambient[1] = params.ambient[2] = 0.0f;
    params.texels = 1.0f;
    params.samples = 1;
    std::memcpy(out, &params, sizeof params);
    *result = 1;
    return true;
  }
  return false;
}

IEngineObject* EditorHost::CreateObjectForControl(const CreateObjectRequest& request) {
  // Helpers are no models: they get the plain object kind.
  unsigned kind = KindOfClass(request.className, KIND_MODEL);
  if (m_classes.IsDerivedFrom(request.className.c_str(), "HelperEditorObject")) kind = KIND_OBJECT;
  const std::string name = request.className + std::to_string(++m_controlCount);
  SceneObject* object = m_scene.AddSceneObject(name, request.className, kind);
  object->meshPath = request.templatePath;
  Matrix4 world;
  world.Compose({request.position[0], request.position[1], request.position[2]},
                {request.rotation[0], request.rotation[1], request.rotation[2]},
                {request.scale[0], request.scale[1], request.scale[2]});
  std::memcpy(object->transform, &world, sizeof object->transform);
  // A tree in edit becomes the selection, as the editor's own selection
  // would; it is saved as a tree, never as an object of its own.
  if (request.className == "EditTreeEditorObject") {
    object->hostRecord = false;
    SelectExactly({object});
    RaiseEvent(PLUGIN_EVENT_SELECTION_CHANGED, nullptr);
  }
  RaiseObjectEvent(PLUGIN_EVENT_OBJECTS_ADDED, {object});
  return object;
}

}  // namespace editorhost
