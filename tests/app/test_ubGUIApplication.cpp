// ctest-label: shell
#include "support/HermeticHome.h"

#include "gui/uFrameLoadingOverlay.h"
#include "app/uGUIApplication.h"
#include "app/uMain.h"
#include "gui/uRibbon.h"
#include "app/datafiles/uViewDataFiles.h"
#include "app/loggers/uViewDataloggers.h"
#include "app/viewer/uViewViewer.h"
#include "app/welcome/uViewWelcome.h"
#include "core/uLangText.h"
#include "core/ubExceptions.h"
#include "core/ucQuvDlg.h"

#include <QAction>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QCoreApplication>
#include <QEvent>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// Drives the GUI application through view switches and checks what the user then sees: the
// ribbon's toolbar groups, the checked switcher button, the current and previous view and the
// status bar. The fixture builds a main window with its application and adds test bars to the data
// files and viewer views before a test activates anything. Two small test views help here, one
// recording its update calls and one throwing from them. Message boxes go to a scripted dialog
// service whose list the tests read. The loading overlay is tested on its own, on a plain widget.
class CountingView : public TQUVView {
public:
    CountingView(QWidget* owner, TBaseController* c) : TQUVView(owner, c) { setObjectName("CountingView"); }
    // Kept in call order, so comparing the whole vector catches a repeated or extra call as well
    // as a missing one.
    std::vector<TUpdateView> calls;
    void updateView(TUpdateView v) override { calls.push_back(v); }
};

// A view whose hooks fail, as a view's refresh may when its data cannot be read.
class FailingView : public TQUVView {
public:
    FailingView(QWidget* owner, TBaseController* c) : TQUVView(owner, c) { setObjectName("FailingView"); }
    // Throws for activation and deactivation alike, so both entering and leaving the view fail.
    void updateView(TUpdateView) override { throw EQuv(QStringLiteral("the view's data is gone")); }
};

class ViewManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp before the main window is built, and the test body is
        // skipped.
        ASSERT_TRUE(quvtest::kHermetic);
        main = std::make_unique<TMainForm>();
        main->setGUIApplication(TBaseGUIApplication::create<TGUIApplication>(*main));
        app = main->GUIApp();
        // The reference is used up before the next addToolbar call, so nothing depends on it
        // staying valid while bars are added.
        TViewToolbar& bar = app->DataFilesView()->BarManager().addToolbar("Files");
        // Parented to the view, so its lifetime follows the view and not the ribbon group that
        // shows it.
        filesAction = new QAction("Import", app->DataFilesView());
        bar.addAction(filesAction);
        // Must not turn up as a ribbon group; dataFilesGroups() leaves it out by the same flag.
        app->DataFilesView()->BarManager().addToolbar("Hidden bar").visible = false;
        app->ViewerView()->BarManager().addToolbar("Chart").addAction(new QAction("Zoom", app->ViewerView()));
    }
    QStringList groups() const { return main->MainTab()->groupCaptions(true); }
    // The switcher and the data files view's visible bars (its own and the test's).
    QStringList dataFilesGroups() const
    {
        QStringList out{LoadLangText(ltViews)};
        for (const TViewToolbar& bar : app->DataFilesView()->BarManager().toolbars())
            if (bar.visible)
                out << bar.caption;
        return out;
    }

    // Declared before main, so it is destroyed after it and outlives the whole window.
    TScopedScriptedQuvDlg boxes;
    std::unique_ptr<TMainForm> main;
    TGUIApplication* app = nullptr;
    QAction* filesAction = nullptr;
};

} // namespace

