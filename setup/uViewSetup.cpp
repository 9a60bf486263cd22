/*
 * Shows a logger's setup, with a banner for pending changes, a preview column and toolbars, and
 * turns clicks into controller orders. Commands that need the logger or a file pass through
 * startViewOrder; orderFinished takes up the result and either starts the next order of a chain or
 * refreshes the view. The changed state of the controller's sections drives the banner and the
 * apply button, which also depends on FControlsEnabled. The preview is created once, by a queued
 * call after the first activation.
 */
#include "setup/uViewSetup.h"

#include "gui/ubGUIApplication.h"
#include "gui/ubViewDataloggers.h"
#include "control/ubTask.h"
#include "control/uConfigFile.h"
#include "control/ucRecordTimes.h"
#include "core/ucConf2Ini.h"
#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "core/ucIniFile.h"
#include "core/ucQuvDlg.h"
#include "setup/dialogs/ucSetupDialogs.h"
#include "setup/ucTileStatus.h"
#include "setup/wizards/uWizardApplySettings.h"
#include "setup/wizards/uWizardLoadSettings.h"
#include "setup/wizards/uWizardSaveSettings.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <QtDebug>

namespace quv {
namespace {

// Runs a section choice wizard on the controller and returns its result (2 when not shown).
template <class W>
int runSectionWizard(TController& controller)
{
    // The wizard has no parent widget, so this pointer alone deletes it, once the result has been
    // taken.
    const std::unique_ptr<W> wizard = TBaseWizard::create<W>(nullptr, &controller);
    return wizard->ShowModalGeneric();
}

// A plain child widget does not paint its own window colour, so the fill flag and the palette are
// both needed for the panel to show its colour.
QWidget* coloredPanel(QWidget* parent, const char* name, const QColor& color)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, color);
    panel->setPalette(palette);
    return panel;
}

} // namespace

TViewSetup::TViewSetup(QWidget* AOwner, TBaseController* InController) : TQUVView(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewSetup"));
    buildParts();
    buildCommands();
}

// The preview lives in the main column and goes with the view; the GUI holder's entry then
// reads as none by itself.
TViewSetup::~TViewSetup() = default;

// The wrapper stacks the banner over the main column. Only the column has a stretch factor, so it
// takes over the banner's 41 pixels while the banner is hidden. The column starts with a label
// alone, which gives way to the preview or carries the notice that there is none.
void TViewSetup::buildParts()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Wrapper = new QWidget(this);
    Wrapper->setObjectName(QStringLiteral("Wrapper"));
    auto* wrapperLayout = new QVBoxLayout(Wrapper);
    wrapperLayout->setContentsMargins(0, 0, 0, 0);
    wrapperLayout->setSpacing(0);
    layout->addWidget(Wrapper);

    pnlTemporaryConfigChanged = coloredPanel(Wrapper, "pnlTemporaryConfigChanged", QColor(0x72, 0x72, 0x72));
    pnlTemporaryConfigChanged->setFixedHeight(41);
    auto* bannerLayout = new QVBoxLayout(pnlTemporaryConfigChanged);
    lblConfigurationChanged = new QLabel(pnlTemporaryConfigChanged);
    lblConfigurationChanged->setObjectName(QStringLiteral("lblConfigurationChanged"));
    lblConfigurationChanged->setAlignment(Qt::AlignCenter);
    lblConfigurationChanged->setStyleSheet(QStringLiteral("color: white;"));
    lblConfigurationChanged->setText(LoadLangText(ltConfigurationHasChangedAndMust));
    bannerLayout->addWidget(lblConfigurationChanged);
    pnlTemporaryConfigChanged->hide();
    wrapperLayout->addWidget(pnlTemporaryConfigChanged);

    pnlMainColumn = coloredPanel(Wrapper, "pnlMainColumn", QColor(0xE4, 0xE4, 0xE4));
    auto* columnLayout = new QVBoxLayout(pnlMainColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    lblNoPreview = new QLabel(pnlMainColumn);
    lblNoPreview->setObjectName(QStringLiteral("lblNoPreview"));
    lblNoPreview->setAlignment(Qt::AlignCenter);
    lblNoPreview->setWordWrap(true);
    columnLayout->addWidget(lblNoPreview);
    wrapperLayout->addWidget(pnlMainColumn, 1);
}

