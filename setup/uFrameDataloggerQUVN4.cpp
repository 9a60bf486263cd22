/*
 * Adds four status icons to the logger tile and keeps them in step with the live model. Each
 * refresh runs the base tile's first, then takes a snapshot, writes the status lines from it and
 * shows or hides each icon. Disabling the tile hides the icons until a later refresh.
 */
#include "setup/uFrameDataloggerQUVN4.h"

#include "control/uQUVN4.h"
#include "control/ubController.h"
#include "setup/ucTileStatus.h"

#include <memory>

namespace quv {

TFrameDataloggerQUVN4::TFrameDataloggerQUVN4(QWidget* AOwner, TBaseController* InController)
    : TFrameDatalogger(AOwner, InController)
{
    imgWLAN = addIcon(QStringLiteral("imgWLAN"), WLANPicture());
    imgBLE = addIcon(QStringLiteral("imgBLE"), BLEPicture());
    imgSDCard = addIcon(QStringLiteral("imgSDCard"), SDCardPicture());
    imgPIN = addIcon(QStringLiteral("imgPIN"), PINPicture());
    for (QLabel* icon : {imgWLAN, imgBLE, imgSDCard, imgPIN})
        icon->setEnabled(false);
}

void TFrameDataloggerQUVN4::updateStatusLines()
{
    TFrameDatalogger::updateStatusLines();
    // A copy taken under the lock: the worker may be refreshing the live copy meanwhile.
    const TController* controller = QuvController();
    // The snapshot belongs to this pointer, and the typed pointer below looks into it, so it has
    // to live until the last icon is set.
    const std::unique_ptr<TQUV> live = controller ? controller->Copies().liveSnapshot() : nullptr;
    const auto* quv = dynamic_cast<const TQUVN4*>(live.get());
    // Reached without a controller, without a snapshot or with another model type; the icons then
    // keep their last visibility.
    if (!quv)
        return;
    WriteFamilyStatusLines(*this, quv->getMemoryCapacity(), quv->CFG_TIME, TileRecordStateOf(*quv));
    imgPIN->setVisible(quv->hasPIN());
    imgWLAN->setVisible(quv->hasWLAN());
    imgBLE->setVisible(quv->hasBLE());
    imgSDCard->setVisible(quv->hasSDCard());
}

void TFrameDataloggerQUVN4::enableFrame(bool aEnabled)
{
    TFrameDatalogger::enableFrame(aEnabled);
    // Enabling does not show the icons again; the next status refresh does.
    if (!aEnabled)
        for (QLabel* icon : {imgWLAN, imgBLE, imgSDCard, imgPIN})
            icon->hide();
}

} // namespace quv
