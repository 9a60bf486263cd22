// ctest-label: setup
// The channel format dialog, its calculator and the task rename dialog: the rules of their
// fields (lengths, masks, display formats), the calculation and what each hands back on OK and
// on Cancel. The dialogs run modally, driven while they are shown.
#include "setup/SetupTestSupport.h"
#include "support/Shots.h"

#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "setup/dialogs/uSetupDialogs.h"
#include "setup/wizards/ucNumberEdit.h"
#include "setup/dialogs/ufChannelCalc.h"
#include "setup/dialogs/ufChannelFormat.h"
#include "setup/dialogs/ufTaskRename.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QValidator>

#include <cmath>

using namespace quv;
using quvtest::whenModal;

namespace {

// Gives each test newly made dialogs in English and records the message boxes they open. A test
// arms whenModal first and then calls Execute, which blocks until the armed function has closed
// the dialog.
class ChannelDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the dialogs are made, because they take their texts in the language
        // set at that moment.
        SetLanguage(langEnglish);
        // frmChannelFormat(), frmChannelCalc() and frmTaskRename() hand out the dialogs made here,
        // so those pointers end with this object.
        dialogs = std::make_unique<TSetupDialogs>(nullptr);
    }
    void TearDown() override { dialogs.reset(); }

    // A record with unevenly padded texts: the dialog must show " Temp " as "Temp" and "C     " as
    // "C". Gain 1.8 and offset 32 turn Celsius into Fahrenheit.
    static TChannelFormatData sample()
    {
        TChannelFormatData d;
        d.mode = 0;
        d.channel = 2;
        d.bUserName = false;
        d.sBaseName = QStringLiteral(" Temp ");
        d.sBaseUnit = QStringLiteral("C     ");
        d.nBaseFmt = 2;
        d.sUserName = QStringLiteral("Tin   ");
        d.sUserUnit = QStringLiteral("F");
        d.dGain = 1.8;
        d.dOfs = 32;
        d.nUserFmt = 1;
        return d;
    }

    std::unique_ptr<TSetupDialogs> dialogs;
    TScopedScriptedQuvDlg boxes;
};

