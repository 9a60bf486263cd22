// ctest-label: setup
// Number fields: every field reads "." and "," alike, takes a minus where its value may be
// negative, and refuses any other text with a message naming it, in both languages and with
// either decimal separator of the program. The rule on its own first, then every number field
// of the channel dialogs, driven while they are shown, against the value they hand back.
#include "setup/SetupTestSupport.h"

#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "setup/dialogs/uSetupDialogs.h"
#include "setup/dialogs/ufChannelCal.h"
#include "setup/dialogs/ufChannelCalc.h"
#include "setup/dialogs/ufChannelFormat.h"
#include "setup/wizards/ucNumberEdit.h"

#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

using namespace quv;
using quvtest::whenModal;

namespace {

// One combination of interface language and decimal separator, with what the program is expected
// to show under it. Reading must not depend on either; only shown numbers and messages do.
struct Setting {
    int language;
    int separator;  // the registry value: 1 comma, else point
    QChar shown;
    const char* refusal;  // the message for a field "Gain" holding "1.2.3"
};
const Setting kSettings[] = {
    {langEnglish, 0, QLatin1Char('.'), "Please enter a number for \"Gain\"."},
    {langEnglish, 1, QLatin1Char(','), "Please enter a number for \"Gain\"."},
    {langGerman, 0, QLatin1Char('.'), "Bitte geben Sie für \"Gain\" eine Zahl ein."},
    {langGerman, 1, QLatin1Char(','), "Bitte geben Sie für \"Gain\" eine Zahl ein."},
};

// Changes two global values that outlast the test; the fixture's TearDown sets them back to point
// and English.
void apply(const Setting& s)
{
    RegistryConfig.iRegLocDecimalSeparator = s.separator;
    SetLanguage(s.language);
}

// Holds the scripted message boxes, which record a refusal in their shown list so that a test can
// read its text.
class NumberFields : public ::testing::Test {
protected:
    void TearDown() override
    {
        RegistryConfig.iRegLocDecimalSeparator = 0;
        SetLanguage(langEnglish);
    }
    TScopedScriptedQuvDlg boxes;
};

} // namespace

TEST_F(NumberFields, EveryTextReadsAlikeWhateverTheLanguageAndSeparator)
{
    struct Case {
        const char* text;
        TNumberRule rule;
        std::optional<double> value;
    };
    // The first value says whether a minus is allowed, the second how many decimals are, with -1
    // for no limit: 3.5 passes this rule and -3.5 does not.
    const TNumberRule positive{false, -1};
    const TNumberRule oneDecimal{true, 1};
    // The refused texts show where the rule is strict: two separators of any kind, exponents,
    // inner spaces, and a sign or separator without a digit. The long row of digits holds no wrong
    // character, so only its size can refuse it.
    const Case cases[] = {
        {"1,5", {}, 1.5},          {"1.5", {}, 1.5},          {"0,5", {}, 0.5},        {"-3.5", {}, -3.5},
        {"-3,5", {}, -3.5},        {" 12,5 ", {}, 12.5},      {"12.", {}, 12},         {",5", {}, 0.5},
        {"+2", {}, 2},             {"", {}, std::nullopt},    {"-", {}, std::nullopt}, {",", {}, std::nullopt},
        {"1,2,3", {}, std::nullopt}, {"1.2,3", {}, std::nullopt}, {"1e5", {}, std::nullopt},
        {"12x", {}, std::nullopt}, {"1 000", {}, std::nullopt}, {"--1", {}, std::nullopt},
        {"3.5e38", {}, std::nullopt}, {"400000000000000000000000000000000000000", {}, std::nullopt},
        {"-3.5", positive, std::nullopt}, {"3.5", positive, 3.5},
        {"0,25", oneDecimal, std::nullopt}, {"-0,2", oneDecimal, -0.2},
        {"255", kByteRule, 255},   {"256", kByteRule, std::nullopt}, {"1,5", kByteRule, std::nullopt},
    };
    for (const Setting& s : kSettings) {
        apply(s);
        SCOPED_TRACE(testing::Message() << "language " << s.language << ", separator " << s.separator);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            const QString text = QString::fromUtf8(c.text);
            EXPECT_EQ(NumberOf(text, c.rule), c.value);
            // The value and the message must agree: a text gives a number exactly when there is no
            // problem to report. The spaces around the label must not change that.
            EXPECT_EQ(NumberProblem(text, QStringLiteral(" Gain "), c.rule).isEmpty(), c.value.has_value());
        }
        EXPECT_EQ(NumberProblem(QStringLiteral("1.2.3"), QStringLiteral("Gain")), QString::fromUtf8(s.refusal));
        EXPECT_EQ(NumberText(-3.5), QStringLiteral("-3") + s.shown + QStringLiteral("5"));
        // Small values are written out in full. A form with an exponent could not be read back, as
        // NumberOf refuses one.
        EXPECT_EQ(NumberText(0.00001), QStringLiteral("0") + s.shown + QStringLiteral("00001"));
        // Widened to double, this float is about 25.1000003815, so the text needs enough digits to
        // give the same float again.
        EXPECT_EQ(static_cast<float>(NumberOf(NumberText(25.1f)).value_or(0)), 25.1f) << "a float read back whole";
    }
    apply(kSettings[2]);
    // A rule with limits names them in its message, where a plain number field only asks for a
    // number.
    EXPECT_EQ(NumberProblem(QStringLiteral("300"), QStringLiteral("Display off (s)"), kByteRule),
              QStringLiteral("Bitte geben Sie für \"Display off (s)\" eine Zahl von 0 bis 255 ein."));
}

