/*
 * Loads component libraries with dlopen, reads their ComponentLibrary table through the one
 * exported entry point, and creates instances by CLSID or ProgID.
 */
#include "platform/library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/error.h"

namespace platform {

const ClassInfo* FindClass(const ComponentLibrary& lib, std::string_view clsidOrProgId) {
  // Linear scan, case-insensitive through SameName; the first class whose CLSID or ProgID matches
  // wins.
  for (const ClassInfo* cls : lib.classes)
    if (SameName(cls->clsid, clsidOrProgId) || SameName(cls->progId, clsidOrProgId)) return cls;
  return nullptr;
}

std::shared_ptr<Library> Library::Load(const std::string& path) {
  // RTLD_NOW resolves every symbol at load, so unresolved ones fail here; RTLD_LOCAL keeps the
  // library's symbols out of later lookups.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) Raise(kInvalidCall, "Cannot load component library: " + std::string(dlerror()));
  auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, DESKLETS_ENTRY_POINT));
  if (entry == nullptr) {
    // The handle is closed before raising so a rejected library is not left loaded.
    dlclose(handle);
    Raise(kInvalidCall, "Not a component library (no " DESKLETS_ENTRY_POINT "): " + path);
  }
  // Built with new rather than make_shared because the constructor is private.
  return std::shared_ptr<Library>(new Library(handle, entry()));
}

Library::~Library() {
  if (handle_ != nullptr) dlclose(handle_);
}

std::shared_ptr<Object> Library::CreateObject(std::string_view clsidOrProgId) {
  const ClassInfo* cls = FindClass(*components_, clsidOrProgId);
  if (cls == nullptr || cls->create == nullptr)
    Raise(kInvalidCall,
          "Class not registered in " + std::string(components_->typeLib.name) + ": " + std::string(clsidOrProgId));
  // The instance's deleter keeps the library loaded until the instance is gone.
  auto self = shared_from_this();
  return std::shared_ptr<Object>(cls->create(), [self](Object* o) { delete o; });
}

std::shared_ptr<Object> CreateObject(const ClassInfo& cls) {
  if (cls.create == nullptr) Raise(kInvalidCall, "Class is not creatable: " + std::string(cls.name));
  // No library lifetime is tied to this instance; the default delete frees it.
  return std::shared_ptr<Object>(cls.create());
}

}  // namespace platform
