/*
 * Turns probed COM ports into logger tiles and runs the user's commands on the selected loggers. A
 * port found by the scan, the USB notifier or the retry timer is probed, the answer comes back as
 * a window message, and a new logger gets a controller, a tile and a first read order. Commands
 * start orders whose results return through orderFinished; real-time and readout batches count
 * their orders down there and open a wizard when the count reaches zero. A timer deletes loggers
 * whose port has gone, also while a dialog is open, so code that has shown one finds its
 * controller again by ID.
 */
#include "app/loggers/uViewDataloggers.h"

#include "gui/uFrameDatalogger.h"
#include "app/loggers/uFrameDataloggerUnsupported.h"
#include "app/uGUIApplication.h"
#include "app/datafiles/uViewDataFiles.h"
#include "app/viewer/uViewViewer.h"
#include "gui/ufProgress.h"
#include "comm/ubQuvPorts.h"
#include "comm/ubUsb.h"
#include "control/uControlHooks.h"
#include "control/uControllerQUVN4.h"
#include "control/uControllerQUVT2.h"
#include "control/uControllerUNSUPPORTED.h"
#include "control/ubController.h"
#include "control/ubGUIDatalogger.h"
#include "control/ubRecordInfo.h"
#include "control/uConfigFile.h"
#include "core/ucConf2Ini.h"
#include "comm/ubRegisteredQUV.h"
#include "core/ucFiles.h"
#include "core/ucIniFile.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "report/preview/uFramePDFPreview.h"
#include "report/preview/ucSetupReportDialog.h"
#include "setup/uSetupClasses.h"

#include <QAction>
#include <QDateTime>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

namespace quv {

namespace {

// Lays its widgets out in rows that wrap at the width of the panel, like words in a line.
class TFlowLayout : public QLayout {
public:
    TFlowLayout(QWidget* parent, int spacing) : QLayout(parent), FSpacing(spacing) {}
    // The layout owns its items, as Qt expects of a QLayout subclass, and takeAt(0) gives null
    // once the list is empty, which ends the loop. The widgets behind the items belong to their
    // parent and are not deleted here.
    ~TFlowLayout() override
    {
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    void addItem(QLayoutItem* item) override { FItems.append(item); }
    int count() const override { return static_cast<int>(FItems.size()); }
    // QList::value gives null for an index out of range, the sign by which Qt's layout code stops
    // iterating.
    QLayoutItem* itemAt(int index) const override { return FItems.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        return index >= 0 && index < FItems.size() ? FItems.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // A trial run of the same arithmetic as setGeometry, with no item moved, so the height Qt
    // reserves and the rows later laid out agree.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }
    QSize sizeHint() const override { return minimumSize(); }
    // Room for the widest and the tallest item plus the margins, not for the whole content, so the
    // panel can shrink to one column. Items of 200x100 and 150x120 with margins of 12 give
    // 224x144; the height of the wrapped rows comes from heightForWidth.
    QSize minimumSize() const override
    {
        QSize size;
        for (const QLayoutItem* item : FItems)
            size = size.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return size + QSize(m.left() + m.right(), m.top() + m.bottom());
    }

private:
    // Places the items from left to right and returns the height used, margins included. With a
    // width of 500, margins and spacing of 12 and three items of 200x100, the first two start at x
    // 12 and 224; the third would end at 636, past 488, so it goes to x 12, y 124, and the result
    // is 124 + 100 + 12 = 236.
    int arrange(const QRect& rect, bool apply) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        int x = area.x();
        int y = area.y();
        int lineHeight = 0;
        for (QLayoutItem* item : FItems) {
            // Hidden widgets take neither space nor spacing, so the following items close the gap.
            if (item->isEmpty())
                continue;
            const QSize hint = item->sizeHint();
            // QRect::right() is the last pixel inside the area, hence the + 1. The test of
            // lineHeight lets the first item of a row stay even if it is wider than the panel;
            // without it such an item would leave an empty row above itself.
            if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
                x = area.x();
                y += lineHeight + FSpacing;
                lineHeight = 0;
            }
            if (apply)
                item->setGeometry(QRect(QPoint(x, y), hint));
            x += hint.width() + FSpacing;
            lineHeight = std::max(lineHeight, hint.height());
        }
        return y + lineHeight - rect.y() + contentsMargins().bottom();
    }

