// Bindings to script variables: live reads and writes, copies, and the
// variable's death leaving each binding its last value.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/base/var.h"

namespace {

TEST(VarBindingTest, ReadsAndWritesTheLiveVariable) {
  CVarBinding unbound;
  unbound.SetFloat(2.5f);
  EXPECT_EQ(unbound.GetFloat(), 2.5f);
  EXPECT_EQ(unbound.Var(), nullptr);

  CVar v;
  v.flags = CVAR_PRIVATE;
  v.type = CVAR_INT;
  v.value.i = 64;
  CVarBinding b;
  b.SetInt(3);
  b.Bind(&v);
  EXPECT_EQ(b.GetInt(), 64);
  b.SetInt(16);
  EXPECT_EQ(v.value.i, 16);
  v.value.i = 9;
  EXPECT_EQ(b.GetInt(), 9);

  b.Unbind();  // keeps the value it read last
  EXPECT_EQ(b.Var(), nullptr);
  EXPECT_EQ(b.GetInt(), 9);
  b.SetInt(1);
  EXPECT_EQ(v.value.i, 9);
}

TEST(VarBindingTest, DyingVariableUnbindsEveryBindingAndCopy) {
  auto v = std::make_unique<CVar>();
  v->flags = CVAR_PRIVATE;
  v->type = CVAR_FLOAT;
  v->value.f = 0.75f;
  std::vector<CVarBinding> many(5);
  for (CVarBinding& b : many) b.Bind(v.get());
  CVarBinding copy = many[2];
  CVarBinding assigned;
  assigned = many[4];
  EXPECT_EQ(copy.Var(), v.get());
  many.erase(many.begin() + 1);  // moves some bindings; the list follows
  many.pop_back();
  v->value.f = 0.5f;
  v.reset();
  for (const CVarBinding* b : {&many[0], &many[1], &many[2], &copy, &assigned}) {
    EXPECT_EQ(b->Var(), nullptr);
    EXPECT_EQ(b->GetFloat(), 0.5f);
  }
}

}  // namespace
