// The constituent kinds the reference host can create, and the object classes it knows.
#include <functional>
#include <map>

#include "host/memory/constituents.h"
#include "host/memory/date_picker.h"
#include "platform/error.h"

namespace host::memory {

namespace {
using ObjectFactory = std::function<std::unique_ptr<MemoryObject>(ControlInstance&, const ConstituentDesign&)>;

template <class T>
ObjectFactory Make() {
  return [](ControlInstance& owner, const ConstituentDesign& d) { return std::make_unique<T>(owner, d); };
}

// Object classes by ProgID. The image control shows the PNG of its saved state; the reference
// host keeps the bytes and leaves decoding to hosts that draw.
const std::map<std::string, ObjectFactory, std::less<>>& ObjectClasses() {
  static const std::map<std::string, ObjectFactory, std::less<>> classes = {
      {"Pictokit.ucAPNG", Make<MemoryObject>()},
      {"MSComCtl2.DTPicker", Make<MemoryDatePicker>()},
  };
  return classes;
}
}  // namespace

std::unique_ptr<MemoryConstituent> CreateConstituent(ControlInstance& owner,
                                                     const ConstituentDesign& design) {
  switch (design.kind) {
    case ConstituentKind::Label: return std::make_unique<MemoryLabel>(owner, design);
    case ConstituentKind::TextBox: return std::make_unique<MemoryTextBox>(owner, design);
    case ConstituentKind::Line: return std::make_unique<MemoryLine>(owner, design);
    case ConstituentKind::Object: break;
  }
  const auto& classes = ObjectClasses();
  auto it = classes.find(design.progId);
  if (it == classes.end())
    platform::Raise(platform::kInvalidCall, "The host cannot create a " + design.progId);
  auto object = it->second(owner, design);
  object->ApplyDesignSettings(design);
  return object;
}

}  // namespace host::memory