TEST_F(ViewManagerTest, ToolbarsFollowTheShownView)
{
    const QString views = LoadLangText(ltViews);
    const QString welcome = LoadLangText(ltWelcome); // the welcome view's own group
    app->activateView(app->WelcomeView());
    // The whole list is compared, so a group left over from another view fails too.
    EXPECT_EQ(groups(), (QStringList{views, welcome}));
    // Entry 0 is the welcome view, 1 the data loggers and 2 the data files.
    EXPECT_TRUE(app->SwitcherList()[0].ToolbarBtn->isChecked());

    app->activateView(app->DataFilesView());
    EXPECT_EQ(groups(), dataFilesGroups());
    EXPECT_EQ(main->MainTab()->group("Files")->actions(), QList<QAction*>{filesAction});
    EXPECT_TRUE(app->SwitcherList()[2].ToolbarBtn->isChecked());
    EXPECT_FALSE(app->SwitcherList()[0].ToolbarBtn->isChecked());
    // The window is not shown in this test, so isVisible() would be false for both views;
    // isVisibleTo() asks whether the view would appear along with the window.
    EXPECT_TRUE(app->DataFilesView()->isVisibleTo(main.get()));
    EXPECT_FALSE(app->WelcomeView()->isVisibleTo(main.get()));

    app->activateView(app->WelcomeView());
    EXPECT_EQ(groups(), (QStringList{views, welcome}));
    EXPECT_EQ(app->PreviousView(), app->DataFilesView());
    filesAction->trigger(); // the view's action outlives the group that showed it
}

TEST_F(ViewManagerTest, ViewerHidesTheSwitcherAndThePreviousViewReturns)
{
    app->activateView(app->DataFilesView());
    app->activateView(app->ViewerView());
    // The viewer's own bars at their places (the real-time bar stays hidden in file mode), the
    // test's bar after them.
    EXPECT_EQ(groups(), (QStringList{LoadLangText(ltViewer_59984), LoadLangText(ltChartTools_60031), "Chart",
                                     LoadLangText(ltChartExport_60000)}));
    app->activatePreviousView();
    EXPECT_EQ(app->CurrentView(), app->DataFilesView());
    EXPECT_EQ(groups(), dataFilesGroups());
}

TEST_F(ViewManagerTest, PreviousViewThatWasFreedIsNotReturnedTo)
{
    // A logger's setup view is freed when its logger has gone, while the manager remembers it.
    auto* setup = new CountingView(main.get(), nullptr);
    app->activateView(setup);
    app->activateView(app->WelcomeView());
    // The QWidget destructor takes the view out of its parent's children, so main does not delete
    // it a second time.
    delete setup;
    EXPECT_EQ(app->PreviousView(), nullptr);
    // With no previous view left, the call keeps the current one.
    app->activatePreviousView();
    EXPECT_EQ(app->CurrentView(), app->WelcomeView());
}

TEST_F(ViewManagerTest, SwitcherButtonsActivateTheirViews)
{
    app->activateView(app->WelcomeView());
    // Cleared first, so that the true value expected below has to come from the button.
    app->setViewChangedByUser(false);
    ASSERT_EQ(app->SwitcherList().size(), 3u);
    app->SwitcherList()[1].ToolbarBtn->trigger();
    EXPECT_EQ(app->CurrentView(), reinterpret_cast<TQUVView*>(app->DataloggersView()));
    EXPECT_TRUE(app->ViewChangedByUser());
    for (const auto& item : app->SwitcherList())
        EXPECT_FALSE(item.PNG.isNull()) << item.Caption.toStdString();
}

TEST_F(ViewManagerTest, ActivatingTheShownViewDoesNothing)
{
    auto* view = static_cast<CountingView*>(app->addView(&createView<CountingView>, QString(), QString()));
    app->activateView(view);
    app->activateView(view);
    // One entry: the second activation neither repeats viewACTIVATE nor sends viewDEACTIVATE.
    EXPECT_EQ(view->calls, std::vector<TUpdateView>{viewACTIVATE});
    app->activateView(app->WelcomeView());
    EXPECT_EQ(view->calls, (std::vector<TUpdateView>{viewACTIVATE, viewDEACTIVATE}));
}

