#include "setup/uViewSetup.h"

#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quv {

TViewSetup::TViewSetup(QWidget* AOwner, TBaseController* InController) : TQUVView(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewSetup"));
    auto* layout = new QVBoxLayout(this);
    lblPlaceholder = new QLabel(this);
    lblPlaceholder->setObjectName(QStringLiteral("lblPlaceholder"));
    lblPlaceholder->setAlignment(Qt::AlignCenter);
    lblPlaceholder->setText(LoadLangText(ltTheSelectedFunctionalityIsPlanned));
    layout->addWidget(lblPlaceholder);
}

TController* TViewSetup::QuvController() const
{
    return dynamic_cast<TController*>(FController);
}

void TViewSetup::updateView(TUpdateView view)
{
    TController* controller = QuvController();
    switch (view) {
    case viewACTIVATE:
        FIsActive = true;
        if (!controller)
            return;
        controller->setSetupLastChanged(QDateTime::currentDateTime());
        if (controller->DisconnectedDuringSetup()) {
            QuvDlg().ShowInfoMsg(LoadLangText(ltTheDevicesCOMPortIs_710));
            controller->setDisconnectedDuringSetup(false);
            enableDataloggerDependedControls();
        }
        break;
    case viewDEACTIVATE:
        FIsActive = false;
        break;
    case viewUPDATE:
        if (controller)
            controller->setSetupLastChanged(QDateTime::currentDateTime());
        break;
    case viewCUSTOM:
        break;
    }
}

void TViewSetup::disableDataloggerDependedControls()
{
    FControlsEnabled = false;
}

void TViewSetup::enableDataloggerDependedControls()
{
    FControlsEnabled = true;
}

QObject* createViewSetup(QObject* owner, TController& controller)
{
    return TQUVFrame::create<TViewSetup>(qobject_cast<QWidget*>(owner), &controller);
}

} // namespace quv