    QList<QLayoutItem*> FItems;
    int FSpacing;
};

// Null when the controller has no GUI object or one of another type, so callers check the result
// before use.
TGUIDatalogger* GUIOf(const TController& controller)
{
    return dynamic_cast<TGUIDatalogger*>(controller.GUI());
}

bool IsUnsupported(const TController& controller)
{
    return dynamic_cast<const TControllerUNSUPPORTED*>(&controller) != nullptr;
}

// The loggers the commands act on: selected and still on their port, and for the device commands
// not virtual. A logger whose port has gone keeps its selection (its tile hides the mark), but
// its port name may already belong to another logger: an order would reach that one.
bool IsSelectedLogger(const TController& controller)
{
    return controller.Selected() && controller.ActivePort() && !IsUnsupported(controller);
}

bool IsSelectedDevice(const TController& controller)
{
    return IsSelectedLogger(controller) && !controller.IsVirtual();
}

// Index of the first controller that holds the port and has it active, or -1.
int FindActiveOnPort(const QString& port)
{
    const TControllerList& list = ControllerList();
    for (int i = 0; i < list.Count(); ++i)
        if (list.getItem(i)->ActivePort() && list.getItem(i)->QuvPort().comport == port)
            return i;
    return -1;
}

// The count is read again at every step, so an entry appended by fn is visited too, but a removal
// at or before the current index would make the loop skip one. Code that removes controllers
// therefore runs its own loop from the end, as tmrLoggerRemovalTimer does.
template <class Fn>
void ForEachController(Fn&& fn)
{
    TControllerList& list = ControllerList();
    for (int i = 0; i < list.Count(); ++i)
        fn(*list.getItem(i));
}

// The hook passes the preview as a plain QObject; null or an object of another type is ignored.
void ZoomPDFPreview(QObject* preview, TPreviewZoom zoom)
{
    auto* frame = dynamic_cast<TFramePDFPreview*>(preview);
    if (!frame)
        return;
    switch (zoom) {
    case pzActualSize: frame->ZoomTo100Percent(); break;
    case pzZoomIn: frame->ZoomIn(); break;
    case pzZoomOut: frame->ZoomOut(); break;
    case pzFitWidth: frame->ZoomToFitWidth(); break;
    case pzFitHeight: frame->ZoomToFitHeight(); break;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

void RegisterDataloggerClasses()
{
    // A hook is filled in only while it is empty, so one installed earlier stays in force and a
    // second call does not replace it.
    TControlHooks& hooks = ControlHooks();
    if (!hooks.loggerFrame)
        hooks.loggerFrame = &createLoggerFrame<TFrameDatalogger>;
    if (!hooks.unsupportedLoggerFrame)
        hooks.unsupportedLoggerFrame = &createLoggerFrame<TFrameDataloggerUnsupported>;
    if (!hooks.createProgressForm)
        hooks.createProgressForm = &CreateProgressForm;
    RegisterSetupClasses();
    // The setup view's report preview, its zoom and its "Print to PDF" command.
    if (!hooks.pdfPreviewFrame)
        RegisterPDFPreviewFrame();
    if (!hooks.exportSetupReport)
        hooks.exportSetupReport = [](TController& controller, QObject* owner) {
            // An owner that is not a widget becomes null here, and the dialog is then called with
            // a null parent.
            ExportSetupReportWithDialog(&controller, qobject_cast<QWidget*>(owner));
        };
    if (!hooks.zoomPreview)
        hooks.zoomPreview = &ZoomPDFPreview;
    RegisterControllerQUVT2();
    RegisterControllerQUVN4();
}

TViewDataloggers::TViewDataloggers(QWidget* AOwner, TBaseController* InController)
    : TBaseViewDataloggers(AOwner, InController)
{
    // Only the widgets, actions and stopped timers are made here; port events and timer ticks
    // begin with initialize().
    setObjectName(QStringLiteral("ViewDataloggers"));
    buildParts();
    buildCommands();
}

TViewDataloggers::~TViewDataloggers()
{
    // Before the tiles and the log it reports to.
    FUsbNotifier.reset();
}

void TViewDataloggers::buildParts()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The scroll area must give the panel its own width: the flow layout wraps at that width, and
    // with a fixed panel size the rows would not follow the window.
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    fpnlLoggers = new QWidget(ScrollBox1);
    fpnlLoggers->setObjectName(QStringLiteral("fpnlLoggers"));
    auto* flow = new TFlowLayout(fpnlLoggers, 12);
    flow->setContentsMargins(12, 12, 12, 12);
    ScrollBox1->setWidget(fpnlLoggers);
    layout->addWidget(ScrollBox1, 1);

    pnlComConLog = new QWidget(this);
    pnlComConLog->setObjectName(QStringLiteral("pnlComConLog"));
    auto* logLayout = new QVBoxLayout(pnlComConLog);
    logLayout->setContentsMargins(8, 4, 8, 8);
    memComConnLog = new QPlainTextEdit(pnlComConLog);
    memComConnLog->setObjectName(QStringLiteral("memComConnLog"));
    memComConnLog->setReadOnly(true);
    // The log drops its oldest lines beyond 2000, so a long session with many retries does not
    // grow without bound.
    memComConnLog->setMaximumBlockCount(2000);
    memComConnLog->setFixedHeight(140);
    logLayout->addWidget(memComConnLog);
    pnlComConLog->hide();
    layout->addWidget(pnlComConLog);

    // This ten-second poll of the logger states runs only while the view is active, see
    // updateView. The two one-second timers below are started by initialize() and go on while
    // another view is shown.
    tmrGUILoggerUpdateStates = new QTimer(this);
    tmrGUILoggerUpdateStates->setInterval(10000);
    QObject::connect(tmrGUILoggerUpdateStates, &QTimer::timeout, this, [this] { tmrGUILoggerUpdateStatesTimer(); });
    tmrPortRetry = new QTimer(this);
    tmrPortRetry->setInterval(1000);
    QObject::connect(tmrPortRetry, &QTimer::timeout, this, [this] { tmrPortRetryTimer(); });
    tmrLoggerRemoval = new QTimer(this);
    tmrLoggerRemoval->setInterval(1000);
    QObject::connect(tmrLoggerRemoval, &QTimer::timeout, this, [this] { tmrLoggerRemovalTimer(); });
}

void TViewDataloggers::buildCommands()
{
    // Wraps a handler so that a std::exception ends here: it is logged under the action's name and
    // shown in the status bar, because Qt does not support exceptions leaving a slot. The lambda
    // keeps the pointer to the name, not a copy, so the name must be a string literal or live as
    // long as the action.
    const auto command = [this](const char* name, void (TViewDataloggers::*handler)()) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, this, [this, handler, name] {
            try {
                (this->*handler)();
            } catch (const std::exception& error) {
                qWarning().noquote() << name << error.what();
                showStatus(QString::fromUtf8(error.what()));
            }
        });
        return action;
    };
    btnViewSetup = command("btnViewSetup", &TViewDataloggers::btnViewSetupClick);
    btnViewRealTime = command("btnViewRealTime", &TViewDataloggers::btnViewRealTimeClick);
    btnStartSelected = command("btnStartSelected", &TViewDataloggers::btnStartSelectedClick);
    btnStopSelected = command("btnStopSelected", &TViewDataloggers::btnStopSelectedClick);
    btnReadoutSelected = command("btnReadoutSelected", &TViewDataloggers::btnReadoutSelectedClick);
    tbarFormatSelected = command("tbarFormatSelected", &TViewDataloggers::tbarFormatSelectedClick);
    btnApplyConfiguration = command("btnApplyConfiguration", &TViewDataloggers::btnApplyConfigurationClick);
    // The virtual logger is created from a configuration file; its command is offered nowhere.
    btnCreateVirtualDatalogger =
        command("btnCreateVirtualDatalogger", &TViewDataloggers::btnCreateVirtualDataloggerClick);
    // No logger is selected yet; setCommandStates switches these on according to the selection.
    for (QAction* action :
         {btnViewSetup, btnViewRealTime, btnStartSelected, btnStopSelected, btnReadoutSelected, tbarFormatSelected})
        action->setEnabled(false);
    setCaptions();
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    btnViewSetup->setIcon(icon(QStyle::SP_FileDialogDetailedView));
    btnViewRealTime->setIcon(icon(QStyle::SP_BrowserReload));
    btnStartSelected->setIcon(icon(QStyle::SP_MediaPlay));
    btnStopSelected->setIcon(icon(QStyle::SP_MediaStop));
    btnReadoutSelected->setIcon(icon(QStyle::SP_ArrowDown));
    tbarFormatSelected->setIcon(icon(QStyle::SP_DialogResetButton));