TEST_F(NumberFields, ShownValuesStayExactWhileTheirTextIsUntouched)
{
    QLineEdit edit;
    // The field shows "0" but stands for 0.2, as happens when a display format has fewer decimals
    // than the value.
    ShowNumber(edit, 0.2, QStringLiteral("0"));
    EXPECT_EQ(NumberOfField(edit), 0.2);
    // The field passes although 0.2 has a decimal and lies above the upper limit of 0: a value
    // nobody has edited is not held against the rule.
    EXPECT_TRUE(NumberFieldProblem(edit, QStringLiteral("x"), {false, 0, 0, 0}).isEmpty()) << "as read";
    edit.setText(QStringLiteral("0,5"));
    EXPECT_EQ(NumberOfField(edit), 0.5);
    edit.setText(QStringLiteral("0"));
    // Typing the shown text again brings 0.2 back, not 0. What counts is whether the text equals
    // the one shown, not whether the field was ever edited.
    EXPECT_EQ(NumberOfField(edit), 0.2) << "the shown text again";
}

namespace {

// A logger whose calibration dialog only stores.
class IdleController : public TControllerQUVT2 {
public:
    using TControllerQUVT2::TControllerQUVT2;

protected:
    // Reports each order as handled without starting anything, so the dialog can finish with no
    // logger on a port.
    void doStartOrder(TOrder, bool& handled) override { handled = true; }
};

// Types the text into one field, clicks OK and gives back what the dialog handed back, or none
// when it stayed open (then it is cancelled).
using FieldRun = std::function<std::optional<double>(const QString& typed)>;

// A dialog that refuses its input stays visible after OK. It is then cancelled, because the
// caller's Execute would otherwise not return. Gives true when OK closed the dialog.
template <class D>
bool clickOk(D& dialog, QPushButton* ok, QPushButton* cancel)
{
    ok->click();
    const bool refused = dialog.isVisible();
    if (refused)
        cancel->click();
    return !refused;
}

// The field and the value it ends up in are passed as member pointers, so one function serves both
// the gain and the offset field.
std::optional<double> formatField(QLineEdit* TfrmChannelFormat::*field, double TChannelFormatData::*value,
                                  const QString& typed)
{
    TChannelFormatData data;
    data.dGain = 1;
    bool accepted = false;
    whenModal<TfrmChannelFormat>([&](TfrmChannelFormat& d) {
        (d.*field)->setText(typed);
        accepted = clickOk(d, d.btnOK, d.btnCancel);
    });
    const bool ok = frmChannelFormat()->Execute(data);
    // A refused text ends in Cancel, so the start values in data must not be taken for a result.
    if (!ok || !accepted)
        return std::nullopt;
    return data.*value;
}

// The calculator's other fields make the typed one come back from gain or offset: y1 typed over
// x1 = 0 is the offset; x1 typed with y1 = 0, (0, 1) gives -1/gain; y2 typed over (0, 0),
// (1, y2) is the gain; x2 typed over (0, 0), (x2, 1) gives 1/gain.
std::optional<double> calcField(int which, const QString& typed)
{
    TChannelCalcData data;
    whenModal<TfrmChannelCalc>([&](TfrmChannelCalc& c) {
        // In the order y1, x1, y2, x2, which is also the column order of the table below; the
        // empty entry in each row is the field being typed into.
        QLineEdit* fields[] = {c.sedA1L_out, c.sedA1L_adc, c.sedA1H_out, c.sedA1H_adc};
        const char* others[4][4] = {{"", "0", "2", "2"}, {"0", "", "1", "0"}, {"0", "0", "", "1"}, {"0", "0", "1", ""}};
        for (int i = 0; i < 4; ++i)
            fields[i]->setText(i == which ? typed : QString::fromLatin1(others[which][i]));
        clickOk(c, c.btnOK, c.btnCancel);
    });
    if (!frmChannelCalc()->Execute(data))
        return std::nullopt;
    // Turns the result back into the typed number. With 1.5 typed as x1 the points are (1.5, 0)
    // and (0, 1), the gain is -1/1.5, and -1 divided by it is 1.5 again.
    switch (which) {
    case 0: return data.dOfs;
    case 1: return -1 / data.dGain;
    case 2: return data.dGain;
    default: return 1 / data.dGain;
    }
}

// Reads the result from the channel in the work model, since this dialog writes there instead of
// filling a data record.
std::optional<double> calField(QLineEdit* TfrmChannelCalBase::*field, float TQuvChannelCal::*value,
                               const QString& typed)
{
    auto owner = TBaseController::create<IdleController>(false);
    IdleController* controller = owner.get();
    ControllerList().add(std::move(owner));
    auto* work = dynamic_cast<TQUVT2*>(controller->QUVWork());
    auto* channel = work->Channels().addNew<TChannelQUVT2>();
    channel->bCalAllowed = true;
    channel->DeviceInfo.nDispFmt = 1;
    channel->Cal = {false, 1, 2, 3, 4};
    TfrmChannelCalQUVT2 dialog;
    // Queued before Execute and run by the dialog's own event loop. The dialog is a local object
    // here, so it can be captured directly.
    QTimer::singleShot(0, &dialog, [&] {
        (dialog.*field)->setText(typed);
        clickOk(dialog, dialog.btnOK, dialog.btnCancel);
    });
    const bool ok = dialog.Execute(0, controller);
    // Read before the list is cleared, because the channel goes with its controller. The typed 1.5
    // and -3.5 are exact as float, so nothing is lost on the way to double.
    const double stored = channel->Cal.*value;
    ControllerList().clear();
    if (!ok)
        return std::nullopt;
    return stored;
}

} // namespace

