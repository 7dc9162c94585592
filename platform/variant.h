// Tagged values: the value type that crosses the control host contract.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

using BStr = std::u16string;  // UTF-16 text
class Dispatch;

// 16-bit booleans: true is -1, false is 0.
inline constexpr std::int16_t kTrue = -1;
inline constexpr std::int16_t kFalse = 0;
constexpr std::int16_t Bool16(bool b) { return b ? kTrue : kFalse; }

enum class VarType : std::uint8_t {
  Empty,    // no value yet
  Missing,  // an omitted optional argument
  Integer,  // 16-bit signed
  Long,     // 32-bit signed
  Single,
  Double,
  String,
  Boolean,  // 16-bit, -1 or 0
  Date,     // days since 1899-12-30, fraction is the time of day
  Object,   // a late-bound object
  Bytes,    // a byte array
};

const char* TypeName(VarType type);

class Variant {
 public:
  Variant() = default;  // Empty

  static Variant Missing();
  static Variant Integer(std::int16_t v);
  static Variant Long(std::int32_t v);
  static Variant Single(float v);
  static Variant Double(double v);
  static Variant String(BStr v);
  static Variant Boolean(bool v);
  static Variant Date(double serial);
  static Variant Object(std::shared_ptr<Dispatch> v);
  static Variant Bytes(std::vector<std::uint8_t> v);

  VarType type() const noexcept { return type_; }
  bool IsEmpty() const noexcept { return type_ == VarType::Empty; }
  bool IsMissing() const noexcept { return type_ == VarType::Missing; }

  // Raw access to the held value; error 13 when the value is of another type.
  // Use the conversions of convert.h to turn a value into another type.
  std::int16_t AsInteger() const;
  std::int32_t AsLong() const;
  float AsSingle() const;
  double AsDouble() const;
  const BStr& AsString() const;
  std::int16_t AsBoolean() const;  // -1 or 0
  double AsDate() const;
  const std::shared_ptr<Dispatch>& AsObject() const;
  const std::vector<std::uint8_t>& AsBytes() const;

  // Writable 16-bit slot of an Integer value, for arguments passed by reference.
  std::int16_t& IntegerRef();

  // Same type and same value (objects: same object).
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  using Storage = std::variant<std::monostate, std::int16_t, std::int32_t, float, double, BStr,
                               std::shared_ptr<Dispatch>, std::vector<std::uint8_t>>;
  Variant(VarType type, Storage value) : type_(type), value_(std::move(value)) {}

  VarType type_ = VarType::Empty;
  Storage value_;
};

}  // namespace platform