    TViewToolbar& bar = BarManager().addToolbar(LoadLangText(ltDataLoggerOptions));
    for (QAction* action :
         {btnViewSetup, btnViewRealTime, btnStartSelected, btnStopSelected, btnReadoutSelected, tbarFormatSelected})
        bar.addAction(action, true);
}

void TViewDataloggers::setCaptions()
{
    btnViewSetup->setText(LoadLangText(ltConfiguration));
    btnViewRealTime->setText(LoadLangText(ltRealTime));
    btnStartSelected->setText(LoadLangText(ltStart));
    btnStopSelected->setText(LoadLangText(ltStop));
    btnReadoutSelected->setText(LoadLangText(ltReadout));
    tbarFormatSelected->setText(LoadLangText(ltFormat_406));
    btnCreateVirtualDatalogger->setText(QStringLiteral("Virtual"));
    btnApplyConfiguration->setText(QStringLiteral("Apply"));
}

void TViewDataloggers::initialize()
{
    TQUVView::initialize();
    // Done before the scan, because a finished probe goes straight on to create a controller and
    // its tile. The notifier's callbacks are likewise in place before the first port is probed.
    RegisterDataloggerClasses();
    FUsbNotifier = std::make_unique<TUsbNotifier>();
    FUsbNotifier->FOnUsbArrival = [this](QObject* sender, const QString& path, const QString& name) {
        ProcOnUsbArrival(sender, path, name);
    };
    FUsbNotifier->FOnUsbRemoval = [this](QObject* sender, const QString& path, const QString& name) {
        ProcOnUsbRemoval(sender, path, name);
    };
    // The notifier has just read the port list; a port that comes after that read is its to report.
    ScanComPorts(Handle(), FUsbNotifier->knownPorts());
    // Both keep running whatever view is active, so that ports are retried and departed loggers
    // cleared away behind the setup or viewer pages too.
    tmrPortRetry->start();
    tmrLoggerRemoval->start();
}

bool TViewDataloggers::event(QEvent* e)
{
    if (windowMessageOf(e) != WM_QUV_PORT_PROBED)
        return TQUVView::event(e);
    // Nothing may be thrown out of event(), which is called from Qt's event loop. The message
    // counts as handled even when its processing failed, so the base class does not see it again.
    try {
        WMQuvPortProbed(static_cast<const WindowMessageEvent*>(e)->lParam());
    } catch (const std::exception& error) {
        qWarning().noquote() << "port probed:" << error.what();
    } catch (...) {
        qWarning().noquote() << "port probed: unknown error";
    }
    return true;
}

void TViewDataloggers::showStatus(const QString& text)
{
    if (GUIApplication())
        GUIApplication()->showStatus(0, text);
}

// --- view states -----------------------------------------------------------------------------

void TViewDataloggers::updateView(TUpdateView view)
{
    switch (view) {
    case viewACTIVATE:
        // The setting is read at each activation, so a change made in between takes effect the
        // next time the view is shown.
        pnlComConLog->setVisible(AppSettings && AppSettings->showConnectionLog());
        tmrGUILoggerUpdateStates->start();
        break;
    case viewDEACTIVATE:
        tmrGUILoggerUpdateStates->stop();
        break;
    case viewUPDATE:
        setCommandStates();
        break;
    case viewCUSTOM:
        break;
    }
}

void TViewDataloggers::setCommandStates()
{
    // One pass over the loggers gathers what the buttons depend on. A virtual logger counts as
    // selected but not as a device: with one virtual logger and one idle device selected, start,
    // stop, format, readout and real time are enabled, while setup is not, since it needs exactly
    // one.
    int selected = 0;
    bool device = false;
    bool readable = false;
    bool changed = false;
    ForEachController([&](TController& c) {
        if (!IsSelectedLogger(c))
            return;
        ++selected;
        if (c.IsVirtual())
            return;
        device = true;
        // One device that is not recording is enough to enable the readout;
        // btnReadoutSelectedClick leaves the recording ones out with a message.
        readable = readable || !c.isRecordRunning();
        changed = changed || c.Sections().Changed();
    });
    btnStartSelected->setEnabled(device);
    btnStopSelected->setEnabled(device);
    tbarFormatSelected->setEnabled(device);
    btnReadoutSelected->setEnabled(readable);
    btnViewRealTime->setEnabled(selected > 0);
    btnViewSetup->setEnabled(selected == 1);
    btnApplyConfiguration->setEnabled(changed);
    btnCreateVirtualDatalogger->setEnabled(true);
}

// Null when there is no GUI object or no tile yet. WMQuvPortProbed takes that null as the sign of
// a logger that has not been shown before.
TFrameDatalogger* TViewDataloggers::TileOf(const TController& controller)
{
    const TGUIDatalogger* gui = GUIOf(controller);
    return gui ? dynamic_cast<TFrameDatalogger*>(gui->Datalogger()) : nullptr;
}

void TViewDataloggers::refreshTile(TController& controller, TUpdateView view)
{
    if (TFrameDatalogger* tile = TileOf(controller))
        tile->updateView(view);
}

void TViewDataloggers::refreshAllTiles(TUpdateView view)
{
    ForEachController([&](TController& c) { refreshTile(c, view); });
}

void TViewDataloggers::deselectOtherDataloggers(std::int32_t aControllerID)
{
    ForEachController([&](TController& c) {
        // A logger with an order under way keeps its selection, as does the one whose ID is given.
        if (c.ControllerID() == aControllerID || c.isOrderBusy())
            return;
        c.setSelected(false);
        refreshTile(c, viewUPDATE);
    });
}

// --- commands --------------------------------------------------------------------------------

bool TViewDataloggers::startCounted(TController& controller, TOrder order)
{
    // Returns true if a completion is to be expected, which is what the batch counters need. A
    // std::exception becomes a status line and false, so one failing logger does not stop the loop
    // over the others.
    try {
        const int queuedBefore = controller.queuedOrderCount();
        if (controller.startOrder(order, Handle()))
            return true;
        // startOrder may return false and yet have put the order in the queue. The longer queue
        // shows this, and such an order counts like a started one because it finishes later: 0
        // queued before and 1 after gives true.
        return controller.queuedOrderCount() > queuedBefore;
    } catch (const std::exception& error) {
        showStatus(OrderOutcomeText(controller.QuvPort().id_sn, order, true) + QStringLiteral(" (")
                   + QString::fromUtf8(error.what()) + QStringLiteral(")"));
        return false;
    }
}

void TViewDataloggers::btnViewSetupClick()
{
    // The setup view is not opened here but in onSetupFinished, after the order has ended without
    // being aborted.
    ForEachController([&](TController& c) {
        if (IsSelectedLogger(c))
            startCounted(c, orderSetup);
    });
}

void TViewDataloggers::btnViewRealTimeClick()
{
    // Begins a new batch. onRealTimeFinished takes the count down again and opens the channel
    // wizard at zero if at least one order succeeded.
    CounterRealTime = 0;
    MultiOrderHasOK = false;
    // The old marks go from all controllers, not just the selected ones, so a logger of an earlier
    // batch does not come up again as chosen.
    ForEachController([](TController& c) { c.setRTSelected(false); });
    ForEachController([&](TController& c) {
        if (IsSelectedLogger(c) && startCounted(c, orderStartRealTime))
            ++CounterRealTime;
    });
}

void TViewDataloggers::btnStartSelectedClick()
{
    // These orders are not counted: their completions are independent, and orderFinished merely
    // refreshes the tile concerned. The same holds for stopping and formatting.
    ForEachController([&](TController& c) {
        if (IsSelectedDevice(c))
            startCounted(c, orderStartMultiple);
    });
}

void TViewDataloggers::btnStopSelectedClick()
{
    ForEachController([&](TController& c) {
        if (IsSelectedDevice(c))
            startCounted(c, orderStopMultiple);
    });
}

void TViewDataloggers::tbarFormatSelectedClick()
{
    // The questions are asked one after another; the list may change while a box is open, so
    // each logger is looked up again by its ID.
    std::vector<std::int32_t> ids;
    ForEachController([&](TController& c) {
        if (IsSelectedDevice(c))
            ids.push_back(c.ControllerID());
    });
    for (const std::int32_t id : ids) {
        const int index = ControllerList().findID(id);
        if (index < 0)
            continue;
        TController& c = *ControllerList().getItem(index);
        const QString question = c.getDeviceName() + QStringLiteral("\n") + LoadLangText(ltDoYouReallyWantTo);
        // Any answer but Yes skips this logger alone and goes on to the next; Cancel is the
        // default button.
        if (QuvDlg().ShowMsgBox(question, mtWarning, {mbYes, mbCancel}, mbCancel) != mrYes)
            continue;
        // c may have been deleted while the box was open and must not be used from here on.
        const int again = ControllerList().findID(id);
        if (again >= 0)
            startCounted(*ControllerList().getItem(again), orderFormatMultiple);
    }
}

void TViewDataloggers::btnApplyConfigurationClick()
{
    ForEachController([&](TController& c) {
        if (IsSelectedDevice(c) && c.Sections().Changed())
            startCounted(c, orderApplyConfigStopDevice);
    });
}

void TViewDataloggers::btnCreateVirtualDataloggerClick()
{
    QStringList patterns;
    for (const QString& ext : RegisteredConfigExtList())
        patterns << QStringLiteral("*") + ext;
    // The caption and the patterns are separated by a bar and the patterns by semicolons: the
    // extensions .a and .b give *.a;*.b after the bar.
    const QString filter = LoadLangText(ltDataLoggerConfigurationFiles_259) + QStringLiteral("|") + patterns.join(';');
    QString chosen;
    if (!QuvDlg().OpenFile(LoadLangText(ltPleaseChooseAConfigurationFile), GetLoggerConfigFolder(), QString(), filter,
                           ooPathMustExist, chosen))
        return;
    // These texts have no row in the language table.
    const QString failed = QStringLiteral("Virtual datalogger creation failed due to incorrect file content!");
    // Unpacked in memory: nothing of the file's text is ever written anywhere.
    TQUVIniFile ini;
    try {
        // An EQuv thrown while reading is reported as wrong file content; other exceptions go up
        // to the command wrapper, which shows their own text.
        ini = ReadConfigurationFile(chosen, ExtractFileExt(chosen));
    } catch (const EQuv&) {
        showStatus(failed);
        return;
    }
    const QString info = QStringLiteral("Info");
    // A missing key reads as 0, and the cast keeps the low 16 bits only, so 65537 in the file
    // would become 1.
    const auto word = [&](const char* key) {
        return static_cast<std::uint16_t>(ini.readInteger(info, QString::fromLatin1(key), 0));
    };
    TQuvPort port;
    port.comport = QStringLiteral("virtual");
    port.id_class = word("Class");
    port.id_version = word("Version");
    // The registry matches on this word: the virtual logger lands on the controller of the
    // logger the file was stored from.
    port.id_ver_pc = port.id_version;
    // Read as text because a serial number may use the full unsigned 32-bit range; 3000000000
    // would not fit a signed integer. Missing or non-numeric text gives 0.
    port.id_sn = static_cast<std::uint32_t>(ini.readString(info, QStringLiteral("SN"), QString()).toUInt());

    bool newQUV = false;
    TController* controller = ControllerList().addQuv(port, newQUV, true);
    if (!controller) {
        showStatus(failed);
        return;
    }
    const std::int32_t id = controller->ControllerID();
    // The path stays on the controller just for the wizard and the load, and is cleared again
    // below whether they succeed or not.
    controller->setSettingsFile(chosen);
    const auto& wizard = ControlHooks().loadSettingsWizard;
    // Only a result of 1 goes on. Without an installed wizard the value 2 takes the same way as a
    // cancelled one.
    const int result = wizard ? wizard(*controller) : 2;
    // The wizard's modal loop may have let the removal timer run.
    const int index = ControllerList().findID(id);
    controller = index >= 0 ? ControllerList().getItem(index) : nullptr;
    // The virtual logger takes the chosen sections of its file; its task never opens a link, so
    // the load runs here at once.
    const bool loaded = controller && result == 1 && controller->Task() && controller->Task()->Execute(orderLoadConfig);
    if (controller)
        controller->setSettingsFile(QString());
    if (result != 1 || !loaded) {
        showStatus(result != 1 ? QStringLiteral("Virtual datalogger canceled!") : failed);
        if (controller)
            ControllerList().remove(index);
        return;
    }
    if (!TileOf(*controller))
        createTile(*controller);
    // The tile stays locked while the initial read started at the end is under way; its completion
    // sends the tile viewACTIVATE.
    if (TFrameDatalogger* tile = TileOf(*controller))
        tile->enableFrame(false);
    // A setup view that lost its logger while open is activated again, now that the controller can
    // be used.
    TGUIDatalogger* gui = GUIOf(*controller);
    if (gui && gui->Setup() && controller->DisconnectedDuringSetup())
        if (auto* setup = dynamic_cast<TBaseFrame*>(gui->Setup()))
            setup->updateView(viewACTIVATE);
    startCounted(*controller, orderReadInitialInfo);
}

void TViewDataloggers::btnReadoutSelectedClick()
{
    // A readout has two stages: the record lists are fetched first, then the wizard lets the user
    // choose, and startSelectedReadouts fetches the records. Each stage has its own counter, and
    // the flags collect the outcome over the whole batch, so all are reset here.
    CounterRecord = 0;
    CounterSelectedRecords = 0;
    ReadoutHasNewRecord = false;
    ReadoutHasFailure = false;
    MultiOrderHasOK = false;

    // The SD card message is shown once for the batch, at the first selected device that has a
    // card; after that the rest are passed over.
    bool sdWarned = false;
    ForEachController([&](TController& c) {
        if (sdWarned || !IsSelectedDevice(c) || !c.QUV() || !c.QUV()->hasSDCard())
            return;
        QuvDlg().ShowMsgBox(LoadLangText(ltThisWillReadDataFrom), mtWarning, {mbOK}, mbOK);
        sdWarned = true;
    });

    bool recordingWarned = false;
    std::vector<std::int32_t> ids;
    ForEachController([&](TController& c) {
        // Done before the selection is tested, so the mark is cleared on unselected loggers as
        // well. startSelectedReadouts goes by this mark alone and would otherwise read out a
        // logger of an earlier batch.
        c.setRecordSelected(false);
        if (!IsSelectedDevice(c))
            return;
        // A recording device is left out of the batch. The first one brings up the message and
        // later ones are dropped silently: with devices A, B and C selected and A and B recording,
        // one box appears and only C is listed.
        if (c.isRecordRunning()) {
            if (!recordingWarned)
                QuvDlg().ShowMsgBox(LoadLangText(ltNotAllSelectedDataLoggers), mtWarning, {mbOK}, mbOK);
            recordingWarned = true;
            return;
        }
        // The IDs are kept and the orders started after the loop, because a message box for a
        // later logger may still change the list.
        ids.push_back(c.ControllerID());
    });
    // Counted only once every order is under way: a completion arriving in between must not
    // end the batch early.
    int started = 0;
    for (const std::int32_t id : ids) {
        const int index = ControllerList().findID(id);
        if (index >= 0 && startCounted(*ControllerList().getItem(index), orderRecordsList))
            ++started;
    }
    CounterRecord += started;
}

// --- order completions -----------------------------------------------------------------------

void TViewDataloggers::orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t)
{
    auto* c = dynamic_cast<TController*>(controller);
    if (!c)
        return;
    switch (order) {
    // The first read fills in the logger's data, so the tile gets viewACTIVATE; the orders further
    // down need just viewUPDATE.
    case orderReadInitialInfo:
        refreshTile(*c, viewACTIVATE);
        break;
    case orderSetup:
        onSetupFinished(*c, aborted);
        break;
    // Whether the order was aborted makes no difference here: the tile is refreshed to the
    // controller's present state either way.
    case orderStartMultiple:
    case orderStopMultiple:
    case orderUpdateLoggerState:
    case orderFormatMultiple:
    case orderApplyConfig:
        refreshTile(*c, viewUPDATE);
        break;
    case orderStartRealTime:
        onRealTimeFinished(*c, aborted);
        break;
    case orderRecordsList:
        onRecordsListFinished(*c, aborted);
        break;
    case orderRecordsReadout:
        onRecordsReadoutFinished(*c, aborted);
        break;
    default:
        break;
    }
}

