#pragma once
// The report's named colours and the two theme functions the builders and the renderer share.
// Colours are RGB as written (#RRGGBB).

#include "report/ucSetupReportModel.h"

#include <QColor>

namespace quv::theme {

inline const QColor navy{0x1F, 0x2A, 0x3D};
inline const QColor accentBlue{0x1A, 0x4F, 0xD6};
inline const QColor muted{0x5D, 0x6B, 0x81};
inline const QColor darkBlue{0x12, 0x2A, 0x60};
inline const QColor paleBlue{0xF6, 0xF9, 0xFF};
inline const QColor frameBlue{0xD2, 0xDF, 0xF3};
inline const QColor gridLine{0xE0, 0xE8, 0xF4};
inline const QColor zebra{0xFA, 0xFC, 0xFF};
inline const QColor swatchDefault{0xF1, 0xF5, 0xFA};
inline const QColor grey{0x72, 0x72, 0x72};

} // namespace quv::theme

namespace quv {

// Report pixels added after each block and counted in the room a block needs before a break.
int BlockSpacing(TSetupReportSectionLayout ALayout);
// Dark navy on light colours (luma 150 or more), white on dark ones.
QColor SwatchTextColor(const QColor& AColor);

} // namespace quv
