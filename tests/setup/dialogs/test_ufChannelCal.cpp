// ctest-label: setup calibration
// The two-point calibration dialog: what it shows of a channel, what OK stores, and how a
// measurement's result finds its field — and only its own field.
#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "setup/dialogs/ufChannelCal.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// A logger whose measurement orders the test finishes itself.
class MeasuringController : public TControllerQUVT2 {
public:
    using TControllerQUVT2::TControllerQUVT2;
    // Goes up by one for each calibration reading the dialog orders, so a test can tell that a
    // click started exactly one measurement.
    int measurements = 0;

protected:
    // Marks each order as handled without finishing it, so a measurement stays pending until the
    // test posts its end through measured().
    void doStartOrder(TOrder order, bool& handled) override
    {
        if (order == orderReadCalValue)
            ++measurements;
        handled = true;
    }
};

class ChannelCalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is taken before ownership moves into the global list; it is valid until
        // TearDown clears that list.
        auto owner = TBaseController::create<MeasuringController>(false);
        controller = owner.get();
        ControllerList().add(std::move(owner));
        // The channels get the task numbers 2, 3 and 4 on purpose: index and task differ, so a
        // mix-up of the two shows. Channel 1, for example, belongs to task 3.
        for (int i = 0; i < 3; ++i) {
            auto* c = work().Channels().addNew<TChannelQUVT2>();
            c->bCalAllowed = true;
            c->MTaskNo = i + 2;
            c->DeviceInfo.sName = QStringLiteral("T%1").arg(i + 1);
            c->DeviceInfo.sUnit = QStringLiteral("°C");
            // One decimal: 25.123 is shown as 25.1 unless a test sets another format or a base
            // quantity.
            c->DeviceInfo.nDispFmt = 1;
        }
    }
    void TearDown() override
    {
        // The list owns the controller, so the controller pointer must not be used after this.
        ControllerList().clear();
        // The separator and the language are global to the process; the German test changes both,
        // and later tests expect the decimal point.
        RegistryConfig.iRegLocDecimalSeparator = 0;
        SetLanguage(langEnglish);
    }

    TQUVT2& work() { return *dynamic_cast<TQUVT2*>(controller->QUVWork()); }
    // The index counts from 0, while the dialog's title counts from 1: ch(2) is "Channel
    // calibration 3".
    TChannelQUVT2& ch(int i) { return *dynamic_cast<TChannelQUVT2*>(work().Channels().getItem(i)); }

    // Runs the dialog on channel i; act sees it open and closes it.
    bool run(int i, const std::function<void()>& act)
    {
        // The timer is set before Execute because Execute blocks; it fires once the dialog's event
        // loop runs. act has to close the dialog, or Execute would not return.
        QTimer::singleShot(0, &dialog, [this, act] {
            ASSERT_TRUE(dialog.isVisible());
            act();
        });
        return dialog.Execute(i, controller);
    }
    // Plays the controller's part: reports the end of a calibration reading, done or failed, with
    // this controller's own id.
    void measured(TOrderProgressKind kind)
    {
        PostOrderMessage(dialog.Handle(), WM_QUV_ORDER_PROGRESS, controller->ControllerID(), orderReadCalValue,
                         kind, 0);
        // The message is only posted, so it has to be delivered here before the caller looks at
        // the fields.
        QCoreApplication::processEvents();
    }

    // One dialog object serves all runs of a test, so what one run leaves behind, such as a
    // pending measurement, is still there in the next.
    TfrmChannelCalQUVT2 dialog;
    MeasuringController* controller = nullptr;
    TScopedScriptedQuvDlg boxes;
};

} // namespace