void TViewDataloggers::onSetupFinished(TController& controller, bool aborted)
{
    TGUIDatalogger* gui = GUIOf(controller);
    if (aborted || !gui || !GUIApplication())
        return;
    // The setup frame is built at the first need and kept with the GUI object, so a later setup
    // order shows the same frame again. It goes when the logger itself is removed.
    if (!gui->Setup()) {
        const TFrameRef ref = gui->getREF_MainFrame();
        if (!ref)
            return;
        gui->setSetup(ref(GUIApplication()->MainPanel(), controller));
    }
    if (auto* view = dynamic_cast<TQUVView*>(gui->Setup()))
        GUIApplication()->activateView(view);
}

void TViewDataloggers::onRealTimeFinished(TController& controller, bool aborted)
{
    const std::int32_t id = controller.ControllerID();
    // The count stops at zero, so an additional completion cannot push it below and spoil the next
    // batch.
    CounterRealTime = std::max(0, CounterRealTime - 1);
    if (aborted)
        controller.setRTSelected(false);
    else
        MultiOrderHasOK = true;
    // The wizard opens once per batch, after the last order. With three loggers of which one
    // aborts, the count goes 3, 2, 1, 0 and the wizard opens for the two that succeeded; if all
    // three abort, it does not open.
    if (CounterRealTime == 0 && MultiOrderHasOK) {
        // Cleared before the wizard's modal loop: an aborted completion handled inside that loop
        // finds the count at zero but no success left over, and so opens no second wizard.
        MultiOrderHasOK = false;
        const int result = ControllerList().startGenericWizard(ControlHooks().selectRealTimeChannelsWizard);
        if (result != 1)
            showStatus(LoadLangText(ltLiveDataViewCancelledBy));
        else if (auto* app = dynamic_cast<TGUIApplication*>(GUIApplication()); app && app->ViewerView())
            app->ViewerView()->InitializeRT();
    }
    // The wizard's modal loop may have let the removal timer run: find the controller again.
    const int index = ControllerList().findID(id);
    if (index >= 0)
        refreshTile(*ControllerList().getItem(index), viewUPDATE);
}

