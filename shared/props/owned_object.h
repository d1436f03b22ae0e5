// Base of the objects that a member or a class definition owns and deletes
// with itself (for example the film plug-in's member conditions).
#pragma once

class COwnedObject {
 public:
  COwnedObject() = default;
  COwnedObject(const COwnedObject&) = delete;
  COwnedObject& operator=(const COwnedObject&) = delete;
  virtual ~COwnedObject() = default;
};
