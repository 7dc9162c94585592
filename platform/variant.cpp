/*
 * Out-of-line part of Variant. Each factory sets a tag and emplaces the matching storage
 * alternative. Integer and Boolean share the int16 alternative, and Double and Date share the
 * double one. Each accessor therefore checks the tag through Expect before std::get, and a
 * mismatch raises kTypeMismatch with both type names from TypeName. Equality compares the tag and
 * then the storage.
 */
#include "platform/variant.h"

#include "platform/error.h"

namespace platform {

// "Unknown" is reached only by a VarType value that is not one of the enumerators, since every
// enumerator returns inside the switch.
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

// Each factory fills an Empty value in place: building a Storage first and moving it in makes
// GCC 12 warn that the other alternatives may be uninitialized when the sanitizers are on.
Variant Variant::Missing() {
  // Storage stays std::monostate; only the tag separates Missing from Empty.
  Variant out;
  out.type_ = VarType::Missing;
  return out;
}

Variant Variant::Integer(std::int16_t v) {
  Variant out;
  out.type_ = VarType::Integer;
  out.value_.emplace<std::int16_t>(v);
  return out;
}

Variant Variant::Long(std::int32_t v) {
  Variant out;
  out.type_ = VarType::Long;
  out.value_.emplace<std::int32_t>(v);
  return out;
}

Variant Variant::Single(float v) {
  Variant out;
  out.type_ = VarType::Single;
  out.value_.emplace<float>(v);
  return out;
}

Variant Variant::Double(double v) {
  Variant out;
  out.type_ = VarType::Double;
  out.value_.emplace<double>(v);
  return out;
}

Variant Variant::String(BStr v) {
  Variant out;
  out.type_ = VarType::String;
  out.value_.emplace<BStr>(std::move(v));
  return out;
}

Variant Variant::Boolean(bool v) {
  Variant out;
  out.type_ = VarType::Boolean;
  // Stored as -1 or 0 through Bool16, in the same int16 alternative an Integer uses.
  out.value_.emplace<std::int16_t>(Bool16(v));
  return out;
}

Variant Variant::Date(double serial) {
  Variant out;
  out.type_ = VarType::Date;
  out.value_.emplace<double>(serial);
  return out;
}

Variant Variant::Object(std::shared_ptr<Dispatch> v) {
  Variant out;
  out.type_ = VarType::Object;
  out.value_.emplace<std::shared_ptr<Dispatch>>(std::move(v));
  return out;
}

Variant Variant::Bytes(std::vector<std::uint8_t> v) {
  Variant out;
  out.type_ = VarType::Bytes;
  out.value_.emplace<std::vector<std::uint8_t>>(std::move(v));
  return out;
}

namespace {

// Produces, for example, "Type mismatch: the value is Boolean, not Integer".
void Expect(VarType actual, VarType wanted) {
  if (actual != wanted) {
    Raise(kTypeMismatch, std::string("Type mismatch: the value is ") + TypeName(actual) + ", not " + TypeName(wanted));
  }
}

}  // namespace

std::int16_t Variant::AsInteger() const {
  Expect(type_, VarType::Integer);
  // The tag check comes first. std::get alone would accept a Boolean here, since it holds the same
  // int16 alternative.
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

// Only the Integer tag passes, so a Boolean's slot cannot be written through this reference even
// though it has the same type.
std::int16_t& Variant::IntegerRef() {
  Expect(type_, VarType::Integer);
  return std::get<std::int16_t>(value_);
}

// The tag test separates Integer from Boolean and Double from Date. std::variant's == then
// compares alternative and value: a shared_ptr by pointer, so only the same object matches, and a
// vector element by element.
bool operator==(const Variant& a, const Variant& b) { return a.type_ == b.type_ && a.value_ == b.value_; }

}  // namespace platform