TEST_F(ViewManagerTest, FailingViewHookIsReportedAndTheSwitchCompletes)
{
    auto* failing = app->addView(&createView<FailingView>, QString(), QString());
    app->activateView(app->WelcomeView());
    EXPECT_NO_THROW(app->activateView(failing));
    EXPECT_EQ(app->CurrentView(), failing);
    EXPECT_TRUE(main->StatusBar()->currentMessage().contains("the view's data is gone"));
    EXPECT_TRUE(app->WelcomeView()->updatesEnabled()) << "the previous view does not stay frozen";
    EXPECT_FALSE(app->WelcomeView()->isVisibleTo(main.get()));

    // Leaving it fails too; the button's slot still sees no exception.
    main->StatusBar()->clearMessage();
    EXPECT_NO_THROW(app->SwitcherList()[2].ToolbarBtn->trigger());
    EXPECT_EQ(app->CurrentView(), app->DataFilesView());
    EXPECT_TRUE(failing->updatesEnabled());
    EXPECT_FALSE(main->StatusBar()->currentMessage().isEmpty());
}

// Live refreshes report one after another, several to a tick: each text is readable at once, but
// the bar is drawn once with the latest instead of once per text.
TEST_F(ViewManagerTest, StatusTextsInOnePassArePaintedOnceWithTheLatest)
{
    main->resize(900, 600);
    // A hidden widget gets no paint events, so the window has to be shown.
    main->show();
    // Gets the first paints done before the spy starts to record.
    QCoreApplication::processEvents();
    QStatusBar* bar = main->StatusBar();
    QStringList painted;
    struct PaintSpy : QObject {
        QStatusBar* bar;
        QStringList* painted;
        PaintSpy(QStatusBar* b, QStringList* p) : bar(b), painted(p) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == bar && event->type() == QEvent::Paint)
                painted->append(bar->currentMessage());
            // Lets the event go on, so the bar still paints itself.
            return false;
        }
    } spy(bar, &painted);
    bar->installEventFilter(&spy);

    QString last;
    for (int i = 1; i <= 8; ++i) {
        last = QStringLiteral("Updated RT for controller:%1").arg(i);
        app->showStatus(0, last);
        EXPECT_EQ(bar->currentMessage(), last);
    }
    // The loop above never returns to the event loop, so a paint recorded by now would mean an
    // immediate repaint.
    EXPECT_TRUE(painted.isEmpty()) << painted.join(" | ").toStdString();
    QCoreApplication::processEvents();
    // Without this the next check would pass on an empty list, since 0 equals 0.
    ASSERT_FALSE(painted.isEmpty()) << "the latest text is drawn with the next pass";
    // More than one paint is accepted as long as each shows the text for controller 8.
    EXPECT_EQ(painted.count(last), painted.size()) << painted.join(" | ").toStdString();
    EXPECT_TRUE(bar->updatesEnabled());

    // A bar whose window is frozen (a view switch in progress) still takes the text.
    main->setUpdatesEnabled(false);
    app->showStatus(0, QStringLiteral("frozen"));
    main->setUpdatesEnabled(true);
    EXPECT_EQ(bar->currentMessage(), QStringLiteral("frozen"));
    // Qt re-enables children along with their window except those switched off explicitly, so this
    // fails if showStatus left the bar switched off.
    EXPECT_TRUE(bar->updatesEnabled());
    bar->removeEventFilter(&spy);
}

TEST_F(ViewManagerTest, MissingSwitcherPictureGivesOneErrorBox)
{
    app->addView(&createView<CountingView>, "Extra", "rPNGNoSuchPicture");
    // Fatal, because the next lines read the first box.
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].type, mtError);
    EXPECT_TRUE(boxes->shown[0].message.startsWith("PNG Icon failed to load: "));
    // The entry is added all the same, just without a picture.
    EXPECT_TRUE(app->SwitcherList().back().PNG.isNull());
}

TEST_F(ViewManagerTest, WorkInProgressNoticeAndHelpPage)
{
    app->showWorkInProgressDialog();
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].message, LoadLangText(ltTheSelectedFunctionalityIsPlanned));
    app->viewFAQ();
    EXPECT_TRUE(main->isBackstageOpen());
    EXPECT_EQ(main->backstagePages->currentRow(), TMainForm::bsTabFAQ);
}

