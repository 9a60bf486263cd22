// ctest-label: wizard
// The wizard base: which page opens, which buttons show, the result codes of Finish, Cancel, Esc
// and a refusing setValues, and where ShowModalQuvCfg takes the work copy from.
#include "control/uControllerQUVT2.h"
#include "core/uLangText.h"
#include "core/ubQUV.h"
#include "core/ubSections.h"
#include "gui/ubWizard.h"
#include "support/WizardShown.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::whenShown;

namespace {

// Runs TBaseWizard through its modal calls, using a subclass whose setValues and ApplyWizzard
// results the tests control. A test sets the switches, queues its clicks with whenShown and then
// calls a ShowModal method, which returns a result code once the wizard closes or setValues
// refuses. The queued action must be registered before that call and must end by closing the
// wizard. It stores what it sees in local variables, which are compared after the return. The
// controller tests trace the source of the work copy by giving the live and stored data different
// names.
class PagesWizard : public TBaseWizard {
public:
    PagesWizard(QWidget* owner, TBaseController* controller, int pages) : TBaseWizard(owner, controller)
    {
        for (int i = 0; i < pages; ++i)
            addPage(new QLabel(QStringLiteral("page %1").arg(i)), QStringLiteral("Title %1").arg(i));
    }
    bool accept = true;
    // Takes effect only while overrideApply is true; otherwise the base class supplies the result.
    int applyResult = wrKeptInMemory;
    bool overrideApply = false;
    // Runs inside setValues before accept is returned, so it can observe the wizard and the work
    // copy even when the wizard is refused.
    std::function<void()> onValues;
    int valuesCalls = 0;

protected:
    bool setValues() override
    {
        ++valuesCalls;
        if (onValues)
            onValues();
        return accept;
    }
    int ApplyWizzard() override { return overrideApply ? applyResult : TBaseWizard::ApplyWizzard(); }
};

// The page count is part of the type because create is called with just an owner and a controller,
// leaving no place for a third constructor argument.
template <int N>
class Wizard : public PagesWizard {
public:
    Wizard(QWidget* owner, TBaseController* controller) : PagesWizard(owner, controller, N) {}
};

} // namespace

TEST(WizardBase, RefusingSetValuesGivesTwoAndNeverShows)
{
    auto wizard = TBaseWizard::create<Wizard<2>>(nullptr, nullptr);
    wizard->accept = false;
    bool everShown = false;
    // Samples visibility while setValues runs, since the check after the return can't tell whether
    // the wizard had been shown and closed again.
    wizard->onValues = [&] { everShown = everShown || wizard->isVisible(); };
    EXPECT_EQ(wizard->ShowModalGeneric(), 2);
    EXPECT_FALSE(everShown);
    EXPECT_FALSE(wizard->isVisible());
}

TEST(WizardBase, ButtonsAndFirstPage)
{
    struct Case {
        const char* name;
        int pages;
        bool skipFirst;
        int openPage;
        bool backVisible;
    };
    // Skipping applies only if another page exists: one page with skip still opens page 0, while
    // three pages with skip open page 1. Back depends on the page count, so it is visible with
    // three pages even on page 0.
    const Case cases[] = {
        {"one page", 1, false, 0, false},
        {"one page, skip", 1, true, 0, false},
        {"three pages", 3, false, 0, true},
        {"three pages, skip", 3, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PagesWizard> wizard = c.pages == 1
            ? std::unique_ptr<PagesWizard>(TBaseWizard::create<Wizard<1>>(nullptr, nullptr))
            : std::unique_ptr<PagesWizard>(TBaseWizard::create<Wizard<3>>(nullptr, nullptr));
        wizard->setSkipFirstPage(c.skipFirst);
        // The start values can't pass by accident: no page has index -1, and the buttons expected
        // to be hidden start as visible.
        int openPage = -1;
        bool backVisible = true;
        bool helpVisible = true;
        bool customVisible = true;
        // Visibility is read while the wizard is open, because isVisible is false for every child
        // of a hidden window.
        whenShown(*wizard, [&] {
            openPage = wizard->currentPageIndex();
            backVisible = wizard->btnBack->isVisible();
            helpVisible = wizard->btnHelp->isVisible();
            customVisible = wizard->btnCustom->isVisible();
            wizard->btnFinish->click();
        });
        EXPECT_EQ(wizard->ShowModalGeneric(), 1);
        EXPECT_EQ(openPage, c.openPage);
        EXPECT_EQ(backVisible, c.backVisible);
        EXPECT_FALSE(helpVisible);
        EXPECT_FALSE(customVisible);
    }
}

TEST(WizardBase, NavigationSkipsHiddenPages)
{
    auto wizard = TBaseWizard::create<Wizard<3>>(nullptr, nullptr);
    wizard->setPageVisible(1, false);
    // Holds page indexes and one enabled flag stored as 0 or 1. The expected 0, 2, 0, 0 means:
    // start on page 0, Next jumps over hidden page 1 to page 2, Next is then disabled, and Back
    // returns to page 0.
    std::vector<int> seen;
    whenShown(*wizard, [&] {
        seen.push_back(wizard->currentPageIndex());
        wizard->btnNext->click();
        seen.push_back(wizard->currentPageIndex());
        seen.push_back(wizard->btnNext->isEnabled());
        wizard->btnBack->click();
        seen.push_back(wizard->currentPageIndex());
        wizard->btnCancel->click();
    });
    EXPECT_EQ(wizard->ShowModalGeneric(), 2);
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 0, 0}));
}