// Creates the toolbars and commands that do not depend on the logger's family. The toolbar
// tbarConf stays empty here and is filled by addSectionButtons, which therefore has to run after
// this method.
void TViewSetup::buildCommands()
{
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    tbarDeviceView = &BarManager().addToolbar(QString());
    btnViewExit = addCommand(*tbarDeviceView, "btnViewExit", LoadLangText(ltExit_431), icon(QStyle::SP_ArrowBack),
                             &TViewSetup::btnViewExitClick);
    tbarConf = &BarManager().addToolbar(LoadLangText(ltWizards));

    tbarApplyConf = &BarManager().addToolbar(LoadLangText(ltConfigurationManagement));
    btnConfQUVLoadFromDevice =
        addCommand(*tbarApplyConf, "btnConfQUVLoadFromDevice", LoadLangText(ltLoadFromDataLogger),
                   icon(QStyle::SP_ArrowDown), &TViewSetup::btnConfQUVLoadFromDeviceClick);
    btnConfQUVApplyAll = addCommand(*tbarApplyConf, "btnConfQUVApplyAll", LoadLangText(ltApplyToDataLogger_290),
                                    icon(QStyle::SP_ArrowUp), &TViewSetup::btnConfQUVApplyAllClick);
    btnConfQUVApplyAll->setToolTip(QStringLiteral("Apply the current configuration to the datalogger"));
    // Nothing has changed yet. The button comes on in updateView or
    // enableDataloggerDependedControls, and only while a section is changed.
    btnConfQUVApplyAll->setEnabled(false);
    btnConfQUVLoadFile = addCommand(*tbarApplyConf, "btnConfQUVLoadFile", LoadLangText(ltLoadFromFile),
                                    icon(QStyle::SP_DialogOpenButton), &TViewSetup::btnConfQUVLoadFileClick);
    btnConfQUVLoadFile->setToolTip(QStringLiteral("Load a configuration file for this datalogger"));
    btnConfQUVSaveFile = addCommand(*tbarApplyConf, "btnConfQUVSaveFile", LoadLangText(ltSaveToFile),
                                    icon(QStyle::SP_DialogSaveButton), &TViewSetup::btnConfQUVSaveFileClick);
    btnConfQUVSaveFile->setToolTip(QStringLiteral("Save the current configuration to a file"));
    btnPrintInfo = addCommand(*tbarApplyConf, "btnPrintInfo", LoadLangText(ltPrintToPDF),
                              icon(QStyle::SP_FileDialogContentsView), &TViewSetup::btnPrintInfoClick);
    btnPrintInfo->setToolTip(QStringLiteral("Print a configuration report of this datalogger"));

    tbarPreviewZoom = &BarManager().addToolbar(LoadLangText(ltZoom));
    btnPreviewZoom100 = addCommand(*tbarPreviewZoom, "btnPreviewZoom100", LoadLangText(ltActualSize),
                                   icon(QStyle::SP_FileDialogListView), &TViewSetup::btnPreviewZoom100Click);
    btnPreviewZoomIn = addCommand(*tbarPreviewZoom, "btnPreviewZoomIn", LoadLangText(ltZoomIn),
                                  icon(QStyle::SP_ArrowUp), &TViewSetup::btnPreviewZoomInClick, false);
    btnPreviewZoomOut = addCommand(*tbarPreviewZoom, "btnPreviewZoomOut", LoadLangText(ltZoomOut),
                                   icon(QStyle::SP_ArrowDown), &TViewSetup::btnPreviewZoomOutClick, false);
    btnPreviewZoomFit = addCommand(*tbarPreviewZoom, "btnPreviewZoomFit", LoadLangText(ltFullWidth),
                                   icon(QStyle::SP_TitleBarMaxButton), &TViewSetup::btnPreviewZoomFitClick);
    btnPreviewZoomToPage = addCommand(*tbarPreviewZoom, "btnPreviewZoomToPage", LoadLangText(ltWholePage),
                                      icon(QStyle::SP_FileIcon), &TViewSetup::btnPreviewZoomToPageClick);
}

