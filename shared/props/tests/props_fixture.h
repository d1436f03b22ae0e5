// Shared helpers of the property tests: a registry with a few classes.
#pragma once

#include <memory>

#include "shared/props/class_definition.h"
#include "shared/props/class_registry.h"
#include "shared/props/member.h"

// Installs a registry holding "Light" (members "Radius" float 2.5 and
// "Name" string "lamp", second list "Color" int 3) and "Base", and removes
// it again at the end of the test.
class RegistryScope {
 public:
  RegistryScope() {
    auto* base = new CClassDefinition;
    base->SetName("Base");
    registry_.Register(base);

    auto* light = new CClassDefinition;
    light->SetName("Light");
    light->SetSecondText("light.tpl");
    light->AddBaseClass("Base");
    float radius = 2.5f;
    CMember r("Radius", MEMBER_FLOAT, &radius, "Shape", 0);
    light->AddMember(r);
    const char* name = "lamp";
    CMember n("Name", MEMBER_STRING, &name, "Shape", 0);
    light->AddMember(n);
    int color = 3;
    CMember c("Color", MEMBER_INT, &color, "Look", 0);
    light->AddSecondMember(c);
    registry_.Register(light);
    Props_SetClassRegistry(&registry_);
  }
  ~RegistryScope() { Props_SetClassRegistry(nullptr); }

  CClassRegistry& registry() { return registry_; }

 private:
  CClassRegistry registry_;
};