TEST(WizardBase, ResultCodes)
{
    struct Case {
        const char* name;
        std::function<void(PagesWizard&)> act;
        int expected;
    };
    const Case cases[] = {
        {"cancel", [](PagesWizard& w) { w.btnCancel->click(); }, 2},
        {"escape",
         [](PagesWizard& w) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&w, &esc);
         },
         2},
        {"close button", [](PagesWizard& w) { w.close(); }, 2},
        {"finish, base apply", [](PagesWizard& w) { w.btnFinish->click(); }, 1},
        {"finish, write order",
         [](PagesWizard& w) {
             w.overrideApply = true;
             w.applyResult = wrApplyAndStart;
             w.btnFinish->click();
         },
         333333},
        {"finish refused stays open, then cancel",
         [](PagesWizard& w) {
             w.overrideApply = true;
             // A result of 0 from ApplyWizzard refuses Finish and leaves the wizard open.
             w.applyResult = 0;
             w.btnFinish->click();
             // Cancel is clicked only if the wizard is still open. Without this condition, a click
             // after an unwanted close could hide the failure behind the expected 2.
             if (w.isVisible())
                 w.btnCancel->click();
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wizard = TBaseWizard::create<Wizard<2>>(nullptr, nullptr);
        whenShown(*wizard, [&] { c.act(*wizard); });
        EXPECT_EQ(wizard->ShowModalGeneric(), c.expected);
    }
}

TEST(WizardBase, CaptionsFollowTheLanguage)
{
    // Set before the wizard is created, as the captions are read without showing it. The
    // ampersands are part of the button text and mark the shortcut letters.
    SetLanguage(langGerman);
    auto wizard = TBaseWizard::create<Wizard<2>>(nullptr, nullptr);
    EXPECT_EQ(wizard->btnBack->text(), QStringLiteral("&Zurück"));
    EXPECT_EQ(wizard->btnNext->text(), QStringLiteral("&Weiter"));
    EXPECT_EQ(wizard->btnFinish->text(), QStringLiteral("&Fertig stellen"));
    EXPECT_EQ(wizard->btnCancel->text(), QStringLiteral("&Abbrechen"));
    EXPECT_EQ(wizard->btnHelp->text(), QStringLiteral("&Hilfe"));
    SetLanguage(langEnglish);
}

TEST(WizardBase, ConfigWorkCopyComesFromStoredOnceASectionWasRead)
{
    auto controller = TBaseController::create<TControllerQUVT2>(false);
    auto* live = dynamic_cast<TQUV*>(controller->QUV());
    auto* stored = dynamic_cast<TQUV*>(controller->QUVStored());
    auto* work = dynamic_cast<TQUV*>(controller->QUVWork());
    ASSERT_TRUE(live && stored && work);
    live->QUVNAME = QStringLiteral("live");
    stored->QUVNAME = QStringLiteral("stored");
    TSection* record = controller->Sections().getItem(1);

    QString seen;
    // Opens a fresh wizard that refuses its values, so the call returns 2 without waiting for a
    // click. The name is captured inside setValues, which shows that the work copy has been filled
    // by then.
    auto run = [&] {
        auto wizard = TBaseWizard::create<Wizard<2>>(nullptr, nullptr);
        wizard->accept = false;
        wizard->onValues = [&] { seen = work->QUVNAME; };
        EXPECT_EQ(wizard->ShowModalQuvCfg(controller.get(), record), 2);
        EXPECT_EQ(wizard->CfgSection(), record);
    };
    run();
    EXPECT_EQ(seen, QStringLiteral("live"));
    // Any section read, whatever section is edited.
    controller->Sections().getItem(2)->isRead = true;
    // Section 2 is now marked as read while section 1 is still the one edited. The result changes
    // from "live" to "stored", so the work copy is filled anew on each call.
    run();
    EXPECT_EQ(seen, QStringLiteral("stored"));
}

TEST(WizardBase, CustomButtonSwitchesSourceAndHidesItself)
{
    auto controller = TBaseController::create<TControllerQUVT2>(false);
    dynamic_cast<TQUV*>(controller->QUV())->QUVNAME = QStringLiteral("live");
    dynamic_cast<TQUV*>(controller->QUVStored())->QUVNAME = QStringLiteral("stored");
    auto* work = dynamic_cast<TQUV*>(controller->QUVWork());

    auto wizard = TBaseWizard::create<Wizard<2>>(nullptr, nullptr);
    QString afterClick;
    bool customVisible = true;
    QString caption;
    whenShown(*wizard, [&] {
        // The button is hidden by default, so the test shows it first; otherwise finding it hidden
        // after the click would prove nothing.
        wizard->btnCustom->show();
        wizard->btnCustom->click();
        // Read straight after the click, so the work copy has to be replaced before click returns.
        afterClick = work->QUVNAME;
        customVisible = wizard->btnCustom->isVisible();
        caption = wizard->btnCustom->text();
        wizard->btnCancel->click();
    });
    EXPECT_EQ(wizard->ShowModalQuv(controller.get()), 2);
    EXPECT_EQ(afterClick, QStringLiteral("stored"));
    EXPECT_FALSE(customVisible);
    EXPECT_EQ(caption, LoadLangText(ltLoadDeviceSettings));
    // The switch to the stored source outlasts the closing of the wizard, even by Cancel.
    EXPECT_TRUE(wizard->IsConfigStored());
}