// Binds a member function to this view and passes it on, so that toolbar commands share the error
// handling of addAction.
QAction* TViewSetup::addCommand(TViewToolbar& bar, const char* name, const QString& caption, const QIcon& icon,
                                void (TViewSetup::*handler)(), bool large)
{
    return addAction(bar, name, caption, icon, [this, handler] { (this->*handler)(); }, large);
}

// The action is a child of the view, and the view is also the context of the connection, so both
// end with it. The pointer name is kept for the log, not copied, so it must outlive the action, as
// a string literal does.
QAction* TViewSetup::addAction(TViewToolbar& bar, const char* name, const QString& caption, const QIcon& icon,
                               std::function<void()> handler, bool large)
{
    auto* action = new QAction(icon, caption, this);
    action->setObjectName(QString::fromLatin1(name));
    QObject::connect(action, &QAction::triggered, this, [this, name, handler = std::move(handler)] {
        // Qt does not support exceptions that leave a slot, so an error of a command stops here
        // and goes to the log and the status line.
        try {
            handler();
        } catch (const std::exception& error) {
            qWarning().noquote() << name << error.what();
            showStatus(QString::fromUtf8(error.what()));
        }
    });
    bar.addAction(action, large);
    return action;
}

// Null without a controller and also with one that is not a TController.
TController* TViewSetup::QuvController() const
{
    return dynamic_cast<TController*>(FController);
}

void TViewSetup::showStatus(const QString& text) const
{
    if (TBaseGUIApplication* app = GUIApplication())
        app->showStatus(0, text);
}


namespace {
// The orders for which startViewOrder checks the recording times first.
bool writesTheLogger(TOrder order)
{
    return order == orderApplyConfig || order == orderApplyConfigAndSave || order == orderApplyConfigAndStart
           || order == orderApplyConfigAndSaveAndStart;
}
} // namespace

// The one place where this view starts an order. It does nothing without a controller, and a
// failure to start is reported here, so callers cannot tell from the return whether the order
// began.
void TViewSetup::startViewOrder(TOrder order)
{
    TController* controller = QuvController();
    if (!controller)
        return;
    // The stored copy is checked, not the work copy, so an edit still held only in the work copy
    // does not count. Without a stored copy there is nothing to check and the order goes ahead.
    if (writesTheLogger(order) && controller->QUVStored()) {
        // Said here, before the order begins: a write that could not carry these times exactly
        // is not started at all.
        if (const QString problem = RecordTimesProblem(*controller->QUVStored()); !problem.isEmpty()) {
            QuvDlg().ShowErrMsg(problem);
            return;
        }
    }
    try {
        // A refused start arrives as an exception. The status line then names the logger and the
        // order, followed by the reason in brackets.
        controller->startOrder(order, Handle());
    } catch (const std::exception& error) {
        showStatus(OrderOutcomeText(controller->QuvPort().id_sn, order, true) + QStringLiteral(" (")
                   + QString::fromUtf8(error.what()) + QStringLiteral(")"));
    }
}

void TViewSetup::zoomPreview(TPreviewZoom zoom) const
{
    // Nothing before the first activation has made the preview.
    const TController* controller = QuvController();
    // Controller, GUI holder, preview and zoom hook may each be absent; the zoom command then has
    // no effect.
    const TGUIDatalogger* gui = controller ? controller->GUI() : nullptr;
    QObject* preview = gui ? gui->PDFPreview() : nullptr;
    if (preview && ControlHooks().zoomPreview)
        ControlHooks().zoomPreview(preview, zoom);
}

// --- states ----------------------------------------------------------------------------------