TEST(ChannelCalcRule, GainAndOffsetThroughTwoPoints)
{
    struct Case {
        const char* name;
        // x is the actual value and y the target value of a point.
        double x1, y1, x2, y2;
        bool ok;
        double gain, offset;
    };
    // The first case gives gain (212 - 32) / (100 - 0) = 1.8 and offset 32 - 1.8 * 0 = 32. Equal
    // targets are a valid flat line with gain 0, while equal actual values would divide by zero. 1
    // / 1e-310 overflows even a double; 1 / 1e-39 = 1e39 fits a double but not a float, whose
    // largest value is about 3.4e38.
    const Case cases[] = {
        {"Celsius to Fahrenheit", 0, 32, 100, 212, true, 1.8, 32},
        {"equal targets", 3, 7, 9, 7, true, 0, 7},
        {"identity", -5, -5, 5, 5, true, 1, 0},
        {"equal actual values", 4, 1, 4, 2, false, 0, 0},
        {"actual values a hair apart: an infinite gain", 0, 0, 1e-310, 1, false, 0, 0},
        {"a gain no 4-byte float holds", 0, 0, 1e-39, 1, false, 0, 0},
        {"an offset no 4-byte float holds", 1, 0, 2, 1e39, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = GainOffsetOfPoints(c.x1, c.y1, c.x2, c.y2);
        // Stops the test on a mismatch, because the result is dereferenced below.
        ASSERT_EQ(result.has_value(), c.ok);
        if (!c.ok)
            continue;
        EXPECT_NEAR(result->gain, c.gain, 1e-12);
        EXPECT_NEAR(result->offset, c.offset, 1e-12);
        // Puts the first point back into the line, which ties gain and offset together: 1.8 * 0 +
        // 32 = 32.
        EXPECT_NEAR(result->gain * c.x1 + result->offset, c.y1, 1e-9);
    }
}

TEST(ChannelFormatRule, NamesArePaddedToSix)
{
    EXPECT_EQ(PadTo6(QStringLiteral("abcd")), QStringLiteral("abcd  "));
    EXPECT_EQ(PadTo6(QStringLiteral("abcdef")), QStringLiteral("abcdef"));
    // An empty name becomes six spaces, not an empty text.
    EXPECT_EQ(PadTo6(QString()), QStringLiteral("      "));
}

TEST_F(ChannelDialogsTest, FormatDialogShowsTheRecordAndHandsBackTheCustomQuantity)
{
    TfrmChannelFormat& dialog = *frmChannelFormat();
    ASSERT_NE(frmChannelCalc(), nullptr);
    ASSERT_NE(frmTaskRename(), nullptr);
    QStringList formats;
    for (int i = 0; i < dialog.cbxUserFmt->count(); ++i)
        formats << dialog.cbxUserFmt->itemText(i);
    // The index of an entry is its number of decimals, which is why nUserFmt can be compared with
    // currentIndex directly.
    EXPECT_EQ(formats, (QStringList{"0", "0.0", "0.00", "0.000", "0.0000"}));

    TChannelFormatData data = sample();
    // Armed before Execute, since nothing after that call runs until the dialog has closed.
    whenModal<TfrmChannelFormat>([](TfrmChannelFormat& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Custom base quantity settings"));
        EXPECT_EQ(d.laygBase->title(), QStringLiteral("Factory settings"));
        EXPECT_EQ(d.laygUser->title(), QStringLiteral("Custom settings"));
        EXPECT_EQ(d.edtBaseName->text(), QStringLiteral("Temp"));
        EXPECT_EQ(d.edtBaseUnit->text(), QStringLiteral("C"));
        EXPECT_EQ(d.edtBaseFmt->text(), QStringLiteral("0.00"));
        EXPECT_FALSE(d.edtBaseName->isEnabled());
        EXPECT_EQ(d.medUserName->text(), QStringLiteral("Tin"));
        EXPECT_EQ(d.sedGain->text(), QStringLiteral("1.8"));
        EXPECT_EQ(d.cbxUserFmt->currentIndex(), 1);
        // The filling ticked it, the record unticked it again.
        EXPECT_FALSE(d.chkUser->isChecked());
        // Four characters, so that the padding to six can be seen in the record afterwards.
        d.medUserUnit->setText(QStringLiteral("degF"));
        EXPECT_TRUE(d.chkUser->isChecked()); // any change ticks it
        d.cbxUserFmt->setCurrentIndex(3);
        d.btnOK->click();
    });
    ASSERT_TRUE(dialog.Execute(data));
    // The field showed "Tin" without its spaces; OK pads it to six characters again.
    EXPECT_EQ(data.sUserName, QStringLiteral("Tin   "));
    EXPECT_EQ(data.sUserUnit, QStringLiteral("degF  "));
    EXPECT_EQ(data.nUserFmt, 3);
    // Follows from the box that the edit of the unit ticked, not from a click on it.
    EXPECT_TRUE(data.bUserName);
    EXPECT_DOUBLE_EQ(data.dGain, 1.8);
    EXPECT_DOUBLE_EQ(data.dOfs, 32);
    EXPECT_EQ(data.sBaseName, QStringLiteral(" Temp ")); // not written back
    EXPECT_EQ(data.channel, 2);

    // Output quantity; Cancel leaves the record as it was.
    data.mode = 1;
    // A copy to compare with, because Execute works on the record itself.
    const TChannelFormatData before = data;
    whenModal<TfrmChannelFormat>([](TfrmChannelFormat& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Custom output quantity settings"));
        EXPECT_EQ(d.laygBase->title(), QStringLiteral("Output quantity"));
        d.medUserName->setText(QStringLiteral("x"));
        d.btnCancel->click();
    });
    EXPECT_FALSE(dialog.Execute(data));
    EXPECT_EQ(data.sUserName, before.sUserName);
}

TEST_F(ChannelDialogsTest, FormatDialogIsAsWideAsItsTitleNeedsInBothLanguages)
{
    // A window manager elides a title wider than its bar; the bar also holds an icon and buttons.
    for (const int language : {langEnglish, langGerman}) {
        // The old dialogs go before the language changes and new ones are made, as a dialog keeps
        // the texts it was made with.
        dialogs.reset();
        SetLanguage(language);
        dialogs = std::make_unique<TSetupDialogs>(nullptr);
        for (const int mode : {0, 1}) {
            TChannelFormatData data = sample();
            data.mode = mode;
            // Both widths are taken while the dialog is shown and compared after Execute has
            // returned.
            int needed = 0;
            int width = 0;
            whenModal<TfrmChannelFormat>([&](TfrmChannelFormat& d) {
                QFont bold = d.font();
                bold.setBold(true);
                // The title in bold plus four times the height of the title bar, as room for the
                // icon and the buttons. With a bar of 25 pixels that is 100 pixels on top of the
                // text.
                needed = QFontMetrics(bold).horizontalAdvance(d.windowTitle()) +
                         4 * d.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &d);
                width = d.width();
                d.btnCancel->click();
            });
            frmChannelFormat()->Execute(data);
            EXPECT_GE(width, needed) << language << " " << mode;
        }
    }
    // The language is global, so it is put back for the tests that follow.
    SetLanguage(langEnglish);
}

