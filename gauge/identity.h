// What a caller of Gaugelet may name: the names its lets send with PropertyChanged, which are also
// its saved keys, and the constituents a host shows.
#pragma once

#include <string_view>

#include "platform/classinfo.h"

namespace gauge {

const platform::ClassInfo& GaugeletClass();

inline constexpr std::string_view kKeyMax = "Max";
inline constexpr std::string_view kKeyMin = "Min";
inline constexpr std::string_view kKeyValue = "Value";

// From the bottom of the stacking order up: the back picture, the fill picture over it, and the
// label with the percentage text.
inline constexpr std::string_view kBackPictureName = "pngBack";
inline constexpr std::string_view kFillPictureName = "pngFront";
inline constexpr std::string_view kTextLabelName = "Label1";

}  // namespace gauge