void TViewSetup::updateView(TUpdateView view)
{
    TController* controller = QuvController();
    if (!controller) {
        // Without a TController there is nothing to refresh, but the active state is still
        // tracked.
        if (view == viewACTIVATE || view == viewDEACTIVATE)
            FIsActive = view == viewACTIVATE;
        return;
    }
    TGUIDatalogger* gui = controller->GUI();
    switch (view) {
    case viewACTIVATE:
        // A repeated activation of a view that is already active neither requests the preview
        // again nor refreshes it.
        if (!FIsActive) {
            FIsActive = true;
            controller->setSetupLastChanged(QDateTime::currentDateTime());
            // Queued, so the activation returns before the preview is built. The call is dropped
            // if the view is destroyed before the event loop reaches it.
            if (!FGUIInitialized)
                QMetaObject::invokeMethod(this, [this] { WMQuvCreatePreview(); }, Qt::QueuedConnection);
            else if (auto* frame = gui ? dynamic_cast<TBaseFrame*>(gui->PDFPreview()) : nullptr)
                frame->updateView(viewACTIVATE);
        }
        // Outside the test above, so a disconnection is also reported when the view was active
        // already. Clearing the flag keeps the message from coming back at the next activation.
        if (controller->DisconnectedDuringSetup()) {
            QuvDlg().ShowInfoMsg(LoadLangText(ltTheDevicesCOMPortIs_710));
            controller->setDisconnectedDuringSetup(false);
            enableDataloggerDependedControls();
        }
        break;
    case viewDEACTIVATE:
        FIsActive = false;
        break;
    case viewUPDATE: {
        // Banner and button differ while the controls are disabled: with a pending change the
        // banner shows, but the button stays grey until the controls are enabled again.
        const bool changed = controller->Sections().Changed();
        btnConfQUVApplyAll->setEnabled(changed && FControlsEnabled);
        pnlTemporaryConfigChanged->setVisible(changed);
        controller->setSetupLastChanged(QDateTime::currentDateTime());
        // The preview and the tile may be missing or be objects that are not frames; the cast then
        // gives null and the refresh skips them.
        if (auto* frame = gui ? dynamic_cast<TBaseFrame*>(gui->PDFPreview()) : nullptr)
            frame->updateView(viewUPDATE);
        if (auto* tile = gui ? dynamic_cast<TBaseFrame*>(gui->Datalogger()) : nullptr)
            tile->updateView(viewUPDATE);
        break;
    }
    case viewCUSTOM:
        break;
    }
}

void TViewSetup::WMQuvCreatePreview()
{
    // Posted at every first activation: shown, left and shown again before it ran, it came twice.
    if (FGUIInitialized)
        return;
    TController* controller = QuvController();
    TGUIDatalogger* gui = controller ? controller->GUI() : nullptr;
    const TFrameRef ref = gui ? gui->getREF_PDFPreviewFrame() : nullptr;
    // Set before the test below, so a holder without a preview is asked only once and later
    // activations do not queue this call again.
    FGUIInitialized = true;
    if (!ref) {
        // The setup report comes later: until then the main column says so.
        lblNoPreview->setText(LoadLangText(ltTheSelectedFunctionalityIsPlanned));
        return;
    }
    // A creating function can only have come from an existing holder and controller, so both are
    // used from here on without another test.
    QObject* frame = ref(pnlMainColumn, *controller);
    gui->setPDFPreview(frame);
    lblNoPreview->hide();
    // The activation that led here is already over, so the new preview is told about it now.
    if (auto* preview = dynamic_cast<TBaseFrame*>(frame))
        preview->updateView(viewACTIVATE);
}

// Turns off the commands that exchange settings with the logger or load them from a file; saving,
// printing and zooming stay as they are. The flag keeps a later viewUPDATE from turning the apply
// button on again.
void TViewSetup::disableDataloggerDependedControls()
{
    FControlsEnabled = false;
    btnConfQUVApplyAll->setEnabled(false);
    btnConfQUVLoadFromDevice->setEnabled(false);
    btnConfQUVLoadFile->setEnabled(false);
}

