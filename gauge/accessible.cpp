/*
 * Presents the gauge to accessibility clients as a progress bar with Label1's caption as its text
 * and value_, min_ and max_ as its value and range; setting its accessible text always raises
 * kNotSupported.
 */
#include "gauge/gaugelet.h"
#include "platform/error.h"

namespace gauge {

host::AccessibleFace Gaugelet::Accessible() {
  host::AccessibleFace face;
  face.role = host::AccessibleRole::ProgressBar;
  face.text = Label1().Caption();
  face.value = value_;
  face.minimum = min_;
  face.maximum = max_;
  return face;
}

void Gaugelet::AccessibleText(const platform::BStr&) {
  platform::Raise(platform::kNotSupported, "A progress bar takes no text");
}

}  // namespace gauge
