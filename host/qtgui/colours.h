// Colours as controls give them: an RGB colour value (0x00BBGGRR), or a system colour
// (0x800000nn) that stands for a role of the palette.
#pragma once

#include <QColor>
#include <QPalette>

#include <cstdint>
#include <optional>

#include "host/font.h"

namespace host::qtgui {

QColor ColorOf(std::int32_t colour, const QPalette& palette);
// The RGB colour value of a colour.
std::int32_t ValueOf(const QColor& color);
// The palette role of a system colour; none for an RGB colour or an unknown system colour.
std::optional<QPalette::ColorRole> RoleOf(std::int32_t colour);

// The Qt font of a font description; descriptions alike share one QFont.
QFont FontFrom(const FontDesc& desc);

}  // namespace host::qtgui