void TViewSetup::enableDataloggerDependedControls()
{
    FControlsEnabled = true;
    btnConfQUVLoadFromDevice->setEnabled(true);
    btnConfQUVLoadFile->setEnabled(true);
    const TController* controller = QuvController();
    // Enabling the controls is not enough for this button: it stays off while no section has
    // changed.
    btnConfQUVApplyAll->setEnabled(controller && controller->Sections().Changed());
}

// --- commands --------------------------------------------------------------------------------

void TViewSetup::btnConfQUVApplyAllClick()
{
    TController* controller = QuvController();
    if (!controller)
        return;
    // Without a recording the sections are chosen at once. During one, the user must first agree
    // to stop it; the stop order then leads to chooseAndApply through orderFinished. Answering no
    // starts nothing.
    if (!controller->isRecordRunning()) {
        chooseAndApply();
        return;
    }
    const int answer = ConfirmWithTitle(LoadLangText(ltStopRecording), LoadLangText(ltRecordingIsCurrentlyActiveTo),
                                        {mbYes, mbNo}, mbNo);
    // The sections are chosen once the logger has stopped.
    if (answer == mrYes)
        startViewOrder(orderApplyConfigStopDevice);
}

// Needs a controller, which it uses without a test. A wizard result other than wrKeptInMemory
// leaves the logger as it is.
void TViewSetup::chooseAndApply()
{
    if (runSectionWizard<TWizardApplySettings>(*QuvController()) == wrKeptInMemory)
        startViewOrder(orderApplyConfig);
}

// The sections to save are chosen first and the file is written by the order. The same order also
// follows orderApplyConfigAndSave, without the wizard.
void TViewSetup::btnConfQUVSaveFileClick()
{
    if (TController* controller = QuvController(); controller
        && runSectionWizard<TWizardSaveSettings>(*controller) == wrKeptInMemory)
        startViewOrder(orderStoreConfig);
}

void TViewSetup::btnConfQUVLoadFileClick()
{
    TController* controller = QuvController();
    if (!controller)
        return;
    // The extension is used with its leading dot: ".abc" gives the patterns "*.abc;*.ABC", while
    // the dialog's default extension is passed as "abc".
    const QString ext = controller->getConfigFileExtension();
    // Both letter cases: some desktops' dialogs match patterns case-sensitively.
    const QString filter = LoadLangText(ltDataLoggerConfigurationFiles_709) + QStringLiteral("|*") + ext
        + QStringLiteral(";*") + ext.toUpper();
    QString chosen;
    if (!QuvDlg().OpenFile(LoadLangText(ltSelectTheConfigurationFileTo), GetLoggerConfigFolder(), ext.mid(1), filter,
                           ooPathMustExist, chosen))
        return;

    // Read (and unpacked in memory) once here for the serial check; the load order reads the
    // chosen file itself.
    TQUVIniFile ini;
    try {
        // Only EQuv counts as a damaged file. Other exceptions leave this method and end in the
        // handler of addAction, without the message below.
        ini = ReadConfigurationFile(chosen, ext);
    } catch (const EQuv&) {
        // Nothing is loaded and the work copy stays as it is.
        controller->setSettingsFile(QString());
        QuvDlg().ShowErrMsg(DamagedConfigFileText());
        return;
    }
    const QString fileSerial = ini.readString(QStringLiteral("Info"), QStringLiteral("SN"), QString());
    // The serial numbers are compared as text, so "00123" in the file does not match a logger with
    // the number 123. The settings file is not set on this path.
    if (fileSerial != QString::number(controller->QUV()->SN)) {
        QuvDlg().ShowInfoMsg(LoadLangText(ltTheDataLoggersSerialNumber));
        return;
    }
    // Set before the wizard and the order run, because the order takes the path from the
    // controller. It is cleared below when the wizard is left without a choice, and otherwise in
    // orderFinished when the load ends.
    controller->setSettingsFile(chosen);
    if (runSectionWizard<TWizardLoadSettings>(*controller) == wrKeptInMemory)
        startViewOrder(orderLoadConfig);
    else
        controller->setSettingsFile(QString());
}