TEST_F(ViewManagerTest, DisabledCommandsLookDisabled)
{
    app->activateView(app->DataFilesView());
    main->resize(1200, 800);
    main->show();
    QCoreApplication::processEvents();
    QToolButton* button = nullptr;
    for (QToolButton* b : main->MainTab()->findChildren<QToolButton*>())
        if (b->defaultAction() == filesAction)
            button = b;
    ASSERT_NE(button, nullptr);
    // The darkest pixel of the button, its label or icon: a disabled command is drawn lighter.
    const auto darkest = [button] {
        const QImage image = button->grab().toImage();
        // Starts at the highest lightness, so the first darker pixel replaces it.
        int least = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                least = std::min(least, QColor(image.pixel(x, y)).lightness());
        return least;
    };
    // Measured before the action is disabled, as the reference for the comparison.
    const int enabled = darkest();
    filesAction->setEnabled(false);
    QCoreApplication::processEvents();
    // The margin is on the 0 to 255 scale: if the enabled button's darkest pixel is 40, the
    // disabled one's must be above 100.
    EXPECT_GT(darkest(), enabled + 60);
}

TEST_F(ViewManagerTest, ANarrowWindowScrollsTheRibbonInsteadOfCuttingCaptions)
{
    SetLanguage(langGerman);
    app->activateView(app->DataloggersView());
    main->resize(500, 700);
    main->show();
    QCoreApplication::processEvents();
    int buttons = 0;
    for (QToolButton* b : main->MainTab()->findChildren<QToolButton*>()) {
        // Checks just the large buttons on show; the others have no caption under an icon that
        // could be cut.
        if (!b->isVisible() || b->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
            continue;
        ++buttons;
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
    // Keeps the loop from passing without having checked anything: at least four buttons must have
    // been measured.
    EXPECT_GT(buttons, 3);
    // The language is set for the whole process, so later tests must not inherit German.
    SetLanguage(langEnglish);
}

TEST(LoadingOverlay, ProgressRules)
{
    QWidget parent;
    parent.resize(400, 300);
    parent.show();
    // Declared after parent, so it is destroyed first and leaves the parent's children before the
    // parent deletes them.
    TFrameLoadingOverlay overlay(&parent);
    EXPECT_FALSE(overlay.isVisibleTo(&parent));
    EXPECT_EQ(overlay.geometry(), parent.rect());
    EXPECT_FALSE(overlay.CancelButton()->isVisibleTo(&overlay));

    overlay.SetMax(100);
    // Positions are clamped to the range from 0 to the maximum: 150 becomes 100, and -5 below
    // becomes 0.
    overlay.SetProgress(150);
    EXPECT_EQ(overlay.GetProgress(), 100);
    overlay.SetProgress(-5);
    EXPECT_EQ(overlay.GetProgress(), 0);
    overlay.StepBy(30);
    EXPECT_EQ(overlay.GetProgress(), 30);

    overlay.SetMarquee(true);
    // Dropped, not stored for later: the position stays at the 30 reached by StepBy.
    overlay.SetProgress(70);
    EXPECT_EQ(overlay.GetProgress(), 30) << "the marquee ignores positions";
    overlay.SetMax(0);
    EXPECT_TRUE(overlay.Marquee()) << "SetMax(0) leaves the marquee running";
    EXPECT_EQ(overlay.GetMax(), 0);
    // A positive maximum ends the marquee, unlike the 0 above.
    overlay.SetMax(10);
    EXPECT_FALSE(overlay.Marquee());

    int cancels = 0;
    // The comparison adds 1 only if the overlay passes itself as the sender.
    overlay.OnCancel = [&](TFrameLoadingOverlay* sender) { cancels += sender == &overlay; };
    overlay.SetCancelVisible(true);
    overlay.SetCancelEnabled(true);
    // click() does nothing on a disabled button, so the button is enabled first.
    overlay.CancelButton()->click();
    EXPECT_EQ(cancels, 1);
    overlay.Reset();
    EXPECT_EQ(overlay.GetMax(), 0);
    EXPECT_FALSE(overlay.CancelButton()->isEnabled());
    // The overlay has to follow its parent's size without being told.
    parent.resize(500, 200);
    EXPECT_EQ(overlay.geometry(), QRect(0, 0, 500, 200));
}