TEST_F(NumberFields, EveryFieldOfTheChannelDialogsTakesBothSeparatorsAndNamesItselfWhenRefusing)
{
    struct Field {
        const char* caption;  // as the English message names it
        FieldRun run;
    };
    using F = TfrmChannelFormat;
    using C = TfrmChannelCalBase;
    using D = TChannelFormatData;
    using K = TQuvChannelCal;
    // One row for each field, with a function that drives its dialog and gives back the typed
    // number. The captions tell the two reference points apart, so a message naming the wrong
    // field is noticed.
    const Field fields[] = {
        {"Gain", [](const QString& t) { return formatField(&F::sedGain, &D::dGain, t); }},
        {"Offset", [](const QString& t) { return formatField(&F::sedOfs, &D::dOfs, t); }},
        {"Reference point 1: Target value", [](const QString& t) { return calcField(0, t); }},
        {"Reference point 1: Actual value", [](const QString& t) { return calcField(1, t); }},
        {"Reference point 2: Target value", [](const QString& t) { return calcField(2, t); }},
        {"Reference point 2: Actual value", [](const QString& t) { return calcField(3, t); }},
        {"Reference point 1: Setpoint", [](const QString& t) { return calField(&C::medA1L_out, &K::P1S, t); }},
        {"Reference point 1: Actual value", [](const QString& t) { return calField(&C::medA1L_adc, &K::P1I, t); }},
        {"Reference point 2: Setpoint", [](const QString& t) { return calField(&C::medA1H_out, &K::P2S, t); }},
        {"Reference point 2: Actual value", [](const QString& t) { return calField(&C::medA1H_adc, &K::P2I, t); }},
    };
    for (const Setting& s : kSettings) {
        apply(s);
        // Made anew after the setting is applied, so no dialog built under the language before is
        // used.
        const TSetupDialogs dialogs(nullptr);
        SCOPED_TRACE(testing::Message() << "language " << s.language << ", separator " << s.separator);
        for (const Field& f : fields) {
            SCOPED_TRACE(f.caption);
            // A refusal counts as 0 here and fails the comparison. The tolerant comparison is
            // needed because the calculator fields come back through a division.
            EXPECT_DOUBLE_EQ(f.run(QStringLiteral("1,5")).value_or(0), 1.5);
            EXPECT_DOUBLE_EQ(f.run(QStringLiteral("-3.5")).value_or(0), -3.5);
            // Drops what earlier runs left, so that the count below covers this refusal alone.
            boxes->shown.clear();
            EXPECT_EQ(f.run(QStringLiteral("12x")), std::nullopt);
            // Stops the test here when there is no message, since the lines below read the first
            // entry.
            ASSERT_EQ(boxes->shown.size(), 1U) << "refused with a message";
            if (s.language == langEnglish)
                EXPECT_EQ(boxes->shown[0].message,
                          QStringLiteral("Please enter a number for \"%1\".").arg(QString::fromLatin1(f.caption)));
            else
                EXPECT_TRUE(boxes->shown[0].message.startsWith(QStringLiteral("Bitte geben Sie für \"")))
                    << boxes->shown[0].message.toStdString();
        }
    }
}
