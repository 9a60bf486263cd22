#include "setup/uFrameDataloggerQUVT2.h"

#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "setup/ucTileStatus.h"

#include <memory>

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
    // A copy taken under the lock: the worker may be refreshing the live copy meanwhile.
    const TController* controller = QuvController();
    const std::unique_ptr<TQUV> live = controller ? controller->Copies().liveSnapshot() : nullptr;
    const auto* quv = dynamic_cast<const TQUVT2*>(live.get());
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