// Passes on the wizard's result; onRecordsListFinished begins the readout only when it is 1.
int TViewDataloggers::selectRecords()
{
    return ControllerList().startGenericWizard(ControlHooks().selectRecordsWizard);
}

void TViewDataloggers::onRecordsListFinished(TController& controller, bool aborted)
{
    const std::int32_t id = controller.ControllerID();
    CounterRecord = std::max(0, CounterRecord - 1);
    if (aborted)
        controller.setRecordSelected(false);
    else
        MultiOrderHasOK = true;
    // True for the completion that brings the count to zero, provided some list was read; a batch
    // in which every order was aborted ends without a wizard.
    const bool batchDone = CounterRecord == 0 && MultiOrderHasOK;
    if (batchDone)
        MultiOrderHasOK = false;
    const bool readOut = batchDone && selectRecords() == 1;
    // A modal wizard may have let the removal timer run: find the controller again. Its tile shows
    // what the list order left before a readout's worker writes the models again.
    if (const int index = ControllerList().findID(id); index >= 0) {
        TController& again = *ControllerList().getItem(index);
        // The logger leaves the selection once its list order has ended, aborted or not; the
        // readout that follows goes by RecordSelected instead.
        again.setSelected(false);
        refreshTile(again, viewUPDATE);
    }
    // When the wizard was not confirmed, no readout completion will follow to refresh the tiles,
    // so all of them are refreshed here.
    if (readOut)
        startSelectedReadouts();
    else if (batchDone)
        refreshAllTiles(viewUPDATE);
}

