#include "field/fieldlet.h"
#include "platform/convert.h"
#include "platform/error.h"

namespace field {

using platform::Variant;

host::AccessibleFace Fieldlet::Accessible() {
  host::AccessibleFace face;
  face.role = host::AccessibleRole::EditableText;
  face.name = Caption();
  face.text = dataType_ == 0 ? Text() : setDate();
  face.readOnly = Locked() != 0;
  return face;
}

void Fieldlet::AccessibleText(const BStr& text) {
  if (Locked() != 0) platform::Raise(platform::kInvalidPropertyValue, "The field is locked");
  if (dataType_ == 0) {
    Text(text);
    return;
  }
  // The date only in the form the field shows it: read in the host's locale and written back
  // unchanged. Anything else is refused before the picker is touched.
  bool shown = false;
  platform::PassOver(
      [&] { shown = CStr(Variant::Date(platform::ToDate(Variant::String(text), Site().Locale()))) == text; });
  if (!shown) platform::Raise(platform::kInvalidPropertyValue, "Not a date in the form the field shows");
  setDate(text);
  Caption(setDate());
}

}  // namespace field