void TViewSetup::btnConfQUVLoadFromDeviceClick()
{
    startViewOrder(orderReadAllSections);
}

void TViewSetup::btnPrintInfoClick()
{
    TController* controller = QuvController();
    const auto& exportReport = ControlHooks().exportSetupReport;
    // Without a controller or a registered report export, the command answers with the
    // work-in-progress dialog.
    if (!controller || !exportReport) {
        if (TBaseGUIApplication* app = GUIApplication())
            app->showWorkInProgressDialog();
        return;
    }
    exportReport(*controller, this);
}

void TViewSetup::btnPreviewZoom100Click()
{
    zoomPreview(pzActualSize);
}

void TViewSetup::btnPreviewZoomInClick()
{
    zoomPreview(pzZoomIn);
}

void TViewSetup::btnPreviewZoomOutClick()
{
    zoomPreview(pzZoomOut);
}

void TViewSetup::btnPreviewZoomFitClick()
{
    zoomPreview(pzFitWidth);
}

void TViewSetup::btnPreviewZoomToPageClick()
{
    // A whole page is asked for by fitting its height.
    zoomPreview(pzFitHeight);
}

void TViewSetup::btnViewExitClick()
{
    TController* controller = QuvController();
    // The question comes only with changes pending. Cancelling keeps both the view and the
    // changes; agreeing drops the changes before the data loggers view is shown.
    if (controller && controller->Sections().Changed()) {
        if (ConfirmWithTitle(LoadLangText(ltDeviceConfigurationChangesPending),
                             LoadLangText(ltThereAreConfigurationChangesThat), {mbYes, mbCancel}, mbCancel)
            != mrYes)
            return;
        discardChanges();
    }
    if (TBaseGUIApplication* app = GUIApplication())
        app->activateView(app->BaseDataloggersView());
}

// Drops the pending edits: first the copies, then the flags of each section, then the sections of
// the task. The refresh comes last, so that banner and apply button are set from the cleared
// state. It expects a controller, which its caller has tested.
void TViewSetup::discardChanges()
{
    TController* controller = QuvController();
    controller->Copies().discard();
    TSectionsList& sections = controller->Sections();
    for (int i = 0; i < sections.Count(); ++i) {
        TSection& section = *sections.getItem(i);
        section.isChanged = false;
        section.isRead = false;
        // A flag left over would make a later order write or save a discarded section.
        section.enqWrite = false;
        section.enqSave = false;
        section.enqLoad = false;
    }
    // A task that is absent or of another type is passed over.
    if (auto* task = dynamic_cast<TTask*>(controller->Task()))
        task->ResetAllSections();
    updateView(viewUPDATE);
}

// --- the families' section buttons ------------------------------------------------------------

void TViewSetup::addSectionButtons()
{
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    btnConfRecord = addCommand(*tbarConf, "btnConfRecord", LoadLangText(ltRecording_380),
                               icon(QStyle::SP_MediaPlay), &TViewSetup::btnConfRecordClick);
    btnConfRecord->setToolTip(QStringLiteral("Record"));
    btnConfDevice = addCommand(*tbarConf, "btnConfDevice", LoadLangText(ltDeviceConfiguration_378),
                               QIcon(LoggerPicture(32)), &TViewSetup::btnConfDeviceClick);
    btnConfDevice->setToolTip(QStringLiteral("Device"));
    btnConfCalibration = addCommand(*tbarConf, "btnConfCalibration", LoadLangText(ltCalibration_381),
                                    icon(QStyle::SP_DialogApplyButton), &TViewSetup::btnConfCalibrationClick);
    btnConfCalibration->setToolTip(QStringLiteral("Calibration"));
    // Created here but left empty: addHelpButton puts its button on this toolbar, so it must not
    // be called before this method.
    tbarNet = &BarManager().addToolbar(LoadLangText(ltSupport));
}

