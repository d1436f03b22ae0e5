// CObject and run-time class information with dynamic creation.
#pragma once

class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  CObject* (*m_pfnCreateObject)();  // null when the class cannot be made dynamically
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class (owned by the caller), or null.
  CObject* CreateObject() const;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  bool IsKindOf(const CRuntimeClass* runtimeClass) const;
  static const CRuntimeClass classCObject;

 protected:
  CObject() = default;
};

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

#define DECLARE_DYNAMIC(theClass)             \
 public:                                      \
  static const CRuntimeClass class##theClass; \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(theClass) \
  DECLARE_DYNAMIC(theClass)         \
  static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(theClass, baseClass, create)                                               \
  const CRuntimeClass theClass::class##theClass = {#theClass, static_cast<int>(sizeof(theClass)), create, \
                                                   RUNTIME_CLASS(baseClass)};                             \
  const CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

#define IMPLEMENT_DYNAMIC(theClass, baseClass) IMPLEMENT_RUNTIMECLASS(theClass, baseClass, nullptr)

#define IMPLEMENT_DYNCREATE(theClass, baseClass)             \
  CObject* theClass::CreateObject() { return new theClass; } \
  IMPLEMENT_RUNTIMECLASS(theClass, baseClass, &theClass::CreateObject)
