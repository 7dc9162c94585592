// Component libraries: shared libraries with one C entry point that hands out their type
// information and class factory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/classinfo.h"
#include "platform/object.h"

namespace platform {

struct ComponentLibrary {
  const TypeLibInfo& typeLib;
  std::span<const ClassInfo* const> classes;
  // A bitmap resource of the library (a control's toolbox picture); empty when there is none.
  std::span<const std::uint8_t> (*resource)(std::int32_t id);
};

// The one entry point every component library exports, and the one symbol it exports.
#define DESKLETS_ENTRY_POINT "DeskletsComponentLibrary"
#define DESKLETS_ENTRY_POINT_VISIBLE __attribute__((visibility("default")))
using EntryPoint = const ComponentLibrary* (*)();

const ClassInfo* FindClass(const ComponentLibrary& lib, std::string_view clsidOrProgId);

// A loaded component library. It stays loaded while this object or any instance it created lives.
class Library : public std::enable_shared_from_this<Library> {
 public:
  // Error 48-like failures are reported as RuntimeError 5 with the loader's message.
  static std::shared_ptr<Library> Load(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const ComponentLibrary& Components() const { return *components_; }

  // Creates an instance by CLSID or ProgID; 429-like failure ("class not registered") is 5.
  std::shared_ptr<Object> CreateObject(std::string_view clsidOrProgId);

 private:
  Library(void* handle, const ComponentLibrary* components) : handle_(handle), components_(components) {}
  void* handle_;
  const ComponentLibrary* components_;
};

// Instance of a class described by static data (for components linked in directly).
std::shared_ptr<Object> CreateObject(const ClassInfo& cls);

}  // namespace platform