void TViewSetup::addHelpButton()
{
    btnConfHelp = addCommand(*tbarNet, "btnConfHelp", LoadLangText(ltHelp_436),
                             style()->standardIcon(QStyle::SP_DialogHelpButton), &TViewSetup::btnConfHelpClick);
    btnConfHelp->setToolTip(QStringLiteral("Help"));
}

// Only starts the reading. The wizard does not open on the click but after the order has finished,
// so the user edits values that have just been read.
void TViewSetup::btnConfRecordClick()
{
    startViewOrder(orderReadCfgRecord);
}

void TViewSetup::btnConfDeviceClick()
{
    startViewOrder(orderReadCfgDevice);
}

void TViewSetup::btnConfCalibrationClick()
{
    startViewOrder(orderReadCfgCalibration);
}

void TViewSetup::btnConfHelpClick()
{
    if (TBaseGUIApplication* app = GUIApplication())
        app->viewFAQ();
}

void TViewSetup::setSectionButtonsEnabled(bool enabled)
{
    // Calibration and Help stay as they are.
    for (QAction* action : {btnConfDevice, btnConfRecord})
        if (action)
            action->setEnabled(enabled);
}

// Gives an empty reference for every order, which makes openSectionWizard show the
// work-in-progress dialog.
TCfgWizardRef TViewSetup::cfgWizardOf(TOrder) const
{
    return {};
}

// Meant for an order that belongs to a section; for one without a section it returns without
// opening anything. The controller is used without a test, so it must exist.
void TViewSetup::openSectionWizard(TOrder order)
{
    TController* controller = QuvController();
    TSection* section = controller->Sections().getSectionByOrder(order);
    if (!section)
        return;
    const TCfgWizardRef wizard = cfgWizardOf(order);
    // Called with an empty reference too, so the controller decides the result in that case as
    // well.
    const int result = controller->StartWizardForCfgSection(wizard, *section);
    if (!wizard) {
        // The section's wizard comes later.
        if (TBaseGUIApplication* app = GUIApplication())
            app->showWorkInProgressDialog();
    }
    // A cancelled wizard also leads to a refresh, so that banner and apply button match the
    // sections after either outcome.
    if (result == wrKeptInMemory || result == wrCancelled)
        updateView(viewUPDATE);
}

// --- completions -----------------------------------------------------------------------------

void TViewSetup::orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t)
{
    // The load has read its file by now, whatever the outcome.
    if (order == orderLoadConfig && QuvController())
        QuvController()->setSettingsFile(QString());
    // An aborted order ends its chain here: nothing further is started and the view is not
    // refreshed. Orders of another controller are ignored in the same way.
    if (aborted || controller != FController)
        return;
    TController* c = QuvController();
    if (c->Sections().HasOrder(order))
        return; // the family views open the section's wizard
    // Longer commands run as chains in which each completion starts the next order.
    // orderApplyConfigAndSaveAndStart leads to its P2 order, and that one to orderStart;
    // orderApplyConfigAndSave leads to orderStoreConfig.
    switch (order) {
    // These orders end without a refresh of the setup view.
    case orderStartKE:
    case orderStopKE:
    case orderUpdateKE:
    case orderWriteSettingsKE:
    case orderReadCalValue:
        break;
    case orderApplyConfigStopDevice:
        // The second half of applying during a recording: the stop has succeeded, so the sections
        // can be chosen now.
        chooseAndApply();
        break;
    case orderApplyConfigAndSave:
        startViewOrder(orderStoreConfig);
        break;
    case orderApplyConfigAndStart:
    case orderApplyConfigAndSaveAndStartP2:
        startViewOrder(orderStart);
        break;
    case orderApplyConfigAndSaveAndStart:
        startViewOrder(orderApplyConfigAndSaveAndStartP2);
        break;
    default:
        // An order that starts no other ends with a refresh, which sets the banner and the apply
        // button from the sections' present state.
        updateView(viewUPDATE);
        break;
    }
}

} // namespace quv
