/*
 * Shows a logger that cannot be operated: a click does nothing, the controller is deselected, and
 * the tile is locked with a coloured notice as its main line. The texts are set on viewACTIVATE
 * alone and other updates return at once, so the creator of the tile must send that update after
 * building it.
 */
#include "app/loggers/uFrameDataloggerUnsupported.h"

#include "control/uControllerUNSUPPORTED.h"
#include "core/uLangText.h"

#include <QPalette>

namespace quv {

TFrameDataloggerUnsupported::TFrameDataloggerUnsupported(QWidget* AOwner, TBaseController* InController)
    : TFrameDatalogger(AOwner, InController)
{
}

void TFrameDataloggerUnsupported::initialize()
{
    TFrameDatalogger::initialize();
    if (TController* controller = QuvController())
        controller->setSelected(false);
    pnlShadowWrapper->setEnabled(false);
}

void TFrameDataloggerUnsupported::FrameClick(QPoint) {}

void TFrameDataloggerUnsupported::updateView(TUpdateView view)
{
    TController* controller = QuvController();
    if (view != viewACTIVATE || !controller)
        return;
    setLabelsForController();
    const auto* unsupported = dynamic_cast<const TControllerUNSUPPORTED*>(controller);
    const bool updateNotice = unsupported && unsupported->UpdateNotice();
    lblMainLine->setText(LoadLangText(updateNotice ? ltNewerSoftwareRequired : ltNotSupported));
    QPalette palette = lblMainLine->palette();
    // The frame is disabled below, so the colour is set for the Disabled group too; otherwise the
    // notice would be drawn in the palette's usual disabled colour.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, ColorFromTColor(0x0000FF));
    lblMainLine->setPalette(palette);
    lblStatusLine4->setFormattedText(portStatusLine());
    controller->setSelected(false);
    setRecordStatus(0);
    hideProgress();
    enableFrame(false);
}

} // namespace quv
