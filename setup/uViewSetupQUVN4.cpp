/*
 * Drives a logger's setup through ribbon buttons that start read orders; a wizard or test opens
 * only once the read is done. The completion arrives in orderFinished, which sends a section's
 * order to the wizard chosen by cfgWizardOf, orderReadCfgKE to the connection test, and other or
 * aborted orders to the base class. The live logger's radio modules decide which test buttons show
 * at activation and which test runs after the read.
 */
#include "setup/uViewSetupQUVN4.h"

#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "gui/ubGUIApplication.h"
#include "setup/quvn4/uWizardSettingsCalibrationQUVN4.h"
#include "setup/quvn4/uWizardSettingsDeviceQUVN4.h"
#include "setup/quvn4/uWizardSettingsRecordQUVN4.h"
#include "setup/quvn4/uWizardSetupBLEQUVN4.h"
#include "setup/quvn4/uWizardSetupWiFiQUVN4.h"
#include "setup/ucTileStatus.h"

#include <QAction>

namespace quv {

TViewSetupQUVN4::TViewSetupQUVN4(QWidget* AOwner, TBaseController* InController) : TViewSetup(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewSetupQUVN4"));
    addSectionButtons();
    // Both test buttons share one caption and one handler, so icon and tooltip tell them apart;
    // updateView decides which of them is shown.
    btnConfQUVBLEOnePageSetup =
        addFamilyCommand(*tbarNet, "btnConfQUVBLEOnePageSetup", LoadLangText(ltConnectionTest),
                         QIcon(BLEPicture(32)), &TViewSetupQUVN4::btnConfKEClick);
    btnConfQUVBLEOnePageSetup->setToolTip(LoadLangText(ltBLESetup));
    btnConfQUVWiFiSetup = addFamilyCommand(*tbarNet, "btnConfQUVWiFiSetup", LoadLangText(ltConnectionTest),
                                           QIcon(WLANPicture(32)),
                                           &TViewSetupQUVN4::btnConfKEClick);
    btnConfQUVWiFiSetup->setToolTip(LoadLangText(ltWiFiSetup_60447));
    addHelpButton();
}

TCfgWizardRef TViewSetupQUVN4::cfgWizardOf(TOrder order) const
{
    if (order == orderReadCfgRecord)
        return CfgWizardRef<TWizardSettingsRecordQUVN4>();
    if (order == orderReadCfgCalibration)
        return CfgWizardRef<TWizardSettingsCalibrationQUVN4>();
    if (order == orderReadCfgDevice)
        return DeviceWizardQUVN4Ref();
    // An empty reference means that the order has no wizard here.
    return {};
}

TConnectionTestRef TViewSetupQUVN4::connectionTestOf(bool wlan) const
{
    return wlan ? &RunConnectionTestWiFi : &RunConnectionTestBLE;
}

void TViewSetupQUVN4::btnConfKEClick()
{
    startViewOrder(orderReadCfgKE);
}

void TViewSetupQUVN4::orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code)
{
    // An aborted order opens nothing; the base only tidies up after it.
    if (!aborted && controller == FController) {
        if (QuvController()->Sections().HasOrder(order)) {
            // The base handler is skipped for a section's order; openSectionWizard also covers the
            // refresh when its wizard starts nothing.
            openSectionWizard(order);
            return;
        }
        if (order == orderReadCfgKE) {
            openConnectionTest();
            // The test reports no result, so the view is refreshed in any case, even when no test
            // could be opened.
            updateView(viewUPDATE);
            return;
        }
    }
    TViewSetup::orderFinished(controller, order, aborted, code);
}

void TViewSetupQUVN4::openConnectionTest()
{
    TController* controller = QuvController();
    const TBaseQUV* live = controller->QUV();
    if (!live || (!live->hasWLAN() && !live->hasBLE()))
        return;
    // WLAN takes precedence: for a logger with both modules the WLAN test is requested.
    const TConnectionTestRef test = connectionTestOf(live->hasWLAN());
    // An override of connectionTestOf may return an empty reference, and calling that would throw;
    // the work-in-progress dialog appears instead.
    if (test)
        test(*controller, window());
    else if (TBaseGUIApplication* app = GUIApplication())
        app->showWorkInProgressDialog();
}

void TViewSetupQUVN4::updateView(TUpdateView view)
{
    TViewSetup::updateView(view);
    if (view != viewACTIVATE)
        return;
    const TController* controller = QuvController();
    // No controller, no logger or a logger of another class gives null here, and both test buttons
    // are then hidden.
    const auto* live = controller ? dynamic_cast<const TQUVN4*>(controller->QUV()) : nullptr;
    btnConfQUVWiFiSetup->setVisible(live && live->hasWLAN());
    btnConfQUVBLEOnePageSetup->setVisible(live && live->hasBLE() && live->isBLEConfigurable());
}

void TViewSetupQUVN4::setModuleButtonsEnabled(bool enabled)
{
    setSectionButtonsEnabled(enabled);
    btnConfQUVBLEOnePageSetup->setEnabled(enabled);
    btnConfQUVWiFiSetup->setEnabled(enabled);
}

void TViewSetupQUVN4::disableDataloggerDependedControls()
{
    TViewSetup::disableDataloggerDependedControls();
    setModuleButtonsEnabled(false);
}

void TViewSetupQUVN4::enableDataloggerDependedControls()
{
    TViewSetup::enableDataloggerDependedControls();
    setModuleButtonsEnabled(true);
}

} // namespace quv