void TViewDataloggers::startSelectedReadouts()
{
    std::vector<std::int32_t> ids;
    ForEachController([&](TController& c) {
        if (c.RecordSelected())
            ids.push_back(c.ControllerID());
    });
    // With three marked loggers of which one has lost its port, started becomes 2 and
    // ReadoutHasFailure is set, so the two completions end the batch without the message that
    // everything was read. If none starts, the count stays as it is and no completion follows.
    int started = 0;
    for (const std::int32_t readoutId : ids) {
        const int index = ControllerList().findID(readoutId);
        // A logger pulled since its record list was read is not read out from its old port; like
        // a readout that cannot start, it keeps the batch from counting as read out completely.
        TController* c = index >= 0 ? ControllerList().getItem(index) : nullptr;
        if (c && c->ActivePort() && startCounted(*c, orderRecordsReadout))
            ++started;
        else
            ReadoutHasFailure = true;
    }
    CounterSelectedRecords += started;
}

void TViewDataloggers::onRecordsReadoutFinished(TController& controller, bool aborted)
{
    const std::int32_t id = controller.ControllerID();
    CounterSelectedRecords = std::max(0, CounterSelectedRecords - 1);
    if (aborted)
        ReadoutHasFailure = true;
    else
        ReadoutHasNewRecord = true;
    // The batch is over when the last readout has ended and at least one succeeded. If every one
    // was aborted nothing is asked, and the flags stay until btnReadoutSelectedClick resets them.
    if (CounterSelectedRecords == 0 && ReadoutHasNewRecord) {
        // Only a batch without failures is reported as read out completely; failures were
        // reported one by one in the status bar.
        const bool allRead = !ReadoutHasFailure;
        // Both flags are cleared before the question is shown, because its modal loop may handle
        // further completions.
        ReadoutHasNewRecord = false;
        ReadoutHasFailure = false;
        if (allRead
            && QuvDlg().ShowMsgBox(LoadLangText(ltAllDataFilesHaveBeen), mtConfirmation, {mbYes, mbNo}, mbNo)
                == mrYes) {
            // The action for the recent files is triggered only if it is not checked yet, since
            // triggering a checked action could switch it off.
            if (TGUIApplication* app = QuvGUIApplication(); app && app->DataFilesView()) {
                // The user is shown the files just read.
                if (!app->DataFilesView()->btnDFSourceRecent->isChecked())
                    app->DataFilesView()->btnDFSourceRecent->trigger();
                app->activateView(app->DataFilesView());
            }
        }
    }
    // The question above may have let the removal timer delete the controller, so the reference
    // passed in is not used again.
    const int index = ControllerList().findID(id);
    if (index >= 0)
        refreshTile(*ControllerList().getItem(index), viewUPDATE);
}