TEST_F(ChannelDialogsTest, FormatDialogRefusesAGainThatIsNoNumber)
{
    TChannelFormatData data = sample();
    whenModal<TfrmChannelFormat>([](TfrmChannelFormat& d) {
        // A lone minus sign is a possible start of a number but not a number, so it is OK that has
        // to catch it.
        d.sedGain->setText(QStringLiteral("-"));
        d.btnOK->click();
        EXPECT_TRUE(d.isVisible()); // stays open
        d.sedGain->setText(QStringLiteral("2.5"));
        d.btnOK->click();
    });
    ASSERT_TRUE(frmChannelFormat()->Execute(data));
    // Only the first OK complains; the second, with 2.5, adds no box.
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].type, mtError);
    EXPECT_EQ(boxes->shown[0].message, QStringLiteral("Please enter a number for \"Gain\"."));
    EXPECT_DOUBLE_EQ(data.dGain, 2.5);
}

TEST_F(ChannelDialogsTest, CalculatorKeepsItsFieldsAndRefusesWhatCannotBeCalculated)
{
    // Opened from the format dialog's "..." button: the result lands in gain and offset.
    TChannelFormatData data = sample();
    // Two modal dialogs are nested here: this function runs in the format dialog's loop and opens
    // the calculator from there. The inner whenModal looks for the calculator's class, so it does
    // not react to the format dialog below it.
    whenModal<TfrmChannelFormat>([](TfrmChannelFormat& d) {
        // First use: all four fields hold 1, so OK is refused (equal actual values).
        whenModal<TfrmChannelCalc>([](TfrmChannelCalc& c) {
            EXPECT_EQ(c.windowTitle(), QStringLiteral("Calculation wizard"));
            EXPECT_EQ(c.lblP1_out->text(), QStringLiteral("Target value "));
            EXPECT_EQ(c.lblP2_adc->text(), QStringLiteral("Actual value"));
            // The target value is in the custom unit and the actual value in the base unit, both
            // without padding.
            EXPECT_EQ(c.lblU1->text(), QStringLiteral("F"));
            EXPECT_EQ(c.lblU2->text(), QStringLiteral("C"));
            for (QLineEdit* e : {c.sedA1L_out, c.sedA1L_adc, c.sedA1H_out, c.sedA1H_adc})
                EXPECT_EQ(e->text(), QStringLiteral("1"));
            // Both points are (1, 1), so there is no line through them and the calculator stays
            // open.
            c.btnOKClick();
            EXPECT_TRUE(c.isVisible());
            c.sedA1L_out->setText(QString());
            c.btnOKClick(); // an empty field is named
            EXPECT_TRUE(c.isVisible());
            // The points (0, 10) and (4, 20) give gain (20 - 10) / (4 - 0) = 2.5 and offset 10 -
            // 2.5 * 0 = 10.
            c.sedA1L_out->setText(QStringLiteral("10"));
            c.sedA1L_adc->setText(QStringLiteral("0"));
            c.sedA1H_out->setText(QStringLiteral("20"));
            c.sedA1H_adc->setText(QStringLiteral("4"));
            c.btnOKClick();
        });
        // Returns only after the calculator has closed, so its result can be checked on the next
        // line.
        d.spbCalc->click();
        EXPECT_EQ(d.sedGain->text(), QStringLiteral("2.5"));
        EXPECT_EQ(d.sedOfs->text(), QStringLiteral("10"));
        EXPECT_TRUE(d.chkUser->isChecked()); // the new values ticked it

        // Second use: the fields are as left; Cancel changes nothing whatever they hold.
        d.sedGain->setText(QStringLiteral("3"));
        whenModal<TfrmChannelCalc>([](TfrmChannelCalc& c) {
            EXPECT_EQ(c.sedA1H_out->text(), QStringLiteral("20"));
            // With OK this would give a gain of 10 / 7, about 1.43; the 3 must stay instead.
            c.sedA1H_adc->setText(QStringLiteral("7"));
            c.btnCancel->click();
        });
        d.spbCalc->click();
        EXPECT_EQ(d.sedGain->text(), QStringLiteral("3"));
        d.btnOK->click();
    });
    ASSERT_TRUE(frmChannelFormat()->Execute(data));
    EXPECT_DOUBLE_EQ(data.dGain, 3);
    // The offset still comes from the first calculation, as only the gain was typed over.
    EXPECT_DOUBLE_EQ(data.dOfs, 10);
    ASSERT_EQ(boxes->shown.size(), 2u);
    // The boxes are in the order of the refusals: first the equal points, then the empty field.
    EXPECT_EQ(boxes->shown[0].message, QStringLiteral("Gain and offset cannot be calculated!"));
    EXPECT_EQ(boxes->shown[1].message, QStringLiteral("Please enter a number for \"Reference point 1: Target value\"."));
}

