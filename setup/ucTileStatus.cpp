#include "setup/ucTileStatus.h"

#include "gui/uFrameDatalogger.h"
#include "core/uLangText.h"

#include <QPainter>
#include <QPainterPath>

namespace quv {
namespace {

// The colon and the trailing space sit inside the result, so the callers append the value
// directly.
QString boldCaption(const TLangRes& caption)
{
    return QStringLiteral("[B]") + LoadLangText(caption) + QStringLiteral(":[/B] ");
}

// An icon painted by fn on a 20-unit square, scaled to size pixels.
template <class Fn>
QPixmap picture(int size, Fn&& fn)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content; without the fill the background could show stray
    // pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 1.6, so the point 10 lands on pixel 16. The divisor has to be
    // floating point: 32 / 20 in integers would give 1.
    painter.scale(size / 20.0, size / 20.0);
    fn(painter);
    return pixmap;
}

const QColor kIconInk(0x33, 0x41, 0x55);
const QColor kIconFill(0x64, 0x74, 0x8B);

} // namespace

// The order of the tests decides: REC_CTRL 0x03 gives 1 (recording) because bit 1 is tested before
// bit 0, 0x01 goes on to 3 (armed), and 0x00 gives 2. Status 0 does not come from here.
TTileStartState TileStartState(const TTileRecordState& state)
{
    if (!state.hasRecordInfo && (state.STATE & 0x01) != 0)
        return {QString(), 2};
    if ((state.REC_CTRL & 0x02) != 0)
        return {QString(), 1};
    if ((state.REC_CTRL & 0x01) == 0)
        return {QString(), 2};
    // Armed, whatever the start mode (an immediate start stays armed until the first measurement).
    // These start texts have no row in the language table and read the same in both languages.
    const QString startType = boldCaption(ltStartType);
    switch (state.REC_STARTMODE) {
    case 2:
        return {startType + QStringLiteral("am ") + FormatDateTimeByIndex(0, state.REC_STARTTIME), 3};
    case 3:
        return {startType + QStringLiteral("durch Taster"), 3};
    case 4:
        return {startType + QStringLiteral("durch Steuereingang"), 3};
    default:
        // Other start modes still count as armed; only the text stays empty.
        return {QString(), 3};
    }
}

void WriteFamilyStatusLines(TFrameDatalogger& tile, const QString& memoryCapacity, TDateTime cfgTime,
                            const TTileRecordState& state)
{
    tile.lblStatusLine1->setFormattedText(boldCaption(ltFreeMemory) + memoryCapacity);
    tile.lblStatusLine2->setFormattedText(boldCaption(ltConfig) + FormatDateTimeOrNoneByIndex(0, cfgTime));
    const TTileStartState start = TileStartState(state);
    // Written even when empty, so the text of an earlier state does not stay on the tile.
    tile.lblStatusLine3->setFormattedText(start.line3);
    tile.setRecordStatus(start.recordStatus);
}

QPixmap SDCardPicture(int size)
{
    return picture(size, [](QPainter& painter) {
        QPainterPath card;
        card.moveTo(7, 2);
        card.lineTo(16, 2);
        card.lineTo(16, 18);
        card.lineTo(4, 18);
        card.lineTo(4, 5);
        // Closing from (4, 5) back to (7, 2) draws the card's cut corner.
        card.closeSubpath();
        painter.setPen(QPen(kIconInk, 1.2));
        painter.setBrush(kIconFill);
        painter.drawPath(card);
        painter.setPen(QPen(QColor(0xF1, 0xC4, 0x0F), 1.2));
        for (const int x : {8, 10, 12, 14})
            painter.drawLine(QPointF(x, 3.5), QPointF(x, 6.5));
    });
}

QPixmap WLANPicture(int size)
{
    return picture(size, [](QPainter& painter) {
        painter.setPen(QPen(kIconFill, 2.0, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // 45 plus a span of 90 centres each arc above (10, 16).
        for (const int r : {4, 8, 12})
            painter.drawArc(QRectF(10 - r, 16 - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
        painter.setBrush(kIconInk);
        painter.drawEllipse(QPointF(10, 16), 1.5, 1.5);
    });
}

QPixmap BLEPicture(int size)
{
    return picture(size, [](QPainter& painter) {
        painter.setPen(QPen(QColor(0x1D, 0x4E, 0xD8), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath rune;
        rune.moveTo(5, 6);
        rune.lineTo(14, 14);
        rune.lineTo(10, 18);
        rune.lineTo(10, 2);
        rune.lineTo(14, 6);
        rune.lineTo(5, 14);
        // No brush is set and a painter starts without one, so the open path is stroked and not
        // filled.
        painter.drawPath(rune);
    });
}

QPixmap PINPicture(int size)
{
    return picture(size, [](QPainter& painter) {
        painter.setPen(QPen(kIconInk, 1.4));
        painter.setBrush(Qt::NoBrush);
        // A span of 180 degrees gives the upper half of the ellipse, ending at y 7.5, just above
        // the body that starts at 8.
        painter.drawArc(QRectF(6, 3, 8, 9), 0, 180 * 16);
        painter.setBrush(kIconFill);
        painter.drawRoundedRect(QRectF(4, 8, 12, 10), 2, 2);
    });
}

QPixmap LoggerPicture(int size)
{
    return picture(size, [](QPainter& painter) {
        painter.setPen(QPen(kIconInk, 1.2));
        painter.setBrush(QColor(0xE5, 0xE7, 0xEB));
        painter.drawRoundedRect(QRectF(4, 1.5, 12, 17), 2.5, 2.5);
        painter.setBrush(QColor(0x1D, 0x4E, 0xD8));
        painter.drawRect(QRectF(6, 4, 8, 6));
        painter.setBrush(kIconFill);
        painter.drawEllipse(QPointF(10, 14.5), 1.6, 1.6);
    });
}

} // namespace quv