// --- discovery -------------------------------------------------------------------------------

void TViewDataloggers::WMQuvPortProbed(std::uint64_t lParam)
{
    TQuvPort* port = nullptr;
    const bool known = HandleProbeFinished(lParam, port);
    if (!port)
        return;
    // Logged before known is tested, so that failed attempts and their retry count appear in the
    // connection log too.
    logConnection(*port, false);
    if (!known)
        return;

    bool newQUV = false;
    TController* controller = ControllerList().addQuv(*port, newQUV, false);
    if (!controller) {
        showStatus(QStringLiteral("Unknown QUV: ID %1, v%2, SN%3").arg(port->id_class).arg(port->id_ver_pc).arg(port->id_sn));
        return;
    }
    // A tile means that addQuv found the controller of a logger shown before, so no second tile is
    // made and no initial read is ordered. While an order is busy the tile is left alone.
    if (TileOf(*controller)) {
        // A known logger came back.
        TGUIDatalogger* gui = GUIOf(*controller);
        if (gui && gui->Setup() && controller->DisconnectedDuringSetup())
            if (auto* setup = dynamic_cast<TBaseFrame*>(gui->Setup()))
                setup->updateView(viewACTIVATE);
        // Its tile still says the port is gone.
        if (!controller->isOrderBusy())
            refreshTile(*controller, viewUPDATE);
        return;
    }
    createTile(*controller);
    // An unsupported logger is given no order, so no completion would ever activate its tile; it
    // is activated directly instead.
    if (IsUnsupported(*controller))
        refreshTile(*controller, viewACTIVATE);
    else
        startCounted(*controller, orderReadInitialInfo);
    // A new logger brings this view to the front, unless the user has already chosen a view.
    if (GUIApplication() && !GUIApplication()->ViewChangedByUser())
        GUIApplication()->activateView(this);
}

void TViewDataloggers::createTile(TController& controller)
{
    TGUIDatalogger* gui = GUIOf(controller);
    if (!gui)
        return;
    // The frame function comes from the logger's own GUI object, so the kind of tile may differ
    // from one logger to the next. If there is none, or it yields another type, the logger stays
    // without a tile.
    const TFrameRef ref = gui->getREF_LoggerFrame();
    if (!ref)
        return;
    auto* tile = dynamic_cast<TFrameDatalogger*>(ref(fpnlLoggers, controller));
    if (!tile)
        return;
    gui->setDatalogger(tile);
    // The count of controllers serves as the number, so the third logger gets 3; renumberTiles
    // closes the gaps after a removal.
    tile->setGuiId(ControllerList().Count());
    tile->show();
}

void TViewDataloggers::ProcOnUsbArrival(QObject*, const QString&, const QString& comport_name)
{
    showStatus(QStringLiteral("add: ") + comport_name);
    if (GUIApplication())
        GUIApplication()->showStatus(1, QString());
    // The answer does not come back from this call but later as WM_QUV_PORT_PROBED, which event()
    // hands to WMQuvPortProbed.
    ProbeComPort(Handle(), comport_name);
}

