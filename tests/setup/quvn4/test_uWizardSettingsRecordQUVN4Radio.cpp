// ctest-label: setup wizard sim
// The Wi-Fi and BLE pages of the second family's recording wizard on a simulated logger, once
// with its WLAN module and once with BLE: what they show of the logger read through the
// controller, that their edits reach the logger's bytes, the time words' clamp, the page rules,
// the password's reveal and the refused entries.
#include "support/Shots.h"
#include "control/ControlTestSupport.h"
#include "control/N4LoggerRig.h"
#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "core/ubSections.h"
#include "core/ucQuvDlg.h"
#include "setup/wizards/SelectionWizardRig.h"
#include "setup/quvn4/uWizardSettingsRecordQUVN4.h"
#include "sim/SimQUVN4.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include <functional>

using namespace quv;
using Wizard = TWizardSettingsRecordQUVN4;

namespace {

// These values decide which radio the simulated logger has, and with it whether the wizard shows
// the Wi-Fi page or the BLE pages.
constexpr std::uint16_t kWlan = 2;
constexpr std::uint16_t kBle = 1;

std::uint16_t word(int hour, int minute)
{
    // Packs a time the way TimeToTimeWord does: word(7, 30) is 7 * 256 + 30 = 1822, or 0x071E. The
    // range is not checked, and the tests use that to build words such as 30:60 that are no time
    // of day.
    return static_cast<std::uint16_t>(hour * 256 + minute);
}

// The four password characters as the logger's word holds them, first character lowest.
std::uint32_t passwordWord(const char (&text)[5])
{
    // Runs from the last character to the first, so the first ends in the lowest byte: "ab1 "
    // gives 0x20316261. The parameter type takes exactly four characters and the terminator. The
    // cast to unsigned char keeps characters above 0x7F from filling the upper bytes with ones.
    std::uint32_t w = 0;
    for (int i = 3; i >= 0; --i)
        w = w << 8 | static_cast<unsigned char>(text[i]);
    return w;
}

struct Rig : quvtest::N4Rig {
    // The shared logger with the radio settings `radio` gives it.
    explicit Rig(std::uint16_t keType, const std::function<void(quvsim::N4Settings&)>& radio = {})
        : N4Rig(MakeID(2, 24), keType, MakeID(2, 26),
                [radio](quvsim::SimQUVN4& n4) {
                    // The shared description comes first and `radio` changes it afterwards, so a
                    // test names only the settings it needs. The check below is there because
                    // calling an empty std::function throws.
                    quvtest::describeLoggerN4(n4);
                    if (radio)
                        radio(n4.n4);
                })
    {
        readAll();
    }