TEST_F(ChannelCalTest, ShowsTheQuantityAndStoresTheShownValues)
{
    // The values are the switch, then setpoint and actual value of point 1, then the same two of
    // point 2.
    ch(2).Cal = {false, 25.123F, 1.0F, 80.0F, 79.5F};
    // The base quantity's name, unit and two decimals must win over the "T3", "°C" and one decimal
    // that SetUp gave the channel.
    ch(2).BaseInfo = {true, QStringLiteral("Pt3"), QStringLiteral("K"), 1, 0, 2, 0, 0};
    const bool ok = run(2, [this] {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Channel calibration 3 : Pt3"));
        EXPECT_EQ(dialog.lblU1->text(), QStringLiteral("K"));
        EXPECT_EQ(dialog.medA1L_out->text(), QStringLiteral("25.12")) << "the base quantity's two decimals";
        EXPECT_EQ(dialog.medA1H_adc->text(), QStringLiteral("79.50"));
        dialog.chkUserCal->setChecked(true);
        dialog.btnOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ch(2).Cal.bEnabled);
    // Compared exactly: a value read back from the text "25.12" would fail here.
    EXPECT_EQ(ch(2).Cal.P1S, 25.123F) << "an untouched point keeps the value read, not the two decimals shown";
    EXPECT_EQ(ch(2).Cal.P2S, 80.0F);
}

TEST_F(ChannelCalTest, ChannelThatCannotBeCalibratedStillSwitches)
{
    ch(0).bCalAllowed = false;
    ch(0).Cal = {false, 25.123F, 0, 30, 1};
    const bool ok = run(0, [this] {
        // Only the points and their measurement are locked. The check box stays usable, so a
        // calibration already stored can still be switched on or off.
        EXPECT_FALSE(dialog.medA1L_out->isEnabled());
        EXPECT_FALSE(dialog.btnMeasureP1->isEnabled());
        EXPECT_FALSE(dialog.btnMeasureP2->isEnabled());
        EXPECT_TRUE(dialog.chkUserCal->isEnabled());
        EXPECT_EQ(dialog.medA1L_out->text(), QStringLiteral("25.1"));
        dialog.chkUserCal->setChecked(true);
        dialog.btnOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ch(0).Cal.bEnabled);
    EXPECT_EQ(ch(0).Cal.P1S, 25.123F);
}

TEST_F(ChannelCalTest, CancelAndAFieldWithoutANumber)
{
    ch(1).Cal = {true, 1.5F, 2.5F, 3.5F, 4.5F};
    bool refused = false;
    const bool ok = run(1, [this, &refused] {
        // A valid edit in another field, to show that neither the refused OK nor Cancel stores it.
        dialog.medA1L_out->setText(QStringLiteral("9"));
        dialog.medA1H_out->setText(QStringLiteral("-"));
        dialog.btnOK->click();
        // Noted between the two clicks, because the dialog is closed by the time run returns.
        refused = dialog.isVisible();
        dialog.btnCancel->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(refused) << "a field without a number keeps the dialog open";
    // One box from the refused OK; Cancel adds none.
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_TRUE(boxes->shown[0].message.contains(QStringLiteral("Reference point 2: Setpoint")));
    EXPECT_FLOAT_EQ(ch(1).Cal.P1S, 1.5F) << "cancel leaves the channel as it was";
}

TEST_F(ChannelCalTest, UntouchedPointsKeepTheirValueWhateverTheDecimalsShown)
{
    // Without decimals 0.2 reads "0" and 9.6 reads "10", so storing the shown text would change
    // both values.
    ch(1).DeviceInfo.nDispFmt = 0;
    ch(1).Cal = {true, 0.2F, 0.7F, 10.4F, 9.6F};
    const bool ok = run(1, [this] {
        EXPECT_EQ(dialog.medA1L_out->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog.medA1H_adc->text(), QStringLiteral("10"));
        // A comma is accepted as the decimal sign although the display uses a point here.
        dialog.medA1H_out->setText(QStringLiteral("12,5"));
        dialog.btnOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(ch(1).Cal.P1S, 0.2F);
    EXPECT_EQ(ch(1).Cal.P1I, 0.7F);
    EXPECT_EQ(ch(1).Cal.P2S, 12.5F) << "the edited point as typed";
    EXPECT_EQ(ch(1).Cal.P2I, 9.6F);
}

TEST_F(ChannelCalTest, ACalibrationWithoutALineThroughItsPointsIsRefused)
{
    struct Case {
        const char* name;
        // The order must match the fields array in the loop below.
        const char* texts[4];  // P1 setpoint, P1 actual, P2 setpoint, P2 actual
        bool use;
        bool accepted;
    };
    // "5" and "5,0", like "2" and "2.0", are equal as numbers though not as text. Equal points are
    // refused only when the calibration is to be used.
    const Case cases[] = {
        {"equal setpoints", {"5", "1", "5,0", "2"}, true, false},
        {"equal actual values", {"5", "2", "6", "2.0"}, true, false},
        {"equal points, calibration not used", {"5", "2", "5", "2"}, false, true},
        {"a line", {"5", "1", "6", "2"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, since the count below is meant for this case alone.
        boxes->shown.clear();
        // An accepted case stores its points in the channel, so each case starts from known values
        // again.
        ch(0).Cal = {false, 1, 2, 3, 4};
        const bool ok = run(0, [this, &c] {
            QLineEdit* fields[] = {dialog.medA1L_out, dialog.medA1L_adc, dialog.medA1H_out, dialog.medA1H_adc};
            for (int i = 0; i < 4; ++i)
                fields[i]->setText(QString::fromLatin1(c.texts[i]));
            dialog.chkUserCal->setChecked(c.use);
            dialog.btnOK->click();
            // A refused OK leaves the dialog open; without this Cancel, Execute would wait on.
            if (dialog.isVisible())
                dialog.btnCancel->click();
        });
        EXPECT_EQ(ok, c.accepted);
        // The third case is accepted with the box unticked, so OK succeeds and the calibration
        // still stays off.
        EXPECT_EQ(ch(0).Cal.bEnabled, c.accepted && c.use);
        if (c.accepted)
            continue;
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_EQ(boxes->shown[0].message,
                  QStringLiteral("The two reference points need different setpoints and different actual values."));
        EXPECT_EQ(ch(0).Cal.P1S, 1.0F) << "nothing stored";
    }
}

TEST_F(ChannelCalTest, GermanDecimalCommaRoundTrips)
{
    RegistryConfig.iRegLocDecimalSeparator = 1;
    SetLanguage(langGerman);
    ASSERT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
    // Both actual values are 0, which OK accepts because the calibration is not switched on.
    ch(0).Cal = {false, 25.5F, 0, 0, 0};
    const bool ok = run(0, [this] {
        EXPECT_EQ(dialog.medA1L_out->text(), QStringLiteral("25,5"));
        dialog.medA1H_out->setText(QStringLiteral("-3,2"));
        // The minus sign and the comma must both survive the reading: "-3,2" becomes -3.2.
        dialog.btnOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_FLOAT_EQ(ch(0).Cal.P1S, 25.5F);
    EXPECT_FLOAT_EQ(ch(0).Cal.P2S, -3.2F);
}

TEST_F(ChannelCalTest, MeasurementFillsOnlyItsOwnField)
{
    ch(1).Cal = {false, 10.0F, 11.0F, 20.0F, 21.0F};
    const bool ok = run(1, [this] {
        dialog.btnMeasureP2->click();
        EXPECT_EQ(controller->measurements, 1);
        EXPECT_EQ(work().calTaskChannel, 1);
        EXPECT_EQ(work().calTaskMask, 8) << "task 3 gives bit 3";
        // While a measurement runs, neither OK nor a second measurement is possible; Cancel is the
        // only way out.
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        EXPECT_FALSE(dialog.btnMeasureP1->isEnabled());
        EXPECT_TRUE(dialog.btnCancel->isEnabled());
        // The progress message carries no value: the dialog reads the channel's fValue when the
        // message arrives, so it is set first.
        ch(1).fValue = 24.987F;
        // A progress of another controller or order is not ours.
        PostOrderMessage(dialog.Handle(), WM_QUV_ORDER_PROGRESS, controller->ControllerID() + 7, orderReadCalValue,
                         pkDone, 0);
        QCoreApplication::processEvents();
        EXPECT_FALSE(dialog.btnOK->isEnabled());
        measured(pkDone);
        // 24.987 rounds to 25.0 with one decimal, and the three other fields keep their texts.
        EXPECT_EQ(dialog.medA1H_adc->text(), QStringLiteral("25.0"));
        EXPECT_EQ(dialog.medA1L_adc->text(), QStringLiteral("11.0"));
        EXPECT_EQ(dialog.medA1H_out->text(), QStringLiteral("20.0"));
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        dialog.btnOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(ch(1).Cal.P2I, 24.987F) << "the measured value itself, not the one decimal shown";
}

TEST_F(ChannelCalTest, LateResultAfterCancelLeavesTheNextChannelAlone)
{
    ch(0).Cal = {false, 1, 2, 3, 4};
    ch(2).Cal = {false, 5, 6, 7, 8};
    // The measurement is left pending on purpose: the dialog closes before any result is posted.
    run(0, [this] {
        dialog.btnMeasureP1->click();
        dialog.btnCancel->click();
    });
    bool measureWhileRunning = true;
    const bool ok = run(2, [this, &measureWhileRunning] {
        // Read as soon as the dialog opens, before the late result releases the buttons.
        measureWhileRunning = dialog.btnMeasureP1->isEnabled();
        // Both channels get 99, so a result wrongly taken over would show whichever of the two the
        // dialog read.
        ch(0).fValue = 99;
        ch(2).fValue = 99;
        measured(pkDone);
        EXPECT_EQ(dialog.medA1L_adc->text(), QStringLiteral("6.0")) << "the late answer is not this channel's";
        // The late message still counts as the end of the measurement: its value is dropped, but
        // measuring becomes possible again.
        EXPECT_TRUE(dialog.btnMeasureP1->isEnabled());
        dialog.btnOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(measureWhileRunning) << "no second measurement while the first runs";
    EXPECT_FLOAT_EQ(ch(2).Cal.P1I, 6.0F);
    EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(ChannelCalTest, FailedMeasurementSaysSoAndStaysUsable)
{
    const bool ok = run(0, [this] {
        dialog.btnMeasureP1->click();
        // A failure releases the buttons just as a result does, and adds one error box.
        measured(pkFailed);
        EXPECT_TRUE(dialog.btnMeasureP1->isEnabled());
        EXPECT_TRUE(dialog.btnOK->isEnabled());
        dialog.btnCancel->click();
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].type, mtError);
    EXPECT_EQ(boxes->shown[0].message, LoadLangText(ltTheMeasurementFailed));
}
