/*
 * Implements conditions that compare a controlling member's value with one or two stored values,
 * plus the CMember methods that keep at most one condition per controlling member among its owned
 * objects. UpdateHidden evaluates every condition and sets or clears the member's hidden bit from
 * the results.
 */
#include "shared/props/condition.h"

#include "shared/props/member.h"

CCondition::CCondition(CMember* controlling, int op, const void* first, const void* second) {
  // An invalid call returns early and leaves the default member values in place.
  if (!controlling || !first || (op == CONDITION_BETWEEN && !second)) return;
  m_controlling = controlling;
  m_operator = op;
  const int type = controlling->GetType();
  m_first.SetType(type);
  m_first.SetFromData(first);
  m_second.SetType(type);
  // Outside BETWEEN the second value is a copy of the first.
  m_second.SetFromData(op == CONDITION_BETWEEN ? second : first);
}

int CCondition::Evaluate() const {
  if (!m_controlling || m_operator < 0 || m_operator > CONDITION_BETWEEN) return -1;
  const CMemberValue& value = m_controlling->GetValue();
  // The controlling member's type may have changed since the condition was made, and the values
  // are then not compared.
  if (value.GetType() != m_first.GetType()) return -1;
  if (m_operator == CONDITION_BETWEEN && m_second.GetType() != value.GetType()) return -1;
  // Only -1, 0 and 1 count as ordered. Any other result from Compare makes only NOT_EQUAL true.
  const int c = value.Compare(m_first);
  switch (m_operator) {
    case CONDITION_EQUAL:
      return c == 0;
    case CONDITION_NOT_EQUAL:
      return c != 0;
    case CONDITION_LESS:
      return c == -1;
    case CONDITION_LESS_EQUAL:
      return c == -1 || c == 0;
    case CONDITION_GREATER:
      return c == 1;
    case CONDITION_GREATER_EQUAL:
      return c == 0 || c == 1;
    default:
      // Strictly between: with a first value of 2 and a second of 5, the value 3 gives 1 and the
      // value 5 gives 0.
      return c == 1 && value.Compare(m_second) == -1;
  }
}

CCondition* CMember::AddCondition(CMember* controlling, int op, const void* value, const void* second) {
  // Validating first means a bad call leaves the existing condition in place.
  if (!controlling || !value || (op == CONDITION_BETWEEN && !second)) return nullptr;
  RemoveConditionOn(controlling);
  auto* condition = new CCondition(controlling, op, value, second);
  AddOwnedObject(condition);
  return condition;
}

void CMember::RemoveConditionOn(const CMember* controlling) {
  if (!controlling) return;
  // Returns right after erase, because the iterator is invalid from then on and only one condition
  // per member exists.
  for (auto it = m_ownedObjects.begin(); it != m_ownedObjects.end(); ++it) {
    auto* condition = dynamic_cast<CCondition*>(*it);
    if (condition && condition->GetControlling() == controlling) {
      m_ownedObjects.erase(it);
      delete condition;
      return;
    }
  }
}

void CMember::UpdateHidden() {
  bool hidden = false;
  for (COwnedObject* object : m_ownedObjects)
    if (auto* condition = dynamic_cast<CCondition*>(object); condition && condition->Evaluate() != 1) hidden = true;
  m_state = hidden ? (m_state | MEMBER_HIDDEN) : (m_state & ~MEMBER_HIDDEN);
}
