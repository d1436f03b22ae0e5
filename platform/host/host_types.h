// Types that the editor host and the plug-ins pass through the host
// interfaces. Classes of the shared library and of the plug-ins are only
// named here; their own headers define them.
#pragma once

#include <list>
#include <string>
#include <vector>

class IPlugin;
class IEditorAction;
class CClassRegistry;
class CPooledList;  // the editor's pooled list of object values
class CWnd;
class CToolBar;
struct CRuntimeClass;
struct Vector3;
struct Matrix4;
struct ShortcutDesc;
namespace fs {
class file;
}

class IEditorApp;
class IEditorModeManager;
class IEditorMode;
class IEngineCore;
class IEngineScene;
class IEngineLevel;
class IEngineTerrain;
class IEngineCameraManager;
class IEngineCamera;
class IEngineObject;
class IEngineObjectInfo;
class IImageManager;
class ITerrainOverlay;
class ITerrain2DFunction;
class IEngineTreeManager;
class IEngineGrassManager;
class IEngineFilmTable;
class CPoint;
struct RECT;

// A host timer's callback, run on the user-interface thread.
typedef void (*EditorTimerCallback)(void* user);

// In- and out-record of IEditorApp::RayCast: the object the ray passes
// through, and the object hit (null for the terrain or nothing).
struct RayHit {
  IEngineObject* ignore = nullptr;
  IEngineObject* object = nullptr;
};

// Out-record of IEditorApp::RayIntersects: what blocked the segment.
struct RayQuery {
  IEngineObject* object = nullptr;  // null for the terrain or a tree
  float position[3] = {0, 0, 0};
};

// In-record of request 2 to the plug-in "Control": create an editor object.
// The out-argument of the request receives the new IEngineObject*, already
// announced by event 3.
struct CreateObjectRequest {
  float position[3];
  float rotation[3];  // Euler angles in degrees
  float scale[3];
  std::string className;
  std::string templatePath;
  std::string extra;  // left empty by the lightmap plug-in
};

// One object template of the editor: fixed text fields of 256 characters.
struct SObjectTemplate {
  char name[256];
  char className[256];
  char path[256];
};

// A debug-line channel offered to the editor's views.
struct DebugChannelDesc {
  const char* name;
  int enabled;
};

// One keyboard shortcut a plug-in offers to the editor.
struct ShortcutDesc {
  int ownerType;     // the plug-in's type number
  int reserved;      // 0
  std::string text;  // shown by the editor
  int key;           // virtual key code, 0 when the editor assigns none
  int flags;         // modifier flags
};

// Why a plug-in refuses to let an object be deleted.
struct DeleteObjectReason {
  std::string message;
  IEngineObject* object;
  int reserved;  // 0
};

// The level's environment record (the sun of the terrain lighting).
struct SLevelEnvironment {
  float sunDirection[3];
  float sunColour[3];
};

// The model an object shows, as the engine loaded it: the 3DA file and the
// entities of its nodes with their world matrices.
struct SLoadedEntity {
  std::string name;
  int nodeType = 0;
  int bundleCount = 0;
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
struct SLoadedModel {
  std::string path;
  std::vector<SLoadedEntity> entities;
};

// The editor's class defaults of an object; `flags` tells which fields count.
struct SObjectClassDefaults {
  unsigned flags;
  int useLightmaps;
  float spareFactor;
  int castShadows;
  float texels;
  int samples;
  float ambient[3];
};

// Out-record of request 15 to the lightmap plug-in: an object's lighting
// parameters, seven 32-bit words.
struct SObjectLightParams {
  int castShadows;  // 0 or 1
  int useLightmaps;
  float ambient[3];
  float texels;
  int samples;
};

// Parameter of event 16: objects added, and whether only those whose editor
// information asks for defaults get them.
struct SObjectsAddedEvent {
  CPooledList* objects;
  unsigned char onlyWantingDefaults;
};

// Event 20: plug-ins append the objects they keep apart.
struct SObjectCollectionEvent {
  CPooledList* objects;
};
