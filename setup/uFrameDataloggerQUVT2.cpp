#include "setup/uFrameDataloggerQUVT2.h"

#include "control/uQUVT2.h"
#include "setup/ucTileStatus.h"

namespace quv {

TFrameDataloggerQUVT2::TFrameDataloggerQUVT2(QWidget* AOwner, TBaseController* InController)
    : TFrameDatalogger(AOwner, InController)
{
    imgSDCard = addIcon(QStringLiteral("imgSDCard"), SDCardPicture());
    imgSDCard->setEnabled(false);
}

void TFrameDataloggerQUVT2::updateStatusLines()
{
    TFrameDatalogger::updateStatusLines();
    const TController* controller = QuvController();
    const auto* quv = controller ? dynamic_cast<const TQUVT2*>(controller->QUV()) : nullptr;
    if (!quv)
        return;
    WriteFamilyStatusLines(*this, quv->getMemoryCapacity(), quv->CFG_TIME, TileRecordStateOf(*quv));
    imgSDCard->setVisible(quv->hasSDCard());
}

void TFrameDataloggerQUVT2::enableFrame(bool aEnabled)
{
    TFrameDatalogger::enableFrame(aEnabled);
    // Enabling does not show the icon again; the next status refresh does.
    if (!aEnabled)
        imgSDCard->hide();
}

} // namespace quv
