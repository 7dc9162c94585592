// A property bag in memory: what a form file holds for one control.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/memory/log.h"
#include "host/property_bag.h"

namespace host::memory {

class MemoryPropertyBag : public PropertyBag {
 public:
  explicit MemoryPropertyBag(Log* log = nullptr) : log_(log) {}

  platform::Variant ReadProperty(std::string_view name, const platform::Variant& defaultValue) override;
  void WriteProperty(std::string_view name, const platform::Variant& value,
                     const platform::Variant& defaultValue) override;

  // Stored entries (a value equal to its default is not stored).
  const std::map<std::string, platform::Variant, std::less<>>& entries() const { return entries_; }
  bool Has(std::string_view name) const { return entries_.find(name) != entries_.end(); }
  void Put(std::string name, platform::Variant value) { entries_[std::move(name)] = std::move(value); }

  // Injected failures of reads and writes of one key.
  void FailRead(std::string name, std::int32_t number) { readFailures_[std::move(name)] = number; }
  void FailWrite(std::string name, std::int32_t number) { writeFailures_[std::move(name)] = number; }

 private:
  Log* log_;
  std::map<std::string, platform::Variant, std::less<>> entries_;
  std::map<std::string, std::int32_t, std::less<>> readFailures_;
  std::map<std::string, std::int32_t, std::less<>> writeFailures_;
};

}  // namespace host::memory
