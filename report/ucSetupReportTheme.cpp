/*
 * Sets the gap after blocks for each section layout and picks a text colour that contrasts with a
 * swatch.
 */
#include "report/ucSetupReportTheme.h"

namespace quv {

int BlockSpacing(TSetupReportSectionLayout ALayout)
{
    switch (ALayout) {
    case srslReportInfo: return 18;
    case srslDisplay: return 10;
    default: return 16;
    }
}

QColor SwatchTextColor(const QColor& AColor)
{
    const QColor rgb = AColor.toRgb();
    // Integer division truncates: pure green gives 149, so white text.
    const int luma = (299 * rgb.red() + 587 * rgb.green() + 114 * rgb.blue()) / 1000;
    return luma >= 150 ? theme::navy : QColor(Qt::white);
}

} // namespace quv