void TViewDataloggers::ProcOnUsbRemoval(QObject*, const QString&, const QString& comport_name)
{
    showStatus(QStringLiteral("remove: ") + comport_name);
    // After a change of logger the port name may still be held by the controller of the logger
    // that left before: the port is lost by the one that had it.
    const int holder = FindActiveOnPort(comport_name);
    // The holder has to be looked up before this call, while its port still counts as active. The
    // index returned here serves as a fallback if no active holder was found, and a negative one
    // means that no controller knew the port.
    const int index = ControllerList().removeQuv(comport_name);
    if (index < 0)
        return;
    TController& controller = *ControllerList().getItem(holder >= 0 ? holder : index);
    logConnection(controller.QuvPort(), true);
    if (controller.ActivePort())
        return;
    TGUIDatalogger* gui = GUIOf(controller);
    if (gui && gui->Setup()) {
        ISetupView* setup = gui->SetupView();
        // Only a setup view in use is locked and marked as cut off. The mark makes WMQuvPortProbed
        // activate that view again when the logger returns.
        if (setup && setup->isActive()) {
            setup->disableDataloggerDependedControls();
            controller.setDisconnectedDuringSetup(true);
        }
        if (controller.DisconnectedDuringSetup())
            QuvDlg().ShowMsgBox(LoadLangText(ltTheDevicesCOMPortIs_261), mtWarning, {mbOK}, mbOK);
    }
    refreshTile(controller, viewDEACTIVATE);
}

void TViewDataloggers::logConnection(const TQuvPort& inPort, bool Removal)
{
    QString line = QStringLiteral("[") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd-hh:mm:ss"))
        + QStringLiteral("]: ");
    // A serial number of 0 means the line cannot name a logger, so it names the port alone.
    if (inPort.id_sn != 0)
        line += LoadLangText(ltSerialNumber_685) + QStringLiteral("-") + QString::number(inPort.id_sn)
            + QStringLiteral(" (") + inPort.comport + QStringLiteral("): ");
    else
        line += LoadLangText(ltCOMPort) + QStringLiteral(" ") + inPort.comport + QStringLiteral(": ");

    // From the tenth retry on the text says that the maximum is reached: a counter of 9 still
    // shows the retry text with the number 9, a counter of 10 shows the maximum. Only the port and
    // communication errors carry this addition.
    const bool exhausted = inPort.retry_counter > 9;
    const QString retrying = QStringLiteral(" (") + LoadLangText(ltRetrying) + QStringLiteral(":")
        + QString::number(inPort.retry_counter) + QStringLiteral(")");
    const QString maximum = QStringLiteral(" ") + LoadLangText(ltMaximumNumberOfAttemptsReached);
    // For a removal the error and retry counter of the port are not looked at; they belong to an
    // earlier probe.
    if (Removal) {
        line += LoadLangText(ltCOMPortDisconnectedDeviceWill);
    } else {
        switch (inPort.error) {
        case qpeUNKNOWN:
            line += LoadLangText(ltUnknownError);
            break;
        case qpePORT:
            line += LoadLangText(ltCouldNotOpenCOMPort) + (exhausted ? maximum : retrying);
            break;
        case qpeCOM:
            line += LoadLangText(ltUnknownError) + (exhausted ? maximum : retrying);
            break;
        case qpeCLASS:
            line += LoadLangText(ltUnsupportedDeviceType) + QStringLiteral(" (") + QString::number(inPort.id_class)
                + QStringLiteral(")!");
            break;
        case qpeOK:
            line += LoadLangText(ltConnectedSuccessfully);
            break;
        }
    }
    memComConnLog->appendPlainText(line);
}

// --- timers ----------------------------------------------------------------------------------

void TViewDataloggers::tmrGUILoggerUpdateStatesTimer()
{
    ForEachController([&](TController& c) {
        // Busy loggers are skipped, since an order given to them could be queued and the polls
        // would pile up behind a long readout.
        if (!c.isOrderBusy() && c.ActivePort() && !IsUnsupported(c))
            startCounted(c, orderUpdateLoggerState);
    });
}

void TViewDataloggers::tmrPortRetryTimer()
{
    RetryComPorts(Handle());
}

void TViewDataloggers::tmrLoggerRemovalTimer()
{
    TControllerList& list = ControllerList();
    // The usual case: with every port active, the tick ends here.
    if (list.areAllActive())
        return;
    bool removed = false;
    // Runs from the end because remove() shifts the entries behind the removed one: after index 1
    // of 0 to 2 is taken out, the old entry 2 sits at 1 but has already been visited.
    for (int i = list.Count() - 1; i >= 0; --i) {
        TController& c = *list.getItem(i);
        // A logger that is not yet safe to disconnect is kept and tested again at the next tick, a
        // second later.
        if (c.ActivePort() || !c.IsSafeToDisconnect())
            continue;
        TGUIDatalogger* gui = GUIOf(c);
        if (gui) {
            // An active setup view keeps its controller alive even though the port has gone, so
            // the user does not lose the page under his hands; the logger goes after that view has
            // been left.
            const ISetupView* setup = gui->SetupView();
            if (setup && setup->isActive())
                continue;
            // The frames point at the controller: they go first.
            delete gui->Setup();
            delete gui->Datalogger();
        }
        // c and any index taken before this call no longer hold, which is why callers that ran a
        // modal loop search by ID.
        list.remove(i);
        removed = true;
    }
    if (removed)
        renumberTiles();
}

void TViewDataloggers::renumberTiles()
{
    // Tiles are numbered from 1 in list order, and a controller without a tile uses up no number:
    // after the second of three is removed, the third becomes 2.
    int number = 0;
    ForEachController([&](TController& c) {
        if (TFrameDatalogger* tile = TileOf(c))
            tile->setGuiId(++number);
    });
}

} // namespace quv
