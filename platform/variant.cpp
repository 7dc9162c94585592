#include "platform/variant.h"

#include "platform/error.h"

namespace platform {

const char* TypeName(VarType type) {
  switch (type) {
    case VarType::Empty: return "Empty";
    case VarType::Missing: return "Missing";
    case VarType::Integer: return "Integer";
    case VarType::Long: return "Long";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::String: return "String";
    case VarType::Boolean: return "Boolean";
    case VarType::Date: return "Date";
    case VarType::Object: return "Object";
    case VarType::Bytes: return "Bytes";
  }
  return "Unknown";
}

Variant Variant::Missing() { return Variant(VarType::Missing, std::monostate{}); }
Variant Variant::Integer(std::int16_t v) { return Variant(VarType::Integer, v); }
Variant Variant::Long(std::int32_t v) { return Variant(VarType::Long, v); }
Variant Variant::Single(float v) { return Variant(VarType::Single, v); }
Variant Variant::Double(double v) { return Variant(VarType::Double, v); }
Variant Variant::String(BStr v) { return Variant(VarType::String, std::move(v)); }
Variant Variant::Boolean(bool v) { return Variant(VarType::Boolean, Bool16(v)); }
Variant Variant::Date(double serial) { return Variant(VarType::Date, serial); }
Variant Variant::Object(std::shared_ptr<Dispatch> v) {
  return Variant(VarType::Object, std::move(v));
}
Variant Variant::Bytes(std::vector<std::uint8_t> v) {
  return Variant(VarType::Bytes, std::move(v));
}

namespace {

void Expect(VarType actual, VarType wanted) {
  if (actual != wanted) {
    Raise(kTypeMismatch, std::string("Type mismatch: the value is ") + TypeName(actual) +
                             ", not " + TypeName(wanted));
  }
}

}  // namespace

std::int16_t Variant::AsInteger() const {
  Expect(type_, VarType::Integer);
  return std::get<std::int16_t>(value_);
}

std::int32_t Variant::AsLong() const {
  Expect(type_, VarType::Long);
  return std::get<std::int32_t>(value_);
}

float Variant::AsSingle() const {
  Expect(type_, VarType::Single);
  return std::get<float>(value_);
}

double Variant::AsDouble() const {
  Expect(type_, VarType::Double);
  return std::get<double>(value_);
}

const BStr& Variant::AsString() const {
  Expect(type_, VarType::String);
  return std::get<BStr>(value_);
}

std::int16_t Variant::AsBoolean() const {
  Expect(type_, VarType::Boolean);
  return std::get<std::int16_t>(value_);
}

double Variant::AsDate() const {
  Expect(type_, VarType::Date);
  return std::get<double>(value_);
}

const std::shared_ptr<Dispatch>& Variant::AsObject() const {
  Expect(type_, VarType::Object);
  return std::get<std::shared_ptr<Dispatch>>(value_);
}

const std::vector<std::uint8_t>& Variant::AsBytes() const {
  Expect(type_, VarType::Bytes);
  return std::get<std::vector<std::uint8_t>>(value_);
}

std::int16_t& Variant::IntegerRef() {
  Expect(type_, VarType::Integer);
  return std::get<std::int16_t>(value_);
}

bool operator==(const Variant& a, const Variant& b) {
  return a.type_ == b.type_ && a.value_ == b.value_;
}

}  // namespace platform
