// The editor's registry of class definitions. The editor owns one instance
// and hands it out; the library reaches it through Props_SetClassRegistry.
#pragma once

#include <list>

class CClassDefinition;

class CClassRegistry {
 public:
  CClassRegistry() = default;
  CClassRegistry(const CClassRegistry&) = delete;
  CClassRegistry& operator=(const CClassRegistry&) = delete;
  virtual ~CClassRegistry();  // deletes the registered definitions

  // Takes ownership and keeps registration order; null or an already
  // registered definition is ignored.
  void Register(CClassDefinition* definition);
  const std::list<CClassDefinition*>& GetClasses() const { return m_classes; }

  // The first registered definition whose name equals `name` ignoring case.
  CClassDefinition* FindClass(const char* name) const;
  // A new definition (owned by the caller) with the registered one's name,
  // second text, base names and a copy of every member, each in state 5
  // (value state default, shown as default). Null for an unknown class.
  CClassDefinition* CreateDefinition(const char* name) const;
  // True when the names are equal (exact), or when a base name of the
  // class derives from `baseName`. Unknown classes and cycles give false.
  bool IsDerivedFrom(const char* className, const char* baseName) const;

 private:
  std::list<CClassDefinition*> m_classes;
};

// The registry this plug-in's library code uses for sub-object values; set by
// the plug-in's InitializeMe from IEditorApp::GetClassRegistry. Null by default.
void Props_SetClassRegistry(CClassRegistry* registry);
CClassRegistry* Props_GetClassRegistry();