    // Runs the wizard on the record section; `act` drives it once it is shown.
    int runWizard(const std::function<void(Wizard&)>& act)
    {
        const auto wizard = TBaseWizard::create<Wizard>(nullptr, nullptr);
        // Set up before the modal call, which lasts until the wizard closes. `act` therefore has
        // to finish or cancel the wizard itself.
        quvtest::whenShown(*wizard, [&] { act(*wizard); });
        return wizard->ShowModalQuvCfg(controller, &section(orderReadCfgRecord));
    }
    // Runs the wizard, lets `act` edit it, and writes what Finish stored to the logger.
    void editAndWrite(const std::function<void(Wizard&)>& act)
    {
        // Finishes from whatever page `act` leaves open. The bytes a test checks afterwards come
        // from the controller's write of the model, not from the wizard directly.
        const int result = runWizard([&](Wizard& w) {
            act(w);
            w.chkApplySettings->setChecked(true);
            w.btnFinish->click();
        });
        ASSERT_EQ(result, wrApply);
        expectSuccess(orderApplyConfig);
    }
    // Runs the wizard, lets `act` edit it and keeps what Finish stored in memory.
    TQUVN4& editAndKeep(const std::function<void(Wizard&)>& act)
    {
        const int result = runWizard([&](Wizard& w) {
            act(w);
            w.btnFinish->click();
        });
        // EXPECT and not ASSERT, which needs a function that returns void. The reference returned
        // is to the stored model itself, not to a snapshot, so a later Finish can change what it
        // shows.
        EXPECT_EQ(result, wrKeptInMemory);
        return stored();
    }
};

// Next until the page is shown, as a user gets there (the page rules run on the way).
void goTo(Wizard& w, int page)
{
    // Moves forward only, with a limited number of clicks, so a page that refuses Next ends in the
    // failed check below and not in an endless loop. Asking for a hidden or an earlier page fails
    // that check too.
    for (int step = 0; step < w.pageCount() && w.currentPageIndex() < page; ++step)
        w.btnNext->click();
    ASSERT_EQ(w.currentPageIndex(), page);
}

void choose(const QButtonGroup* group, int item)
{
    // click() and not setChecked(), because only a click also emits clicked(), as it does for a
    // user. The id must belong to the group, since button() returns null otherwise.
    group->button(item)->click();
}

void mouse(QWidget* widget, QEvent::Type type)
{
    const QPointF at(widget->rect().center());
    // Qt reports the buttons held after the event: the left one for a press, none for a release.
    // sendEvent delivers at once, so the caller can check the effect on its next line.
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

std::vector<bool> ticked(const std::array<QCheckBox*, 7>& boxes)
{
    std::vector<bool> states;
    for (const QCheckBox* box : boxes)
        states.push_back(box->isChecked());
    return states;
}

class RecordWizardRadioN4 : public ::testing::Test {
protected:
    void TearDown() override { ControllerList().clear(); }
    TScopedScriptedQuvDlg dialogs;
};

} // namespace

TEST(RecordWizardRadioN4Helpers, TimeWordsClampWhenReadAndDropSeconds)
{
    // Hour and minute are limited separately: 0x0A50 holds 10 and 80 and gives 10:59, 0x2005 holds
    // 32 and 5 and gives 23:05. Limiting the whole word to 5947 would not do, as 0x0A50 is only
    // 2640 and would pass with 80 minutes.
    const struct {
        std::uint16_t word;
        QTime time;
    } reads[] = {
        {5947, QTime(23, 59)}, {0x0000, QTime(0, 0)}, {0x071E, QTime(7, 30)},
        {0x1E3C, QTime(23, 59)}, {0x0A50, QTime(10, 59)}, {0x2005, QTime(23, 5)}, {0xFFFF, QTime(23, 59)},
    };
    for (const auto& r : reads)
        EXPECT_EQ(TimeWordToTime(r.word), r.time) << r.word;
    EXPECT_EQ(TimeToTimeWord(QTime(23, 59)), 5947);
    EXPECT_EQ(TimeToTimeWord(QTime(7, 30, 45)), 0x071E) << "seconds dropped";
}

TEST_F(RecordWizardRadioN4, WlanShowsTheLoggersScheduleAndEditsReachItsBytes)
{
    Rig rig(kWlan, [](quvsim::N4Settings& s) {
        // 0x0014 is 0x04 for the schedule plus 0x10 for power saving. In the weekday value bit 0
        // is Sunday, so 0x22 = 0x02 + 0x20 is Monday and Friday.
        s.wlanCfg = 0x0014;            // by the schedule, power saving
        s.wlanWeekdays = 0x22;         // Monday, Friday
        s.wlanFrom = word(7, 30);
        s.wlanTo = word(12, 0);
        s.wlanFrom2 = word(13, 0);
        s.wlanTo2 = word(30, 60);      // no time of day: read as 23:59
    });
    rig.editAndWrite([](Wizard& w) {
        EXPECT_TRUE(w.isPageVisible(Wizard::wzpWLAN));
        for (const int page : {int(Wizard::wzpBLEInfo), int(Wizard::wzpBLESettings), int(Wizard::wzpBLEBaseStation),
                               int(Wizard::wzpBLEPassword)})
            EXPECT_FALSE(w.isPageVisible(page)) << page;
        EXPECT_EQ(w.rgAutoConnectItems->checkedId(), 3);
        EXPECT_EQ(ticked({w.chkSunday, w.chkMonday, w.chkTuesday, w.chkWednesday, w.chkThursday, w.chkFriday,
                          w.chkSaturday}),
                  (std::vector<bool>{false, true, false, false, false, true, false}));
        EXPECT_TRUE(w.chkSunday->isEnabled()) << "the schedule can be edited";
        EXPECT_EQ(w.teInterval1Start->time(), QTime(7, 30));
        EXPECT_EQ(w.teInterval1End->time(), QTime(12, 0));
        // The second window shows as on because it starts at 13:00, after the first one ends at
        // 12:00.
        EXPECT_TRUE(w.chgInterval2->isChecked());
        EXPECT_EQ(w.teInterval2End->time(), QTime(23, 59));
        EXPECT_TRUE(w.chkLowPowerMode->isChecked());
        EXPECT_TRUE(w.chkAutoStart->isHidden()) << "firmware 2.24 has no autostart";
        goTo(w, Wizard::wzpWLAN);
        EXPECT_TRUE(w.flblWLANRecordDurationInfo->text().contains(QStringLiteral("comparatively more energy")));
    });
    rig.withLogger([](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(n4.n4.wlanCfg, 0x0014);
        EXPECT_EQ(n4.n4.wlanWeekdays, 0x22);
        EXPECT_EQ(n4.n4.wlanFrom, word(7, 30));
        EXPECT_EQ(n4.n4.wlanTo2, 5947) << "written back clamped";
    });

    // Opens on what the first run stored. Monday off and Sunday on turn 0x22 into 0x21, and
    // dropping power saving turns 0x0014 into 0x0004.
    rig.editAndWrite([](Wizard& w) {
        w.chkMonday->setChecked(false);
        w.chkSunday->setChecked(true);
        w.teInterval1End->setTime(QTime(11, 45));
        w.chgInterval2->setChecked(false);
        w.chkLowPowerMode->setChecked(false);
    });
    rig.withLogger([](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(n4.n4.wlanCfg, 0x0004);
        EXPECT_EQ(n4.n4.wlanWeekdays, 0x21);
        EXPECT_EQ(n4.n4.wlanFrom, word(7, 30));
        EXPECT_EQ(n4.n4.wlanTo, word(11, 45));
        // Switching the second window off is stored by repeating the first. On the next read the
        // copy does not start after the first window ends, so it shows as off again.
        EXPECT_EQ(n4.n4.wlanFrom2, word(7, 30)) << "without a second window: the first twice";
        EXPECT_EQ(n4.n4.wlanTo2, word(11, 45));
    });
}

TEST_F(RecordWizardRadioN4, EachWlanChoiceStoresItsBits)
{
    struct Case {
        const char* name;
        std::uint16_t firmware;
        std::function<void(Wizard&)> edit;
        std::uint16_t cfg, days;
    };
    // Each choice has a bit of its own: 0x01 for a full page, 0x02 for every hour and 0x04 for the
    // schedule; 0x10 adds power saving and 0x20 the autostart. Among these cases only the full
    // page choice stores 128 as its days.
    const Case cases[] = {
        {"off", 0, [](Wizard& w) { choose(w.rgAutoConnectItems, 0); }, 0x0000, 0},
        {"page full", 0, [](Wizard& w) { choose(w.rgAutoConnectItems, 1); }, 0x0001, 128},
        {"every hour, power saving", 0,
         [](Wizard& w) {
             choose(w.rgAutoConnectItems, 2);
             w.chkLowPowerMode->setChecked(true);
         },
         0x0012, 0},
        {"schedule without days", 0,
         [](Wizard& w) {
             choose(w.rgAutoConnectItems, 3);
             w.chkMonday->setChecked(false);
         },
         0x0004, 0},
        {"autostart shown", MakeID(2, 50),
         [](Wizard& w) {
             EXPECT_FALSE(w.chkAutoStart->isHidden());
             choose(w.rgAutoConnectItems, 0);
             w.chkAutoStart->setChecked(true);
         },
         0x0020, 0},
    };
    Rig rig(kWlan, [](quvsim::N4Settings& s) {
        // The first case expects 0x0000, so Finish has to drop the autostart bit even though its
        // box is hidden.
        s.wlanCfg = 0x0024; // the schedule and an autostart bit firmware 2.24 does not know
        s.wlanWeekdays = 0x02;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.expectSuccess(orderReadCfgRecord);
        if (c.firmware)
            rig.stored().ID.VER = c.firmware;
        const TQUVN4& stored = rig.editAndKeep([&](Wizard& w) {
            w.chkLowPowerMode->setChecked(false); // what the case before kept
            c.edit(w);
            // The days can be edited only while the schedule, choice 3, is selected.
            EXPECT_EQ(w.chkMonday->isEnabled(), w.rgAutoConnectItems->checkedId() == 3);
        });
        EXPECT_EQ(stored.WLAN_CFG, c.cfg);
        EXPECT_EQ(stored.WLAN_TIME_CFG, c.days);
    }
}

TEST_F(RecordWizardRadioN4, ASecondWindowNotAfterTheFirstReadsBackOff)
{
    Rig rig(kWlan, [](quvsim::N4Settings& s) {
        s.wlanCfg = 0x0004;
        s.wlanFrom = word(8, 0);
        s.wlanTo = word(10, 0);
        s.wlanFrom2 = word(9, 0); // starts inside the first window
        s.wlanTo2 = word(11, 0);
    });
    // 9:00 lies before 10:00, where the first window ends, so the second counts as not set. Finish
    // then stores the first window in its place, and 9:00 to 11:00 is not kept.
    const TQUVN4& stored = rig.editAndKeep([](Wizard& w) { EXPECT_FALSE(w.chgInterval2->isChecked()); });
    EXPECT_EQ(stored.WLAN_TIME_FROM2, word(8, 0));
    EXPECT_EQ(stored.WLAN_TIME_TO2, word(10, 0));
}

TEST_F(RecordWizardRadioN4, ASecondWindowTheLoggerCannotTakeIsRefused)
{
    Rig rig(kWlan, [](quvsim::N4Settings& s) { s.wlanCfg = 0x0004; });
    const TSection& section = rig.section(orderReadCfgRecord);
    struct Case {
        const char* name;
        QTime end1, start2, end2;
        bool refused;
    };
    // The third case is the boundary: 10:00 meets the end of the first window exactly and is still
    // refused. The accepted case comes last, so the refused ones before it can check that the
    // section was never marked as changed.
    const Case cases[] = {
        {"starts before the first", QTime(10, 0), QTime(7, 0), QTime(9, 0), true},
        {"starts inside the first", QTime(10, 0), QTime(9, 0), QTime(11, 0), true},
        {"starts as the first ends", QTime(10, 0), QTime(10, 0), QTime(11, 0), true},
        {"ends before it starts", QTime(10, 0), QTime(12, 0), QTime(11, 0), true},
        {"after the first", QTime(10, 0), QTime(12, 0), QTime(13, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->shown.clear();
        const int result = rig.runWizard([&](Wizard& w) {
            choose(w.rgAutoConnectItems, 3);
            w.teInterval1Start->setTime(QTime(8, 0));
            w.teInterval1End->setTime(c.end1);
            w.chgInterval2->setChecked(true);
            w.teInterval2Start->setTime(c.start2);
            w.teInterval2End->setTime(c.end2);
            // Clicked without going to the Wi-Fi page, so the check of the two windows must not
            // depend on that page having been shown.
            w.btnFinish->click();
            // An accepted Finish has closed the wizard by now. A refused one leaves it open, and
            // without the Cancel runWizard would not return.
            if (w.isVisible())
                w.btnCancel->click();
        });
        EXPECT_EQ(result, c.refused ? wrCancelled : wrKeptInMemory);
        if (!c.refused) {
            EXPECT_EQ(rig.stored().WLAN_TIME_FROM2, word(12, 0));
            continue;
        }
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].message, QStringLiteral("The second time window must start after the first one "
                                                            "ends, and end after it starts."));
        EXPECT_FALSE(section.isChanged);
    }
}

TEST_F(RecordWizardRadioN4, BleShowsTheLoggersSettingsAndEditsReachItsBytes)
{
    Rig rig(kBle, [](quvsim::N4Settings& s) {
        // 0x0015 is 0x01 + 0x04 + 0x10. The weekday bits start with Sunday, so 0x41 is bit 0 and
        // bit 6, but the check boxes start with Monday. Saturday and Sunday are therefore boxes 5
        // and 6, and box 6 belongs to bit 0.
        s.bleCfg = 0x0015;         // send full pages, scheduled, connect on a full page
        s.bleWeekdays = 0x41;      // Sunday, Saturday
        s.bleFrom = word(8, 0);
        s.bleTo = word(26, 80);    // read as 23:59
    });
    rig.editAndWrite([](Wizard& w) {
        EXPECT_FALSE(w.isPageVisible(Wizard::wzpWLAN));
        EXPECT_TRUE(w.isPageVisible(Wizard::wzpBLEBaseStation));
        EXPECT_EQ(w.rgBLETimeItems->checkedId(), 2);
        // Monday .. Sunday.
        EXPECT_EQ(ticked(w.cxCheckBox), (std::vector<bool>{false, false, false, false, false, true, true}));
        EXPECT_TRUE(w.cxCheckBox[0]->isEnabled());
        // The numbers run against the order of time: cxTimeEdit2 holds the start of the window and
        // cxTimeEdit1 its end.
        EXPECT_EQ(w.cxTimeEdit2->time(), QTime(8, 0));
        EXPECT_EQ(w.cxTimeEdit1->time(), QTime(23, 59));
        EXPECT_EQ(w.edtBLEPwd->text(), DefaultBLEPassword());
        EXPECT_EQ(w.edtBLEPwd->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(w.chkBLEBaseStationRecord->isChecked());
        EXPECT_TRUE(w.chkBLEBaseStationRecordAdvertise->isChecked());
        goTo(w, Wizard::wzpBLEBaseStation);
        EXPECT_TRUE(w.chkBLEBaseStationRecordAdvertise->isEnabled());
        EXPECT_FALSE(w.chkBLEBaseStationFIFO->isEnabled()) << "online values are not available yet";
        EXPECT_EQ(w.lblBLEBaseAsterix2->text(), QStringLiteral("** Not yet available"));
        // The default password was in the field when the wizard opened. On the way here it is
        // emptied and the field disabled, because sending to a base station is ticked.
        goTo(w, Wizard::wzpBLEPassword);
        EXPECT_TRUE(w.edtBLEPwd->text().isEmpty()) << "no password with a base station";
        EXPECT_FALSE(w.edtBLEPwd->isEnabled());
    });
    rig.withLogger([](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(n4.n4.bleCfg, 0x0015);
        EXPECT_EQ(n4.n4.bleWeekdays, 0x41);
        EXPECT_EQ(n4.n4.bleFrom, word(8, 0));
        EXPECT_EQ(n4.n4.bleTo, 5947) << "written back clamped";
        EXPECT_EQ(n4.n4.blePassword, passwordWord("    ")) << "an empty password is four blanks";
    });

    rig.editAndWrite([](Wizard& w) {
        goTo(w, Wizard::wzpBLEBaseStation);
        // Unticking this box takes the dependent one with it, so both 0x01 and 0x10 go and 0x0015
        // becomes 0x0004. The password field can then be used again.
        w.chkBLEBaseStationRecord->setChecked(false);
        EXPECT_FALSE(w.chkBLEBaseStationRecordAdvertise->isChecked());
        EXPECT_FALSE(w.chkBLEBaseStationRecordAdvertise->isEnabled());
        goTo(w, Wizard::wzpBLEPassword);
        EXPECT_TRUE(w.edtBLEPwd->isEnabled());
        w.edtBLEPwd->setText(QStringLiteral("ab1"));
        // Two steps back lead over the base station page to the BLE settings. The typed password
        // must survive leaving its page.
        w.btnBack->click();
        w.btnBack->click();
        choose(w.rgBLETimeItems, 1);
        EXPECT_FALSE(w.cxTimeEdit1->isEnabled());
    });
    rig.withLogger([](quvsim::SimQUVN4& n4) {
        EXPECT_EQ(n4.n4.bleCfg, 0x0004);
        EXPECT_EQ(n4.n4.bleWeekdays, 128);
        EXPECT_EQ(n4.n4.blePassword, passwordWord("ab1 ")) << "taken as typed, no digits needed";
    });
}

TEST_F(RecordWizardRadioN4, EachBleChoiceStoresItsBits)
{
    struct Case {
        const char* name;
        std::function<void(Wizard&)> edit;
        std::uint16_t cfg, days, from, to;
        int readBack;
    };
    // Hourly and the time frame share cfg bit 0x04 and differ in the weekday value: 128 means
    // hourly, day bits mean a time frame. Monday 0x02 and Sunday 0x01 make 0x03. A time frame
    // without days keeps its bit and its times but stores 0 days, so it reads back as choice 0,
    // off.
    const Case cases[] = {
        {"off", [](Wizard& w) { choose(w.rgBLETimeItems, 0); }, 0x0000, 0, 0, 0, 0},
        {"hourly", [](Wizard& w) { choose(w.rgBLETimeItems, 1); }, 0x0004, 128, 0, 0, 1},
        {"Monday and Sunday",
         [](Wizard& w) {
             choose(w.rgBLETimeItems, 2);
             w.cxCheckBox[0]->setChecked(true);
             w.cxCheckBox[6]->setChecked(true);
             w.cxTimeEdit2->setTime(QTime(6, 15, 30));
             w.cxTimeEdit1->setTime(QTime(18, 0));
         },
         0x0004, 0x03, word(6, 15), word(18, 0), 2},
        {"a time frame without days",
         [](Wizard& w) {
             choose(w.rgBLETimeItems, 2);
             w.cxTimeEdit2->setTime(QTime(1, 0));
             w.cxTimeEdit1->setTime(QTime(2, 0));
         },
         0x0004, 0, word(1, 0), word(2, 0), 0},
    };
    Rig rig(kBle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.expectSuccess(orderReadCfgRecord);
        const TQUVN4& stored = rig.editAndKeep([&](Wizard& w) {
            // Cleared first, so that days already ticked when the wizard opens do not mix into the
            // expected value.
            for (QCheckBox* day : w.cxCheckBox)
                day->setChecked(false);
            c.edit(w);
        });
        EXPECT_EQ(stored.BLE_CFG, c.cfg);
        EXPECT_EQ(stored.BLE_TIME_CFG, c.days);
        EXPECT_EQ(stored.BLE_TIME_FROM, c.from);
        EXPECT_EQ(stored.BLE_TIME_TO, c.to);
        // Opens the wizard again on the stored values to check how they are decoded, and cancels
        // so that this run stores nothing.
        rig.runWizard([&](Wizard& w) {
            EXPECT_EQ(w.rgBLETimeItems->checkedId(), c.readBack) << "read back";
            w.btnCancel->click();
        });
    }
}

TEST_F(RecordWizardRadioN4, WithoutBaseStationSupportItsPageIsHiddenAndItsBitsClear)
{
    Rig rig(kBle, [](quvsim::N4Settings& s) { s.bleCfg = 0x0033; });
    // Lowers the version in the model after the read, while the bits 0x33 are already there.
    // Finish has to clear them although no page shows them. The password stays, as it is given up
    // only for a base station.
    rig.stored().ID.VER = MakeID(1, 12);
    const TQUVN4& stored = rig.editAndKeep([](Wizard& w) {
        EXPECT_TRUE(w.isPageVisible(Wizard::wzpBLEPassword));
        EXPECT_FALSE(w.isPageVisible(Wizard::wzpBLEBaseStation));
        goTo(w, Wizard::wzpBLEPassword);
        EXPECT_TRUE(w.edtBLEPwd->isEnabled());
    });
    EXPECT_EQ(stored.BLE_CFG & 0x0033, 0);
    EXPECT_EQ(stored.BLE_PWD, DefaultBLEPassword());
}

TEST_F(RecordWizardRadioN4, FinishOnAnEarlierPageKeepsTheBaseStationRules)
{
    // Full pages and online values to a base station, each with its connect box, and a password.
    Rig rig(kBle, [](quvsim::N4Settings& s) { s.bleCfg = 0x0033; });
    // Finish is clicked on the first page, so the rules must run there too and not just when their
    // pages are visited. 0x33 loses 0x02 and 0x20, the online values and their connect box, and
    // keeps 0x11. The password that was in the field is stored as empty.
    const TQUVN4& stored = rig.editAndKeep([](Wizard& w) {
        EXPECT_EQ(w.currentPageIndex(), Wizard::wzpWizardStart);
        EXPECT_FALSE(w.edtBLEPwd->text().isEmpty());
    });
    EXPECT_EQ(stored.BLE_CFG, 0x0011) << "online values are not available yet";
    EXPECT_TRUE(stored.BLE_PWD.isEmpty()) << "no password with a base station";
}

TEST_F(RecordWizardRadioN4, ThePasswordIsInClearOnlyWhileTheButtonIsHeld)
{
    Rig rig(kBle);
    rig.runWizard([](Wizard& w) {
        goTo(w, Wizard::wzpBLEPassword);
        QLineEdit& edit = *w.edtBLEPwd;
        EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
        mouse(w.btnSeePassword, QEvent::MouseButtonPress);
        EXPECT_EQ(edit.echoMode(), QLineEdit::Normal);
        mouse(w.btnSeePassword, QEvent::MouseButtonRelease);
        EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
        // Held while the wizard moves on: masked all the same.
        mouse(w.btnSeePassword, QEvent::MouseButtonPress);
        // No release reaches the button before the page changes, so the masking has to come from
        // leaving the page.
        w.btnBack->click();
        EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
        // Typing stops at four characters.
        edit.clear();
        // Sent as key events because the limit applies to typing: setText can still bring in a
        // longer password, as the next test shows. Each event carries just its text, without a key
        // code.
        for (const QChar c : QStringLiteral("123456")) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &key);
        }
        EXPECT_EQ(edit.text(), QStringLiteral("1234"));
        w.btnCancel->click();
    });
}

TEST_F(RecordWizardRadioN4, APasswordTheLoggerCannotHoldIsRefusedAndNothingStored)
{
    Rig rig(kBle);
    const TSection& section = rig.section(orderReadCfgRecord);
    const std::uint16_t days = rig.stored().BLE_TIME_CFG;
    // The first password is too long. The second has only three characters, but U+03A9 lies beyond
    // U+00FF, where Latin-1 ends.
    for (const QString& password : {QStringLiteral("123456"), QStringLiteral("12\u03A9")}) {
        SCOPED_TRACE(password.toStdString());
        dialogs->shown.clear();
        const int result = rig.runWizard([&](Wizard& w) {
            w.edtBLEPwd->setText(password); // as a configuration file may bring it
            // A valid edit next to the refused one. If Finish stored values as it went along, this
            // choice could reach the work model before the password stops it, so BLE_TIME_CFG is
            // compared with `days` below.
            choose(w.rgBLETimeItems, 1);
            w.btnFinish->click();
            EXPECT_TRUE(w.isVisible()) << "the wizard stays open";
            w.btnCancel->click();
        });
        EXPECT_EQ(result, wrCancelled);
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].message,
                  QStringLiteral("The BLE password may have at most 4 characters, and only characters of the "
                                 "Western European set (Latin-1)."));
        EXPECT_FALSE(dialogs->shown[0].message.contains(password)) << "the password is never shown";
        EXPECT_FALSE(section.isChanged);
        EXPECT_EQ(rig.stored().BLE_PWD, DefaultBLEPassword());
        EXPECT_EQ(rig.controller->QUVWork()->BLE_TIME_CFG, days) << "nothing reached the work model either";
    }
}

