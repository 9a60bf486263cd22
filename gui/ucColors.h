#pragma once
// Colours kept as the classic $BBGGRR number (settings, device displays, palettes).

#include <QColor>
#include <cstdint>

namespace quv {

QColor ColorFromTColor(std::uint32_t bgr);
std::uint32_t TColorFromColor(const QColor& color);

} // namespace quv
