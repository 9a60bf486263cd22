/*
 * Converts between QColor and a number with red in its lowest byte.
 */
#include "gui/ucColors.h"

namespace quv {

// Bits above the lowest 24 are ignored: 0x00FF8000 gives red 0, green 128, blue 255.
QColor ColorFromTColor(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

std::uint32_t TColorFromColor(const QColor& color)
{
    return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8)
        | (static_cast<std::uint32_t>(color.blue()) << 16);
}

} // namespace quv
