// A condition on a controlling member's value: the owning member is hidden
// while one of its conditions does not hold.
#pragma once

#include "shared/props/member_value.h"
#include "shared/props/owned_object.h"

class CMember;

// Operators of a condition.
enum {
  CONDITION_EQUAL = 0,
  CONDITION_NOT_EQUAL = 1,  // also when the values cannot be compared
  CONDITION_LESS = 2,
  CONDITION_LESS_EQUAL = 3,
  CONDITION_GREATER = 4,
  CONDITION_GREATER_EQUAL = 5,
  CONDITION_BETWEEN = 6,  // strictly between the first and the second value
};

class CCondition : public COwnedObject {
 public:
  // The values take the member's type and are read from memory (the second
  // from `first` unless the operator is 6). Without a member or a first
  // value, or operator 6 without a second, the condition has no member,
  // operator 0 and two int values 0.
  CCondition(CMember* controlling, int op, const void* first, const void* second);

  // 1 true, 0 false, -1 not evaluable (no member, a type that changed, an
  // operator outside 0-6).
  int Evaluate() const;

  CMember* GetControlling() const { return m_controlling; }
  int GetOperator() const { return m_operator; }
  const CMemberValue& GetFirst() const { return m_first; }
  const CMemberValue& GetSecond() const { return m_second; }

 private:
  CMember* m_controlling = nullptr;
  CMemberValue m_first;
  CMemberValue m_second;
  int m_operator = 0;
};
