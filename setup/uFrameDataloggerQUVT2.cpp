#include "setup/uFrameDataloggerQUVT2.h"

#include "control/uQUVT2.h"
#include "core/uLangText.h"
#include "core/ucQuvDateTime.h"

#include <QPainter>
#include <QPainterPath>

namespace quv {

namespace {

QPixmap sdCardPicture()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.moveTo(7, 2);
    card.lineTo(16, 2);
    card.lineTo(16, 18);
    card.lineTo(4, 18);
    card.lineTo(4, 5);
    card.closeSubpath();
    painter.setPen(QPen(QColor(0x33, 0x41, 0x55), 1.2));
    painter.setBrush(QColor(0x64, 0x74, 0x8B));
    painter.drawPath(card);
    painter.setPen(QPen(QColor(0xF1, 0xC4, 0x0F), 1.2));
    for (const int x : {8, 10, 12, 14})
        painter.drawLine(QPointF(x, 3.5), QPointF(x, 6.5));
    return pixmap;
}

QString boldCaption(const TLangRes& caption)
{
    return QStringLiteral("[B]") + LoadLangText(caption) + QStringLiteral(":[/B] ");
}

struct TStartState {
    QString line3;
    int recordStatus;
};

// Line 3 and the record status, by the first matching condition on the live model.
TStartState startState(const TQUVT2& quv)
{
    if (!quv.hasRecordInfo() && (quv.STATE & 0x01) != 0)
        return {QString(), 2};
    if ((quv.REC_CTRL & 0x02) != 0)
        return {QString(), 1};
    if ((quv.REC_CTRL & 0x01) == 0)
        return {QString(), 2};
    // Armed: these start texts have no row in the language table and read the same in both
    // languages.
    const QString startType = boldCaption(ltStartType);
    switch (quv.REC_STARTMODE) {
    case 2:
        return {startType + QStringLiteral("am ") + FormatDateTimeByIndex(0, quv.REC_STARTTIME), 3};
    case 3:
        return {startType + QStringLiteral("durch Taster"), 3};
    case 4:
        return {startType + QStringLiteral("durch Steuereingang"), 3};
    default:
        return {QString(), 0};
    }
}

} // namespace

TFrameDataloggerQUVT2::TFrameDataloggerQUVT2(QWidget* AOwner, TBaseController* InController)
    : TFrameDatalogger(AOwner, InController)
{
    imgSDCard = addIcon(QStringLiteral("imgSDCard"), sdCardPicture());
    imgSDCard->setEnabled(false);
}

void TFrameDataloggerQUVT2::updateStatusLines()
{
    TFrameDatalogger::updateStatusLines();
    const TController* controller = QuvController();
    const auto* quv = controller ? dynamic_cast<const TQUVT2*>(controller->QUV()) : nullptr;
    if (!quv)
        return;
    lblStatusLine1->setFormattedText(boldCaption(ltFreeMemory) + quv->getMemoryCapacity());
    lblStatusLine2->setFormattedText(boldCaption(ltConfig) + FormatDateTimeByIndex(0, quv->CFG_TIME));
    imgSDCard->setVisible(quv->hasSDCard());
    const TStartState state = startState(*quv);
    lblStatusLine3->setFormattedText(state.line3);
    setRecordStatus(state.recordStatus);
}

void TFrameDataloggerQUVT2::enableFrame(bool aEnabled)
{
    TFrameDatalogger::enableFrame(aEnabled);
    // Enabling does not show the icon again; the next status refresh does.
    if (!aEnabled)
        imgSDCard->hide();
}

} // namespace quv