TEST_F(ChannelDialogsTest, DialogsShowAtTheFixedSizeTheirOwnCaptionsGive)
{
    // Shown bare, each dialog cannot be resized and is at least its least width; filled with
    // a caller's long units first, the calculator keeps the size its own captions gave it.
    TfrmChannelFormat format;
    // Uses dialogs of its own, shown without exec(), so no whenModal is needed.
    format.show();
    EXPECT_EQ(format.minimumSize(), format.maximumSize());
    EXPECT_EQ(format.size(), format.minimumSize());
    EXPECT_GE(format.width(), 360);

    // Serves as the measure for the filled calculator below.
    TfrmChannelCalc bare;
    bare.show();
    EXPECT_EQ(bare.minimumSize(), bare.maximumSize());
    EXPECT_EQ(bare.size(), bare.minimumSize());
    EXPECT_GE(bare.width(), 340);

    TfrmChannelCalc filled;
    TChannelCalcData data;
    data.sOutUnit = QStringLiteral("a unit far wider than the column kept for it");
    data.sInUnit = data.sOutUnit;
    // Filled before it is first shown, the moment at which long units could still widen the
    // dialog.
    filled.prepare(data);
    filled.show();
    // The same size as the bare one means that the units had no influence.
    EXPECT_EQ(filled.size(), bare.size());
    EXPECT_EQ(filled.minimumSize(), filled.maximumSize());
}

TEST_F(ChannelDialogsTest, TaskRenameTakesUpToEightCharacters)
{
    TfrmTaskRename& dialog = *frmTaskRename();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tasknamen ändern"));
    EXPECT_EQ(dialog.lblTaskRename->text(), QStringLiteral("Neuer Name (max. 8 Zeichen):"));
    // The task number in the record counts from 0, so 1 is shown as "Task 2".
    TMTaskInfoData data{1, QStringLiteral("Climate")};
    whenModal<TfrmTaskRename>([](TfrmTaskRename& d) {
        EXPECT_EQ(d.cbgTaskRename->title(), QStringLiteral("Task 2: Climate"));
        EXPECT_EQ(d.txeTaskNewName->text(), QStringLiteral("Climate"));
        QString tooLong = QStringLiteral("Greenhouse");
        int pos = 0;
        // The validator is asked directly, because setText would put in the ten characters of
        // "Greenhouse" without consulting it.
        EXPECT_EQ(d.txeTaskNewName->validator()->validate(tooLong, pos), QValidator::Invalid);
        d.txeTaskNewName->setText(QString()); // unchecked: empty is handed back
        d.btnOK->click();
    });
    ASSERT_TRUE(dialog.Execute(data));
    EXPECT_EQ(data.sName, QString());

    // The first half left the name empty; a known name is needed to see that Cancel keeps it.
    data.sName = QStringLiteral("Climate");
    whenModal<TfrmTaskRename>([](TfrmTaskRename& d) {
        d.txeTaskNewName->setText(QStringLiteral("Air"));
        d.btnCancel->click();
    });
    EXPECT_FALSE(dialog.Execute(data));
    EXPECT_EQ(data.sName, QStringLiteral("Climate"));
}

} // namespace

// With QUV_SHOTS_DIR set, saves pictures of the format dialog for both quantities, its
// calculator and the task rename dialog (support/Shots.h).
TEST_F(ChannelDialogsTest, Screenshots)
{
    // Ends the test as skipped when no pictures are wanted.
    QUV_SHOTS_OR_SKIP();
    for (const int language : quvtest::shotLanguages()) {
        SetLanguage(language);
        dialogs.reset(); // made anew, with its texts in this language
        dialogs = std::make_unique<TSetupDialogs>(nullptr);
        for (const int mode : {0, 1}) {
            TChannelFormatData data = sample();
            data.mode = mode;
            // Capturing by reference works because Execute returns only after this function has
            // run, while language and mode still exist.
            whenModal<TfrmChannelFormat>([&](TfrmChannelFormat& d) {
                quvtest::saveShot(d, QStringLiteral("channel-format"), mode == 0 ? QStringLiteral("base") : QStringLiteral("output"), language);
                // The calculator is pictured once per language, from the base quantity only.
                if (mode == 0) {
                    // Armed before the click below, which does not return until the calculator is
                    // closed.
                    whenModal<TfrmChannelCalc>([&](TfrmChannelCalc& c) {
                        quvtest::saveShot(c, QStringLiteral("channel-calculator"), QString(), language);
                        c.btnCancel->click();
                    });
                    d.spbCalc->click();
                }
                d.btnCancel->click();
            });
            // The return value does not matter: each dialog is cancelled once its picture is
            // saved.
            frmChannelFormat()->Execute(data);
        }
        TMTaskInfoData task{1, QStringLiteral("Climate")};
        whenModal<TfrmTaskRename>([&](TfrmTaskRename& d) {
            quvtest::saveShot(d, QStringLiteral("task-rename"), QString(), language);
            d.btnCancel->click();
        });
        frmTaskRename()->Execute(task);
    }
    SetLanguage(langEnglish);
}
