/*
 * Checks Variant's contract. A default value is Empty; each factory keeps its tag and value; each
 * accessor raises kTypeMismatch for every other tag; the message names both types; IntegerRef
 * writes through only for Integer; and equality needs the same tag and the same value. NoMembers
 * is a Dispatch whose members do nothing, so Object values have something to point to.
 */
#include "platform/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch.h"
#include "platform/error.h"
#include "platform/tests/error_of.h"

namespace platform {
namespace {

// Stub Dispatch. Get and Call return Empty and Let ignores its value; only its identity matters in
// these tests.
class NoMembers : public Dispatch {
 public:
  Variant Get(std::string_view) override { return {}; }
  void Let(std::string_view, const Variant&) override {}
  Variant Call(std::string_view, std::span<const Variant>) override { return {}; }
};

TEST(Variant, DefaultIsEmpty) {
  Variant v;
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_FALSE(v.IsMissing());
  EXPECT_EQ(v.type(), VarType::Empty);
  EXPECT_TRUE(Variant::Missing().IsMissing());
}

TEST(Variant, FactoriesKeepTypeAndValue) {
  auto object = std::make_shared<NoMembers>();
  EXPECT_EQ(Variant::Integer(-32768).AsInteger(), -32768);
  EXPECT_EQ(Variant::Long(2147483647).AsLong(), 2147483647);
  EXPECT_EQ(Variant::Single(10.5f).AsSingle(), 10.5f);
  EXPECT_EQ(Variant::Double(-0.125).AsDouble(), -0.125);
  EXPECT_EQ(Variant::String(u"宋体").AsString(), u"宋体");
  // A Boolean reads back as the 16-bit -1 or 0, not as a C++ bool.
  EXPECT_EQ(Variant::Boolean(true).AsBoolean(), -1);
  EXPECT_EQ(Variant::Boolean(false).AsBoolean(), 0);
  EXPECT_EQ(Variant::Date(41158.5).AsDate(), 41158.5);
  EXPECT_EQ(Variant::Object(object).AsObject(), object);
  EXPECT_EQ(Variant::Bytes({1, 2, 255}).AsBytes(), (std::vector<std::uint8_t>{1, 2, 255}));
}

// Integer and Boolean share a 16-bit slot, Double and Date a double: only the tag tells them apart.
TEST(Variant, AccessorOfAnotherTypeIsTypeMismatch) {
  // One value of every tag, including Empty and Missing, which no accessor accepts.
  const std::vector<Variant> values = {
      Variant(),
      Variant::Missing(),
      Variant::Integer(1),
      Variant::Long(1),
      Variant::Single(1),
      Variant::Double(1),
      Variant::String(u"1"),
      Variant::Boolean(true),
      Variant::Date(1),
      Variant::Object(std::make_shared<NoMembers>()),
      Variant::Bytes({1}),
  };
  // Nine accessors, one per tag that holds a value. Crossed with the eleven values, that makes 99
  // checks.
  const std::vector<std::pair<VarType, std::function<void(const Variant&)>>> accessors = {
      {VarType::Integer, [](const Variant& v) { v.AsInteger(); }},
      {VarType::Long, [](const Variant& v) { v.AsLong(); }},
      {VarType::Single, [](const Variant& v) { v.AsSingle(); }},
      {VarType::Double, [](const Variant& v) { v.AsDouble(); }},
      {VarType::String, [](const Variant& v) { v.AsString(); }},
      {VarType::Boolean, [](const Variant& v) { v.AsBoolean(); }},
      {VarType::Date, [](const Variant& v) { v.AsDate(); }},
      {VarType::Object, [](const Variant& v) { v.AsObject(); }},
      {VarType::Bytes, [](const Variant& v) { v.AsBytes(); }},
  };
  for (const Variant& v : values) {
    for (const auto& [type, access] : accessors) {
      SCOPED_TRACE(std::string(TypeName(v.type())) + " read as " + TypeName(type));
      // Exactly one accessor matches each valued tag and must not raise. All nine raise
      // kTypeMismatch for Empty and Missing, and for Boolean and Date even though they share
      // storage with Integer and Double.
      EXPECT_EQ(ErrorOf([&] { access(v); }), v.type() == type ? 0 : kTypeMismatch);
    }
  }
}

// Boolean read as Integer: the message must name the actual type and the wanted one.
TEST(Variant, WrongAccessorNamesBothTypes) {
  try {
    Variant::Boolean(true).AsInteger();
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_NE(e.description().find("Boolean"), std::string::npos) << e.description();
    EXPECT_NE(e.description().find("Integer"), std::string::npos) << e.description();
  }
}

// IntegerRef gives a reference into the stored slot, so assigning through it changes the value. On
// a Boolean it raises before returning any reference, and the stored -1 stays.
TEST(Variant, IntegerRefWritesThrough) {
  Variant key = Variant::Integer(65);
  key.IntegerRef() = 0;
  EXPECT_EQ(key.AsInteger(), 0);
  Variant flag = Variant::Boolean(true);
  EXPECT_EQ(ErrorOf([&] { flag.IntegerRef() = 0; }), kTypeMismatch);
  EXPECT_EQ(flag.AsBoolean(), kTrue);
}

TEST(Variant, EqualityNeedsSameTypeAndValue) {
  auto first = std::make_shared<NoMembers>();
  auto second = std::make_shared<NoMembers>();
  struct Case {
    const char* name;
    Variant a, b;
    bool equal;
  };
  // "boolean vs integer -1" and "double vs date" hold equal stored values, so only the tag makes
  // them unequal. Objects compare by identity, not by content.
  const Case cases[] = {
      {"empty", Variant(), Variant(), true},
      {"empty vs missing", Variant(), Variant::Missing(), false},
      {"same integer", Variant::Integer(7), Variant::Integer(7), true},
      {"integer vs long", Variant::Integer(7), Variant::Long(7), false},
      {"boolean vs integer -1", Variant::Boolean(true), Variant::Integer(-1), false},
      {"double vs date", Variant::Double(2), Variant::Date(2), false},
      {"single vs double", Variant::Single(0.5f), Variant::Double(0.5), false},
      {"different doubles", Variant::Double(0.1), Variant::Double(0.2), false},
      {"same text", Variant::String(u"无效的值"), Variant::String(u"无效的值"), true},
      {"different text", Variant::String(u"a"), Variant::String(u"A"), false},
      {"same object", Variant::Object(first), Variant::Object(first), true},
      {"different objects", Variant::Object(first), Variant::Object(second), false},
      {"same bytes", Variant::Bytes({1, 2}), Variant::Bytes({1, 2}), true},
      {"different bytes", Variant::Bytes({1, 2}), Variant::Bytes({1}), false},
  };
  // Both operand orders are checked to confirm the comparison is symmetric.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

}  // namespace
}  // namespace platform
