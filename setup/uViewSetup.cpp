#include "setup/uViewSetup.h"

#include "gui/ubGUIApplication.h"
#include "gui/ubViewDataloggers.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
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

    btnViewExit = new QAction(style()->standardIcon(QStyle::SP_ArrowBack), LoadLangText(ltExit_431), this);
    btnViewExit->setObjectName(QStringLiteral("btnViewExit"));
    QObject::connect(btnViewExit, &QAction::triggered, this, [this] { btnViewExitClick(); });
    BarManager().addToolbar(QString()).addAction(btnViewExit);
}

void TViewSetup::btnViewExitClick()
{
    // Nothing can be changed here yet, so there are no pending changes to ask about.
    if (TBaseGUIApplication* app = GUIApplication())
        app->activateView(app->BaseDataloggersView());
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
