// ctest-label: loggers-view
// The logger tiles: selection by clicks, the guards while an order runs or the port is gone, the
// progress bar of an order, the first family's status lines and the unsupported tile.
#include "support/HermeticHome.h"
#include "support/SelectionScript.h"

#include "gui/uFrameDatalogger.h"
#include "app/loggers/uFrameDataloggerUnsupported.h"
#include "app/loggers/uViewDataloggers.h"
#include "comm/ubQuvPorts.h"
#include "control/uControllerQUVT2.h"
#include "control/uControllerUNSUPPORTED.h"
#include "core/ubExceptions.h"
#include "core/ucQuvDateTime.h"
#include "core/ucQuvDlg.h"
#include "setup/uFrameDataloggerQUVT2.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QPushButton>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// What a left click (or double click) delivers to the widget at pos.
void sendClick(QWidget* w, QPoint pos, bool twice = false)
{
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    // Hands the event straight to the widget and returns once it is handled, so the effect can be
    // checked on the next line.
    const auto send = [&](QEvent::Type type) {
        QMouseEvent e(type, local, global, Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    // Qt delivers a double click as press, release, double click, release. The widget therefore
    // sees an ordinary click first, which may already change the selection.
    if (twice) {
        send(QEvent::MouseButtonDblClick);
        send(QEvent::MouseButtonRelease);
    }
}

// Lists no ports, so a device plugged into the machine that runs the tests cannot turn up as a
// logger.
class NoPorts : public PortSource {
public:
    QList<PortInfo> ports() const override { return {}; }
};

// A first-family controller whose orders never reach a device: an order stays running until the
// test finishes it, so "an order runs" is a state the test controls.
class HeldController : public TControllerQUVT2 {
public:
    using TControllerQUVT2::TControllerQUVT2;
    // The orders in the sequence they were started; finishing an order does not remove it.
    std::vector<TOrder> started;

protected:
    // Takes the order over by setting handled and does no work for it, so it runs on until the
    // test calls finishOrder().
    void doStartOrder(TOrder order, bool& handled) override
    {
        started.push_back(order);
        handled = true;
    }
};

// A controller whose order-start handler fails, as when no worker can be created.
class FailingController : public TControllerQUVT2 {
public:
    using TControllerQUVT2::TControllerQUVT2;

protected:
    // Throws in the middle of the start, so nothing is left running that could later report an
    // end.
    void doStartOrder(TOrder, bool&) override { throw EQuv(tecTHREAD_CREATE); }
};

// Each test gets a fresh loggers view and fills it through addLogger(). The controller and port
// lists are reached through global functions and are shared between tests, which is why SetUp
// replaces the port source and TearDown empties the controller list.
class TileTest : public ::testing::Test {
protected:
    // Lives as long as the fixture: the readout tests pass from the record list to the readout
    // without anyone picking records.
    quvtest::ScopedSelectAllRecords selectAll;
    void SetUp() override
    {
        // A failure here keeps the test body from running. TearDown still runs, and view is null
        // then, which delete accepts.
        ASSERT_TRUE(quvtest::kHermetic);
        // Replaced before the view is created, so a view that looks for ports at its start finds
        // none.
        QuvPortList().setPortSource(std::make_shared<NoPorts>());
        view = TQUVFrame::create<TViewDataloggers>(nullptr, nullptr);
        view->resize(1400, 700);
        view->show();
    }
    void TearDown() override
    {
        // The view goes first, with its tiles, because each tile was created with a reference to a
        // controller that clear() removes.
        delete view;
        ControllerList().clear();
    }

    // Adds a controller and its tile as for a logger that has just been found. The port name comes
    // from the last digit of the serial number, 102 giving ttyUSB2, so loggers in one test need
    // different last digits unless they are meant to share a port.
    template <class T = HeldController>
    T* addLogger(std::uint32_t serial, const QString& name)
    {
        auto* c = static_cast<T*>(ControllerList().add(TBaseController::create<T>(false)));
        // Port, serial number and name are filled in before the tile exists, so its first update
        // below already shows them.
        c->QuvPort().comport = QStringLiteral("ttyUSB%1").arg(serial % 10);
        c->QuvPort().id_sn = serial;
        c->setActivePort(true);
        c->QUV()->QUVNAME = name;
        auto* tile = static_cast<TFrameDatalogger*>(createLoggerFrame<TFrameDataloggerQUVT2>(view->fpnlLoggers, *c));
        c->GUI()->setDatalogger(tile);
        // The controller is already in the list, so the first logger gets the number 1.
        tile->setGuiId(ControllerList().Count());
        tile->show();
        tile->updateView(viewACTIVATE);
        return c;
    }
    static TFrameDatalogger* tileOf(TController* c) { return TViewDataloggers::TileOf(*c); }
    // The height is fixed because just x matters: left of kMarkColumnWidth a click toggles the
    // mark, from there on it selects this logger alone.
    static void click(TController* c, int x) { sendClick(tileOf(c)->pnlShadowWrapper, QPoint(x, 40)); }
    static void doubleClick(TController* c, int x) { sendClick(tileOf(c)->pnlShadowWrapper, QPoint(x, 40), true); }

    // Stands in for the message boxes: answers are queued before a command, and the boxes that
    // came up can be read from shown.
    TScopedScriptedQuvDlg boxes;
    // Owned by the fixture. A test that puts it into another widget must take it out again before
    // that widget is destroyed.
    TViewDataloggers* view = nullptr;
};

TEST_F(TileTest, MarkColumnTogglesOneLoggerAndTheRestSelectsOnlyThisIdleOne)
{
    HeldController* a = addLogger(101, "A");
    HeldController* b = addLogger(102, "B");
    HeldController* busy = addLogger(103, "C");
    b->setSelected(true);
    busy->setSelected(true);
    // Held by its controller, this order runs to the end of the test, which makes C the logger
    // that clicks on others must not deselect.
    busy->startOrder(orderRecordsReadout, view->Handle());

    // The last pixel of the mark column: A is added to the selection and B stays in it.
    click(a, TFrameDatalogger::kMarkColumnWidth - 1);
    EXPECT_TRUE(a->Selected());
    EXPECT_TRUE(b->Selected());
    EXPECT_TRUE(tileOf(a)->imgChkBoxChecked->isVisibleTo(tileOf(a)));
    EXPECT_FALSE(tileOf(a)->imgChkBox->isVisibleTo(tileOf(a)));

    click(a, TFrameDatalogger::kMarkColumnWidth - 1);
    EXPECT_FALSE(a->Selected());

    // One pixel further the click means something else: A becomes the selection and the idle B
    // drops out of it.
    click(a, TFrameDatalogger::kMarkColumnWidth);
    EXPECT_TRUE(a->Selected());
    EXPECT_FALSE(b->Selected());
    EXPECT_TRUE(busy->Selected()); // a logger with a running order keeps its selection
    EXPECT_TRUE(tileOf(b)->imgChkBox->isVisibleTo(tileOf(b)));

    // The view's commands follow the selection: two selected loggers, so no configuration.
    EXPECT_FALSE(view->btnViewSetup->isEnabled());
    EXPECT_TRUE(view->btnViewRealTime->isEnabled());
    // With C deselected as well, the click at 200 leaves A as the one selected logger, the case in
    // which configuration is offered.
    busy->setSelected(false);
    click(a, 200);
    EXPECT_TRUE(view->btnViewSetup->isEnabled());
    EXPECT_TRUE(view->btnStartSelected->isEnabled());
    // The click in the mark column takes A out again, so nothing is selected and the commands have
    // nothing to act on.
    click(a, 10);
    for (QAction* command : {view->btnViewSetup, view->btnViewRealTime, view->btnStartSelected,
                             view->btnStopSelected, view->btnReadoutSelected, view->tbarFormatSelected})
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();
}

TEST_F(TileTest, ClicksAreIgnoredWhileAnOrderRunsOrThePortIsGone)
{
    HeldController* a = addLogger(101, "A");
    TFrameDatalogger* tile = tileOf(a);

    // The tile is told of an order that the controller does not run, so the guard tested here is
    // the tile's own progress state.
    tile->orderProgress(orderRecordsList, pkStarted, 0);
    click(a, 20);
    doubleClick(a, 200);
    EXPECT_FALSE(a->Selected());
    EXPECT_TRUE(a->started.empty());
    EXPECT_EQ(tile->lblStatusLine2->formattedText(), QString()); // an order is no missing port

    tile->orderProgress(orderRecordsList, pkDone, 0);
    doubleClick(a, 50); // the mark column opens nothing
    EXPECT_TRUE(a->started.empty());
    // Right of the mark column a double click opens the setup, which shows as an order started on
    // the controller.
    doubleClick(a, 200);
    EXPECT_EQ(a->started, std::vector<TOrder>{orderSetup});
    // Ends the held setup order, so that the missing port is the one reason left for refusing the
    // click below.
    a->finishOrder();

    // The first click of the double click has selected the logger; this is undone so that the last
    // check sees what FrameClick alone does.
    a->setSelected(false);
    a->setActivePort(false);
    tile->updateView(viewDEACTIVATE);
    EXPECT_EQ(tile->lblStatusLine2->formattedText(), QStringLiteral("No active port!"));
    EXPECT_EQ(tile->pnlShadowWrapper->cursor().shape(), Qt::ForbiddenCursor);
    tile->FrameClick(QPoint(20, 40)); // also when called directly
    EXPECT_FALSE(a->Selected());
    EXPECT_FALSE(tile->imgChkBox->isVisibleTo(tile));
}

TEST_F(TileTest, ProgressFollowsTheOrderFromStartToEnd)
{
    HeldController* a = addLogger(101, "A");
    TFrameDatalogger* tile = tileOf(a);

    struct Case {
        TOrder order;
        bool cancelShown;
    };
    // Cancelling is offered for the readout and the multiple start, but not while the initial
    // information is read or the memory is formatted. Each pass ends its order, so the next one
    // starts from a tile at rest.
    for (const Case& c : {Case{orderReadInitialInfo, false}, Case{orderFormatMultiple, false},
                          Case{orderRecordsReadout, true}, Case{orderStartMultiple, true}}) {
        SCOPED_TRACE(OrderText(c.order).toStdString());
        tile->orderProgress(c.order, pkStarted, 0);
        EXPECT_EQ(tile->btnCancel->isVisibleTo(tile), c.cancelShown);
        tile->orderProgress(c.order, pkDone, 0);
    }

    // From here the controller holds a running order too; the loop above drove the tile alone.
    a->startOrder(orderRecordsReadout, view->Handle());
    tile->orderProgress(orderRecordsReadout, pkStarted, 0);
    EXPECT_TRUE(tile->isProgressShown());
    EXPECT_TRUE(tile->isMarquee());
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, which fits as
    // long as the amount of work is unknown.
    EXPECT_EQ(tile->pbarProgress->maximum(), 0);
    EXPECT_EQ(tile->progressText(), QStringLiteral("Executing"));
    EXPECT_FALSE(tile->pnlShadowWrapper->isEnabled());
    EXPECT_FALSE(tile->lblStatusLine4->isVisibleTo(tile));

    // The first known maximum ends the busy display. Qt replaces %p by the percentage, so position
    // 10 of 40 below reads 25%.
    tile->orderProgress(orderRecordsReadout, pkMaximum, 40);
    EXPECT_FALSE(tile->isMarquee());
    EXPECT_EQ(tile->pbarProgress->maximum(), 40);
    EXPECT_TRUE(tile->pbarProgress->format().contains(QStringLiteral("%p%")));
    tile->orderProgress(orderRecordsReadout, pkPosition, 10);
    EXPECT_EQ(tile->pbarProgress->value(), 10);
    // The text travels through the controller; the pkText note carries no text itself and just
    // tells the tile to fetch it.
    a->setThreadText(QStringLiteral("Record 1 of 2"));
    tile->orderProgress(orderRecordsReadout, pkText, 0);
    EXPECT_EQ(tile->progressText(), QStringLiteral("Record 1 of 2"));
    tile->orderProgress(orderRecordsReadout, pkText, 0); // the text was taken: it stays
    EXPECT_EQ(tile->progressText(), QStringLiteral("Record 1 of 2"));

    // The button is disabled by its own click, so a cancellation is asked for once, while the
    // progress stays up until the order reports its end.
    tile->btnCancel->click();
    EXPECT_FALSE(tile->btnCancel->isEnabled());
    EXPECT_EQ(tile->progressText(), QStringLiteral("Canceling…"));

    // A failure ends the progress as well, so the tile never stays disabled.
    tile->orderProgress(orderRecordsReadout, pkFailed, 0);
    EXPECT_FALSE(tile->isProgressShown());
    EXPECT_TRUE(tile->lblStatusLine4->isVisibleTo(tile));
    EXPECT_TRUE(tile->pnlShadowWrapper->isEnabled());
    a->finishOrder();
}

// Counts how often a widget's enabled state changes.
class EnabledChanges : public QObject {
public:
    // The filter sees the widget's events before the widget does. Qt removes it when this object
    // is destroyed, so it may be gone before the widget.
    explicit EnabledChanges(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    // Returning false passes the event on, so counting does not alter how the widget behaves.
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::EnabledChange ? 1 : 0;
        return false;
    }
};

// Behind another view, as behind the live view refreshing every second, a tile is not laid out
// anew for each order; shown again, it shows where the last order stands.
TEST_F(TileTest, ATileBehindAnotherViewShowsTheCurrentStateWhenShown)
{
    HeldController* a = addLogger(101, "A");
    TFrameDatalogger* tile = tileOf(a);
    QStackedWidget window;
    // A stacked widget shows one page at a time and becomes the parent of its pages, so with the
    // other page in front the tile is hidden without being told so itself.
    window.addWidget(view);
    auto* other = new QWidget;
    window.addWidget(other);
    window.show();
    window.setCurrentWidget(other);
    ASSERT_FALSE(tile->isVisible());
    // Installed after the tile is set up, so just the orders below are counted.
    const EnabledChanges changes(tile->pnlShadowWrapper);

    // On a visible tile each order disables the panel and enables it again, ten changes for the
    // five orders; hidden, there must be none.
    for (int tick = 0; tick < 5; ++tick) {
        tile->orderProgress(orderUpdateSensorData, pkStarted, 0);
        tile->orderProgress(orderUpdateSensorData, pkDone, 0);
    }
    EXPECT_EQ(changes.count, 0);

    // One story told to a hidden tile: the notes it receives there, and what it must show once it
    // is in front again.
    struct Case {
        const char* name;
        std::vector<std::pair<TOrderProgressKind, std::uint16_t>> behind;
        bool progressShown;
        int maximum;
        int position;
        QString threadText;  // handed over before the notes
    };
    // The last case begins with the end of an earlier order, which must not cover the start that
    // follows. Position 25 replaces 10, and the second pkText finds no new text and must keep the
    // first.
    const Case cases[] = {
        {"ended behind the other view", {{pkStarted, 0}, {pkMaximum, 40}, {pkPosition, 10}, {pkDone, 0}}, false, 0, 0, {}},
        {"failed behind the other view", {{pkStarted, 0}, {pkFailed, 0}}, false, 0, 0, {}},
        {"still running",
         {{pkDone, 0}, {pkStarted, 0}, {pkMaximum, 40}, {pkPosition, 10}, {pkText, 0}, {pkPosition, 25}, {pkText, 0}},
         true, 40, 25, QStringLiteral("Record 2 of 2")},
    };
    int port = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.setCurrentWidget(other);
        // A new port name each time, with no update call after it: the last check of the loop
        // passes just when the tile refreshes itself on being shown.
        a->QuvPort().comport = QStringLiteral("ttyACM%1").arg(++port);
        // Set before the notes are sent, because the first pkText takes it.
        if (!c.threadText.isEmpty())
            a->setThreadText(c.threadText);
        for (const auto& [kind, value] : c.behind)
            tile->orderProgress(orderRecordsReadout, kind, value);
        window.setCurrentWidget(view);
        EXPECT_EQ(tile->isProgressShown(), c.progressShown);
        EXPECT_EQ(tile->pnlShadowWrapper->isEnabled(), !c.progressShown);
        if (c.progressShown) {
            EXPECT_EQ(tile->pbarProgress->maximum(), c.maximum);
            EXPECT_EQ(tile->pbarProgress->value(), c.position);
            EXPECT_EQ(tile->progressText(), c.threadText);
            // In front again, the tile follows at once: the end of the order clears the progress
            // without another change of page.
            tile->orderProgress(orderRecordsReadout, pkDone, 0);
            EXPECT_FALSE(tile->isProgressShown());
        }
        EXPECT_TRUE(tile->lblStatusLine4->formattedText().endsWith(a->QuvPort().comport));
    }
    // The window is a local object and would delete the view as its child; TearDown would then
    // delete it a second time.
    view->setParent(nullptr);  // the fixture frees it
}

TEST_F(TileTest, FirstFamilyStatusLinesAndRecordStatus)
{
    HeldController* a = addLogger(4711, "Cellar");
    auto* tile = static_cast<TFrameDataloggerQUVT2*>(tileOf(a));
    TQUVT2& quv = *a->QUV();
    quv.REC_PAGE = 4096;
    quv.CFG_TIME = 45000.5;
    // Differs from the configuration time, so a line that showed the wrong one of the two would
    // fail.
    quv.REC_STARTTIME = 45001.25;
    const QString start = QStringLiteral("[B]Start type:[/B] ");

    // Status 1 is recording (green), 2 is idle or full (grey) and 3 is armed, waiting for its
    // start (amber).
    struct Case {
        const char* name;
        std::uint16_t state;
        std::uint8_t recCtrl;
        std::uint8_t startMode;
        QString line3;
        int status;
        QColor color;
    };
    // A full memory wins over the recording control: the first two cases differ in STATE alone,
    // and the first is not shown as recording. The start type appears just while the logger is
    // armed, and an immediate start has no line of its own. The idle case has start mode 2 as
    // well, yet shows nothing.
    const Case cases[] = {
        {"memory full", 0x01, 0x02, 2, {}, 2, QColor(0x72, 0x72, 0x72)},
        {"recording", 0, 0x02, 2, {}, 1, QColor(0x30, 0x90, 0x48)},
        {"armed for a time", 0, 0x01, 2, start + "am " + FormatDateTimeByIndex(0, 45001.25), 3, QColor(0xED, 0xAE, 0x03)},
        {"armed for the button", 0, 0x01, 3, start + "durch Taster", 3, QColor(0xED, 0xAE, 0x03)},
        {"armed for the input", 0, 0x01, 4, start + "durch Steuereingang", 3, QColor(0xED, 0xAE, 0x03)},
        {"armed for an immediate start", 0, 0x01, 1, {}, 3, QColor(0xED, 0xAE, 0x03)},
        {"idle", 0, 0x00, 2, {}, 2, QColor(0x72, 0x72, 0x72)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quv.STATE = c.state;
        quv.REC_CTRL = c.recCtrl;
        quv.REC_STARTMODE = c.startMode;
        tile->updateView(viewUPDATE);
        EXPECT_EQ(tile->lblStatusLine3->formattedText(), c.line3);
        EXPECT_EQ(tile->recordStatus(), c.status);
        EXPECT_EQ(tile->lblRecordStatus->isVisibleTo(tile), c.status != 0);
        // Read from the palette's Disabled group, so the colour has to be set there and not just
        // for enabled widgets.
        if (c.status != 0)
            EXPECT_EQ(tile->lblRecordStatus->palette().color(QPalette::Disabled, QPalette::WindowText), c.color);
    }
    quv.STATE = 0;
    quv.REC_CTRL = 0;
    tile->updateView(viewUPDATE);
    EXPECT_EQ(tile->lblStatusLine1->formattedText(), QStringLiteral("[B]Free memory:[/B] 50%"));
    EXPECT_EQ(tile->lblStatusLine2->formattedText(), "[B]Config:[/B] " + FormatDateTimeByIndex(0, 45000.5));
    EXPECT_EQ(tile->lblStatusLine4->formattedText(), QStringLiteral("[B]COM port:[/B] ttyUSB1"));
    EXPECT_EQ(tile->lblSN->text(), QStringLiteral("S/N: 4711"));
    EXPECT_EQ(tile->lblDeviceModel->text(), QStringLiteral("QUVT"));
    EXPECT_EQ(tile->lblMainLine->text(), QStringLiteral("Cellar"));
    EXPECT_EQ(tile->recordStatus(), 2);
    EXPECT_EQ(tile->objectName(), QStringLiteral("frmLoggerFrame_%1").arg(a->ControllerID()));

    EXPECT_FALSE(tile->imgSDCard->isVisibleTo(tile));
    // The flag alone changes nothing on the screen; the icon follows with the next update.
    quv.INT_CFG.include(cINT_CFG_SDCARD);
    tile->updateView(viewUPDATE);
    EXPECT_TRUE(tile->imgSDCard->isVisibleTo(tile));
    tile->enableFrame(false);
    EXPECT_FALSE(tile->imgSDCard->isVisibleTo(tile));
    tile->enableFrame(true); // only the next refresh shows it again
    EXPECT_FALSE(tile->imgSDCard->isVisibleTo(tile));
}

TEST_F(TileTest, ReadoutBatchEndsAlthoughOneLoggerCouldNotStart)
{
    FailingController* broken = addLogger<FailingController>(201, "Broken");
    HeldController* working = addLogger(202, "Working");
    broken->setSelected(true);
    working->setSelected(true);
    // The selections were made in code and not by clicks, so the view is refreshed before its
    // command is used.
    view->updateView(viewUPDATE);
    // Asks both loggers for their record lists. The failing start must neither stop the loop over
    // the selection nor be counted.
    view->btnReadoutSelected->trigger();
    EXPECT_EQ(view->CounterRecord, 1); // only the order that runs is waited for
    ASSERT_EQ(working->started, std::vector<TOrder>{orderRecordsList});

    // Stands in for the end of an order that a real controller would report. The message is
    // posted, so the view handles it in processEvents() and not before.
    PostOrderMessage(view->Handle(), WM_QUV_ORDER_DONE, working->ControllerID(), orderRecordsList, kOrderSucceeded, 0);
    QCoreApplication::processEvents();
    // The list that was waited for has come in, so the readout of the same logger starts, and the
    // logger leaves the selection.
    EXPECT_EQ(working->started, (std::vector<TOrder>{orderRecordsList, orderRecordsReadout}));
    EXPECT_EQ(view->CounterSelectedRecords, 1);
    EXPECT_FALSE(working->Selected());
}

TEST_F(TileTest, CommandsLeaveOutLoggersWhosePortHasGone)
{
    // A pulled logger keeps its selection behind its disabled tile, and its port name may lead to
    // another logger by now: no command may reach it.
    HeldController* gone = addLogger(101, "Gone");
    HeldController* here = addLogger(102, "Here");
    gone->setSelected(true);
    gone->setActivePort(false);
    tileOf(gone)->updateView(viewDEACTIVATE);
    for (QAction* command : {view->btnViewSetup, view->btnViewRealTime, view->btnStartSelected,
                             view->btnStopSelected, view->btnReadoutSelected, view->tbarFormatSelected})
        EXPECT_FALSE(command->isEnabled()) << command->objectName().toStdString();

    here->setSelected(true);
    tileOf(here)->updateView(viewUPDATE);
    EXPECT_TRUE(view->btnViewSetup->isEnabled()); // one logger to set up, not two
    // One answer more than the single box expected: a second box would get its answer and then
    // fail the count, instead of being left without one.
    boxes->answer(mrYes);
    boxes->answer(mrYes);
    view->tbarFormatSelected->trigger();
    ASSERT_EQ(boxes->shown.size(), 1u);
    // The message opens with the name of the logger to be formatted; the pulled one, added and
    // selected earlier, would otherwise come first.
    EXPECT_TRUE(boxes->shown[0].message.startsWith(QStringLiteral("Here\n")));
    // Ends the held format order, since a logger with a running order would not be free for the
    // commands below.
    here->finishOrder();

    struct Case {
        QAction* command;
        TOrder order;
    };
    // The order each command must start first. A readout begins with the record list, and the
    // records follow later.
    for (const Case& c : {Case{view->btnStartSelected, orderStartMultiple}, Case{view->btnStopSelected, orderStopMultiple},
                          Case{view->btnViewRealTime, orderStartRealTime}, Case{view->btnViewSetup, orderSetup},
                          Case{view->btnReadoutSelected, orderRecordsList}}) {
        SCOPED_TRACE(OrderText(c.order).toStdString());
        c.command->trigger();
        ASSERT_FALSE(here->started.empty());
        EXPECT_EQ(here->started.back(), c.order);
        // Frees the logger for the next command, as the controller never ends an order by itself.
        here->finishOrder();
    }
    // Covers the formatting and the five commands of the loop together.
    EXPECT_TRUE(gone->started.empty());
}

TEST_F(TileTest, ReadoutSkipsALoggerPulledAfterItsRecordList)
{
    HeldController* pulled = addLogger(201, "Pulled");
    HeldController* kept = addLogger(202, "Kept");
    pulled->setSelected(true);
    kept->setSelected(true);
    view->updateView(viewUPDATE);
    view->btnReadoutSelected->trigger();
    ASSERT_EQ(view->CounterRecord, 2);

    // The first of two lists is in while the port is still there. No readout may start yet,
    // because the batch waits until both loggers have answered.
    PostOrderMessage(view->Handle(), WM_QUV_ORDER_DONE, pulled->ControllerID(), orderRecordsList, kOrderSucceeded, 0);
    QCoreApplication::processEvents();
    // The port goes between the two answers, so the view has to look at it again when it starts
    // the readouts, not just when the batch began.
    pulled->setActivePort(false);
    PostOrderMessage(view->Handle(), WM_QUV_ORDER_DONE, kept->ControllerID(), orderRecordsList, kOrderSucceeded, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(pulled->started, std::vector<TOrder>{orderRecordsList});
    EXPECT_EQ(kept->started, (std::vector<TOrder>{orderRecordsList, orderRecordsReadout}));
    // Counts the readouts under way: one, as the pulled logger was left out.
    EXPECT_EQ(view->CounterSelectedRecords, 1);

    // The pulled logger's records were not read: the batch is not reported as read out completely.
    PostOrderMessage(view->Handle(), WM_QUV_ORDER_DONE, kept->ControllerID(), orderRecordsReadout, kOrderSucceeded, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->CounterSelectedRecords, 0);
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(TileTest, UnplugReachesTheLoggerThatHadThePort)
{
    // Another logger came on the port of one that left: two controllers hold the port name.
    HeldController* left = addLogger(101, "Left");
    HeldController* came = addLogger(202, "Came");
    // Overrides the names that addLogger() derived, ttyUSB1 and ttyUSB2, so that both controllers
    // share one.
    left->QuvPort().comport = QStringLiteral("ttyUSB0");
    came->QuvPort().comport = QStringLiteral("ttyUSB0");
    // The active port is all that tells the two apart: a search by name alone could stop at this
    // one, which was added first.
    left->setActivePort(false);
    tileOf(left)->updateView(viewDEACTIVATE);
    view->memComConnLog->clear();

    // Called directly in place of a real removal, which is known by its port name alone.
    view->ProcOnUsbRemoval(nullptr, QString(), QStringLiteral("ttyUSB0"));
    EXPECT_FALSE(came->ActivePort());
    EXPECT_EQ(tileOf(came)->lblStatusLine2->formattedText(), QStringLiteral("No active port!"));
    EXPECT_FALSE(tileOf(came)->pnlShadowWrapper->isEnabled());
    // Compares the end of the text because the log line starts with a time stamp.
    EXPECT_TRUE(view->memComConnLog->toPlainText().endsWith(
        QStringLiteral("Serial number-202 (ttyUSB0): COM port disconnected. Device will be removed.")));
}

TEST_F(TileTest, ConnectionLogLinesByProbeOutcome)
{
    struct Case {
        TQuvPortError error;
        std::int32_t retries;
        std::uint32_t serial;
        bool removal;
        QString text;
    };
    const QString maximum = "Maximum number of attempts reached. No further attempts will be made.";
    // The limit is ten attempts: at 9 the line still names the count, at 10 it says that no more
    // will follow. An unknown error and an unsupported class get neither ending. The class is
    // written in decimal, 0x1234 being 4660.
    const Case cases[] = {
        {qpeUNKNOWN, 0, 0, false, "COM port ttyUSB3: Unknown error."},
        {qpePORT, 9, 0, false, "COM port ttyUSB3: Could not open COM port. (Retrying...:9)"},
        {qpePORT, 10, 0, false, "COM port ttyUSB3: Could not open COM port. " + maximum},
        {qpeCOM, 9, 0, false, "COM port ttyUSB3: Unknown error. (Retrying...:9)"},
        {qpeCOM, 10, 0, false, "COM port ttyUSB3: Unknown error. " + maximum},
        {qpeCLASS, 1, 0, false, "COM port ttyUSB3: Unsupported device type. (4660)!"},
        {qpeOK, 0, 4711, false, "Serial number-4711 (ttyUSB3): Connected successfully."},
        {qpeOK, 0, 4711, true, "Serial number-4711 (ttyUSB3): COM port disconnected. Device will be removed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TQuvPort port;
        port.comport = QStringLiteral("ttyUSB3");
        port.error = c.error;
        port.retry_counter = c.retries;
        port.id_sn = c.serial;
        port.id_class = 0x1234;
        // Emptied for each case, so the text read back below is the one line just written.
        view->memComConnLog->clear();
        view->logConnection(port, c.removal);
        const QString line = view->memComConnLog->toPlainText();
        // The stamp "[yyyy/MM/dd-hh:mm:ss]: " is 23 characters long, which is why the comparison
        // below starts at position 23. Its value depends on the clock, so just its form is
        // checked.
        static const QRegularExpression stamp(R"(^\[\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\]: )");
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
        EXPECT_EQ(line.mid(23), c.text);
    }
}

TEST_F(TileTest, NamesFromTheLoggerAreShownAsTheyStand)
{
    // Names and port names come from outside and may look like markup. The name is shown in a
    // plain-text label and stays as it is; the status line is rich text, so there the angle
    // brackets of the port name have to be escaped.
    HeldController* a = addLogger(7, "<b>Lab</b> & <i>co</i>");
    a->QuvPort().comport = QStringLiteral("/dev/<img src=x>");
    TFrameDatalogger* tile = tileOf(a);
    tile->updateView(viewUPDATE);
    EXPECT_EQ(tile->lblMainLine->textFormat(), Qt::PlainText);
    EXPECT_EQ(tile->lblMainLine->text(), QStringLiteral("<b>Lab</b> & <i>co</i>"));
    EXPECT_EQ(tile->lblStatusLine4->text(),
              QStringLiteral("<b>COM port:</b> /dev/&lt;img src=x&gt;"));
}

TEST_F(TileTest, UnsupportedTileSaysWhyAndCannotBeSelected)
{
    for (const bool updateNotice : {true, false}) {
        SCOPED_TRACE(updateNotice);
        auto* c = static_cast<TControllerUNSUPPORTED*>(
            ControllerList().add(TBaseController::create<TControllerUNSUPPORTED>(false)));
        c->QuvPort().comport = QStringLiteral("ttyUSB5");
        c->QuvPort().id_class = 0x6601;
        c->QuvPort().id_sn = 55;
        c->setActivePort(true);
        c->setUpdateNotice(updateNotice);
        // Selected before the tile exists: creating the tile has to take the selection back.
        c->setSelected(true);
        auto* tile = static_cast<TFrameDatalogger*>(
            createLoggerFrame<TFrameDataloggerUnsupported>(view->fpnlLoggers, *c));
        EXPECT_FALSE(c->Selected());
        tile->updateView(viewACTIVATE);
        EXPECT_EQ(tile->lblMainLine->text(),
                  updateNotice ? QStringLiteral("Newer software required ") : QStringLiteral("Not supported "));
        EXPECT_EQ(tile->lblMainLine->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(tile->lblStatusLine4->formattedText(), QStringLiteral("[B]COM port:[/B] ttyUSB5"));
        EXPECT_FALSE(tile->pnlShadowWrapper->isEnabled());
        // One call in the mark column and one beyond it, since the two select in different ways.
        // Calling FrameClick directly goes past the disabled panel and reaches the guard behind
        // it.
        tile->FrameClick(QPoint(20, 40));
        tile->FrameClick(QPoint(200, 40));
        EXPECT_FALSE(c->Selected());
        // Removed before the next pass creates its own tile; the controller stays in the list
        // until TearDown.
        delete tile;
    }
}

} // namespace
