#pragma once
// The setup view of one logger: the live preview of its setup report, the commands that apply,
// save and load its configuration, the chaining of the second half of combined orders, and the
// reaction to the logger's port going and coming back while the view is shown. The family views
// add the buttons that read a section and open its wizard.
//
// The view never talks to the logger: every device action is an order on its controller with
// the view as respond window, so the completion comes back here through orderFinished.

#include "gui/uQUVView.h"
#include "gui/ubWizard.h"
#include "control/uControlHooks.h"
#include "control/ubController.h"

#include <functional>
#include <memory>

class QAction;
class QLabel;

namespace quv {


class TViewSetup : public TQUVView, public ISetupView {
public:
    TViewSetup(QWidget* AOwner, TBaseController* InController);
    ~TViewSetup() override;

    bool isActive() const override { return FIsActive; }
    void updateView(TUpdateView view) override;
    void orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code) override;

    void disableDataloggerDependedControls() override;
    void enableDataloggerDependedControls() override;
    bool dataloggerDependedControlsEnabled() const { return FControlsEnabled; }
    bool GUIInitialized() const { return FGUIInitialized; }

    // Creates the report preview (posted to itself at the first activation).
    void WMQuvCreatePreview();

    void btnConfQUVApplyAllClick();
    void btnConfQUVSaveFileClick();
    void btnConfQUVLoadFileClick();
    void btnConfQUVLoadFromDeviceClick();
    void btnPrintInfoClick();
    void btnPreviewZoom100Click();
    void btnPreviewZoomInClick();
    void btnPreviewZoomOutClick();
    void btnPreviewZoomFitClick();
    void btnPreviewZoomToPageClick();
    void btnViewExitClick();

    TViewToolbar* tbarDeviceView = nullptr;
    TViewToolbar* tbarConf = nullptr;
    TViewToolbar* tbarApplyConf = nullptr;
    TViewToolbar* tbarPreviewZoom = nullptr;
    QAction* btnConfQUVApplyAll = nullptr;
    QAction* btnConfQUVSaveFile = nullptr;
    QAction* btnConfQUVLoadFile = nullptr;
    QAction* btnConfQUVLoadFromDevice = nullptr;
    QAction* btnPrintInfo = nullptr;
    QAction* btnPreviewZoom100 = nullptr;
    QAction* btnPreviewZoomIn = nullptr;
    QAction* btnPreviewZoomOut = nullptr;
    QAction* btnPreviewZoomFit = nullptr;
    QAction* btnPreviewZoomToPage = nullptr;
    QAction* btnViewExit = nullptr;
    QWidget* Wrapper = nullptr;
    QWidget* pnlTemporaryConfigChanged = nullptr;
    QLabel* lblConfigurationChanged = nullptr;
    QWidget* pnlMainColumn = nullptr;
    // Stands in the main column while there is no preview.
    QLabel* lblNoPreview = nullptr;

protected:
    TController* QuvController() const;
    // Starts the order on the view's controller with the view as respond window; a start that
    // fails is written to the status bar.
    void startViewOrder(TOrder order);
    // A button of the view's ribbon, with its handler; exceptions end in the status bar.
    QAction* addCommand(TViewToolbar& bar, const char* name, const QString& caption, const QIcon& icon,
                        void (TViewSetup::*handler)(), bool large = true);
    template <class View>
    QAction* addFamilyCommand(TViewToolbar& bar, const char* name, const QString& caption, const QIcon& icon,
                              void (View::*handler)(), bool large = true)
    {
        return addAction(bar, name, caption, icon, [this, handler] { (static_cast<View*>(this)->*handler)(); },
                         large);
    }
    void showStatus(const QString& text) const;

    // --- what both families add ---
    // The section buttons in the wizards bar ("Recording", "Device configuration",
    // "Calibration"), each reading its section, and the support bar that ends with "Help".
    void addSectionButtons();
    void addHelpButton();
    // The configuration wizard of the section an order reads; none while it is not there.
    virtual TCfgWizardRef cfgWizardOf(TOrder order) const;
    // After a section's read: its wizard on the work copy, then the order its result asks for;
    // a wizard that starts nothing refreshes the view at once.
    void openSectionWizard(TOrder order);
    void setSectionButtonsEnabled(bool enabled);

public:
    QAction* btnConfRecord = nullptr;
    QAction* btnConfDevice = nullptr;
    QAction* btnConfCalibration = nullptr;
    QAction* btnConfHelp = nullptr;
    TViewToolbar* tbarNet = nullptr;

private:
    void btnConfRecordClick();
    void btnConfDeviceClick();
    void btnConfCalibrationClick();
    void btnConfHelpClick();
    QAction* addAction(TViewToolbar& bar, const char* name, const QString& caption, const QIcon& icon,
                       std::function<void()> handler, bool large);
    void buildParts();
    void buildCommands();
    void zoomPreview(TPreviewZoom zoom) const;
    // Discards the edits of every section: stored copy from the live copy, every flag cleared.
    void discardChanges();
    // Runs the apply wizard and, on 1, writes the chosen sections.
    void chooseAndApply();

    bool FIsActive = false;
    bool FGUIInitialized = false;
    bool FControlsEnabled = true;
};

// The class reference of a configuration wizard class: created without owner and controller,
// run on the controller's work copy for the section, freed; its result.
template <class W>
TCfgWizardRef CfgWizardRef()
{
    return [](TController& controller, TSection& section) {
        const std::unique_ptr<W> wizard = TBaseWizard::create<W>(nullptr, nullptr);
        return wizard->ShowModalQuvCfg(&controller, &section);
    };
}

// The class reference of a setup view class, as the GUI holders hand it out.
template <class T>
QObject* createSetupView(QObject* owner, TController& controller)
{
    return TQUVFrame::create<T>(qobject_cast<QWidget*>(owner), &controller);
}

} // namespace quv