TEST_F(RecordWizardRadioN4, TheDurationIsFiguredOnACopy)
{
    Rig rig(kWlan);
    rig.runWizard([&](Wizard& w) {
        const TQUVN4& work = *rig.controller->QUVWork();
        // `work` is a reference, so the value is copied before the edits; otherwise the later
        // check would compare the model with itself.
        const std::uint16_t cfg = work.WLAN_CFG;
        choose(w.rgAutoConnectItems, 2);
        w.chkLowPowerMode->setChecked(!w.chkLowPowerMode->isChecked());
        const QString text = w.pageFullDurationText();
        // The text is either empty or a number with a point and exactly one decimal, such as 12.5.
        EXPECT_TRUE(text.isEmpty() || QRegularExpression(QStringLiteral("^\\d+\\.\\d$")).match(text).hasMatch())
            << text.toStdString();
        EXPECT_EQ(work.WLAN_CFG, cfg) << "the work copy is not changed";
        w.btnCancel->click();
    });
}

// With QUV_SHOTS_DIR set, saves pictures of the radio pages (support/Shots.h).
TEST_F(RecordWizardRadioN4, Screenshots)
{
    QUV_SHOTS_OR_SKIP();
    for (const std::uint16_t keType : {kWlan, kBle}) {
        Rig rig(keType, [](quvsim::N4Settings& s) {
            s.wlanCfg = 0x0014;
            // 0x3E is bits 1 to 5, Monday to Friday. Both radios are described here, though each
            // key type shows the pages of only one.
            s.wlanWeekdays = 0x3E;
            s.wlanFrom = word(7, 0);
            s.wlanTo = word(12, 0);
            s.wlanFrom2 = word(13, 0);
            s.wlanTo2 = word(17, 30);
            s.bleCfg = 0x0004;
            s.bleWeekdays = 0x3E;
            s.bleFrom = word(8, 0);
            s.bleTo = word(18, 0);
        });
        for (const int language : quvtest::shotLanguages()) {
            SetLanguage(language);
            rig.runWizard([&](Wizard& w) {
                // Relies on the radio pages following one another in the enumeration from wzpWLAN
                // to wzpBLEPassword. Hidden ones are skipped first, because goTo would fail its
                // check for them.
                for (int page = Wizard::wzpWLAN; page <= Wizard::wzpBLEPassword; ++page) {
                    if (!w.isPageVisible(page))
                        continue;
                    goTo(w, page);
                    QCoreApplication::processEvents();
                    quvtest::saveShot(w, QStringLiteral("n4-record-radio"),
                                      QStringLiteral("%1-%2").arg(keType == kWlan ? "wlan" : "ble").arg(page), language);
                }
                w.btnCancel->click();
            });
        }
        SetLanguage(langEnglish);
    }
}
