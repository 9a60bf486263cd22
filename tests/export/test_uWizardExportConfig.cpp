// ctest-label: export
// The export options wizard, run modally offscreen with its buttons clicked by a timer: the
// defaults, the options and remembered choices written on Finish (and nothing on Cancel), the
// rows hidden for XLSX and the seconds layout, and the time edits that only narrow the range.

#include "export/wizard/uWizardExportConfig.h"
#include "support/Shots.h"

#include <QCoreApplication>

#include "core/uLangText.h"
#include "core/utCsvFormatConfig.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

using namespace quv;

// Runs the modal wizard for each test and sets the state it shares with the rest of the program,
// the remembered choices and the regional format, to known values first. The wizard reads
// CsvFormatConfig when it opens and writes it on Finish, so without the reset one test's choices
// would appear as the next one's defaults.
class WizardExportConfig : public ::testing::Test {
protected:
    void SetUp() override
    {
        CsvFormatConfig = TCsvFormatConfig{};
        ApplyFormatSettings(0, 0);
    }
    void TearDown() override { CsvFormatConfig = TCsvFormatConfig{}; }

    // Runs Execute; act sees the shown wizard and presses a button.
    int run(TQuvExportOptions& options, TDateTime& start, TDateTime& end, TQuvExportFormat format,
            const std::function<void(TWizardExportConfig&)>& act, bool showRange = true)
    {
        auto wizard = TBaseWizard::create<TWizardExportConfig>(nullptr, nullptr);
        TWizardExportConfig* w = wizard.get();
        // Queued before Execute, the call is delivered once the wizard's own event loop runs. act
        // has to press Finish or Cancel, otherwise Execute does not return. The result is 1 for
        // Finish and 2 for Cancel; start and end are changed in place.
        QTimer::singleShot(0, w, [w, act] { act(*w); });
        return wizard->Execute(options, start, end, format, showRange);
    }
};

// Both ends carry milliseconds that are not zero, so an edit that cut them off would show in the
// comparison.
const TDateTime kStart = EncodeDateTime(2026, 5, 4, 10, 0, 0, 123);
const TDateTime kEnd = EncodeDateTime(2026, 5, 4, 12, 30, 0, 987);

TEST_F(WizardExportConfig, DefaultsShowTheSystemItemsAndLeaveTheRangeExact)
{
    TQuvExportOptions options = TQuvExportOptions::CreateDefaultCSV();
    TDateTime start = kStart, end = kEnd;
    const int result = run(options, start, end, qefCSV, [](TWizardExportConfig& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Configure CSV export options"));
        // The first item of each separator box shows in brackets the character the regional
        // setting stands for at the moment.
        EXPECT_EQ(w.cbxColumnSeparator->currentText(), QStringLiteral("System setting (,)"));
        EXPECT_EQ(w.cbxDecimalSeparator->currentText(), QStringLiteral("System setting (.)"));
        EXPECT_EQ(w.cbxNumberFormat->currentText(), QStringLiteral("0.000"));
        EXPECT_EQ(w.cbxNaN->currentText(), QStringLiteral("Empty"));
        EXPECT_EQ(w.cbxTimeColumn->currentText(), QStringLiteral("1 column seconds"));
        EXPECT_EQ(w.cbxFileExt->currentText(), QStringLiteral("csv"));
        // The pattern rows matter only for layouts with a date or time of day, so the seconds
        // layout hides them.
        EXPECT_FALSE(w.isRowShown(w.cbxDateFormat));
        EXPECT_FALSE(w.isRowShown(w.cbxTimeFormat));
        EXPECT_TRUE(w.isRowShown(w.cbxColumnSeparator));
        EXPECT_TRUE(w.lgTimeRange->isVisible());
        EXPECT_FALSE(w.btnBack->isVisible());
        w.btnFinish->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(start, kStart) << "an untouched edit keeps its milliseconds";
    EXPECT_EQ(end, kEnd);
    EXPECT_EQ(options.CSV.ColumnSeparator, QLatin1Char(','));
    // CreateDefaultCSV presets a comma here. The system item is selected, so Finish replaces it
    // with the regional point.
    EXPECT_EQ(options.DecimalSeparator, QLatin1Char('.')) << "the regional one, not the caller's \",\"";
    EXPECT_EQ(options.DateFormat, FormatSettings().ShortDateFormat);
    EXPECT_EQ(options.TimeFormat, FormatSettings().LongTimeFormat);
    EXPECT_EQ(options.CSV.FileExtension, QStringLiteral("csv"));
    EXPECT_EQ(CsvFormatConfig.sDateFormat, FormatSettings().ShortDateFormat);
}

TEST_F(WizardExportConfig, FinishWritesOptionsAndRememberedChoices)
{
    TQuvExportOptions options = TQuvExportOptions::CreateDefaultCSV();
    // The wizard has no field for the base name, so the value must come through Finish unchanged.
    options.BaseFileName = QStringLiteral("/x/keep");
    TDateTime start = kStart, end = kEnd;
    ASSERT_EQ(run(options, start, end, qefCSV, [](TWizardExportConfig& w) {
                  w.cbxColumnSeparator->setCurrentIndex(2);  // TAB
                  w.cbxDecimalSeparator->setCurrentIndex(2);
                  w.cbxNumberFormat->setCurrentIndex(2);
                  w.cbxNaN->setCurrentIndex(2);
                  w.cbxTimeColumn->setCurrentIndex(3);
                  // The row appears as soon as the layout is chosen, while the wizard is still
                  // open.
                  EXPECT_TRUE(w.isRowShown(w.cbxDateFormat));
                  w.cbxDateFormat->setEditText(QStringLiteral("yyyy/mm/dd"));
                  // A typed extension may not lead into another folder: the slash is removed and
                  // the dots stay.
                  w.cbxFileExt->setEditText(QStringLiteral("../dat"));
                  w.btnFinish->click();
              }),
              1);
    EXPECT_EQ(options.CSV.ColumnSeparator, QLatin1Char('\t'));
    EXPECT_EQ(options.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(options.NumberFormatIndex, 2);
    EXPECT_EQ(options.NaNFormatIndex, 2);
    EXPECT_EQ(options.TimeColumnIndex, 3);
    EXPECT_EQ(options.DateFormat, QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(options.CSV.FileExtension, QStringLiteral("..dat")) << "no folder parts";
    EXPECT_EQ(options.BaseFileName, QStringLiteral("/x/keep"));
    EXPECT_EQ(CsvFormatConfig.iListSeparator, 2);
    // An index of -1 marks a typed text that is not an item of the list; the text itself is kept
    // in sDateFormat. The extension is remembered in the same way.
    EXPECT_EQ(CsvFormatConfig.iDateFormat, -1);
    EXPECT_EQ(CsvFormatConfig.sDateFormat, QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(CsvFormatConfig.iFileExt, -1);

    // The next run shows the typed pattern again, and the time edits use it.
    TQuvExportOptions again = TQuvExportOptions::CreateDefaultCSV();
    // The options are new, so what this run shows can only come from CsvFormatConfig as the first
    // run left it. A reset between the two would defeat the test.
    ASSERT_EQ(run(again, start, end, qefCSV, [](TWizardExportConfig& w) {
                  EXPECT_EQ(w.cbxDateFormat->currentText(), QStringLiteral("yyyy/mm/dd"));
                  EXPECT_EQ(w.cbxFileExt->currentText(), QStringLiteral("..dat"));
                  EXPECT_EQ(w.cbxColumnSeparator->currentText(), QStringLiteral("TAB"));
                  // The pattern was typed with slashes but the edit shows hyphens, so a slash in
                  // the pattern is not shown literally.
                  EXPECT_TRUE(w.deStartTime->text().startsWith(QStringLiteral("2026-05-04 10:00")))
                      << w.deStartTime->text().toStdString();
                  w.btnFinish->click();
              }),
              1);
    EXPECT_EQ(again.DateFormat, QStringLiteral("yyyy/mm/dd"));
}

TEST_F(WizardExportConfig, CancelChangesNothing)
{
    // Remembered 1, preset 0 and chosen 2 all differ, so the checks below tell a value that leaked
    // from the wizard from one that was never touched.
    CsvFormatConfig.iNanFormat = 1;
    TQuvExportOptions options = TQuvExportOptions::CreateDefaultCSV();
    TDateTime start = kStart, end = kEnd;
    EXPECT_EQ(run(options, start, end, qefCSV, [](TWizardExportConfig& w) {
                  w.cbxNaN->setCurrentIndex(2);
                  // Moves the end as well, to show that the range too is handed back only on
                  // Finish.
                  w.deEndTime->setDateTime(w.deEndTime->dateTime().addSecs(-60));
                  w.btnCancel->click();
              }),
              2);
    EXPECT_EQ(options.NaNFormatIndex, 0);
    EXPECT_EQ(options.DecimalSeparator, QLatin1Char(','));
    EXPECT_EQ(end, kEnd);
    EXPECT_EQ(CsvFormatConfig.iNanFormat, 1);
}

TEST_F(WizardExportConfig, XlsxHidesTwoRowsButRewritesTheirChoices)
{
    // Set to items other than the first, so that a hidden box falling back to its first item would
    // be noticed.
    CsvFormatConfig.iListSeparator = 3;
    CsvFormatConfig.iFileExt = 1;
    TQuvExportOptions options = TQuvExportOptions::CreateDefaultXLSX();
    TDateTime start = kStart, end = kEnd;
    ASSERT_EQ(run(options, start, end, qefXLSX, [](TWizardExportConfig& w) {
                  EXPECT_FALSE(w.isRowShown(w.cbxColumnSeparator));
                  EXPECT_FALSE(w.isRowShown(w.cbxFileExt));
                  EXPECT_TRUE(w.isRowShown(w.cbxNaN));
                  // showRange is false in this run, which hides the whole group with the time
                  // edits.
                  EXPECT_FALSE(w.lgTimeRange->isVisible());
                  w.btnFinish->click();
              }, false),
              1);
    EXPECT_EQ(CsvFormatConfig.iListSeparator, 3);
    EXPECT_EQ(CsvFormatConfig.iFileExt, 1);
    // Only the index was set above. Finish stores the text of that item with it, although the row
    // is hidden.
    EXPECT_EQ(CsvFormatConfig.sFileExt, QStringLiteral("txt"));
    EXPECT_EQ(options.Format, qefXLSX);
}

TEST_F(WizardExportConfig, TimeEditsOnlyNarrowAndStayASecondApart)
{
    TQuvExportOptions options = TQuvExportOptions::CreateDefaultCSV();
    TDateTime start = kStart, end = kEnd;
    ASSERT_EQ(run(options, start, end, qefCSV, [](TWizardExportConfig& w) {
                  // The values as first shown are also the limits of the offered range; each edit
                  // below is put back to the nearest allowed value.
                  const QDateTime lo = w.deStartTime->dateTime();
                  const QDateTime hi = w.deEndTime->dateTime();
                  w.deStartTime->setDateTime(lo.addSecs(-3600));  // before the offered range
                  EXPECT_EQ(w.deStartTime->dateTime(), lo);
                  w.deEndTime->setDateTime(lo);  // not below start + 1 s
                  EXPECT_EQ(w.deEndTime->dateTime(), lo.addMSecs(1000));
                  // The limit follows the other edit. The end now stands at lo + 1 s, so the
                  // latest allowed start is lo, and asking for hi changes nothing.
                  w.deStartTime->setDateTime(hi);  // not above end - 1 s
                  EXPECT_EQ(w.deStartTime->dateTime(), lo);
                  w.btnFinish->click();
              }),
              1);
    EXPECT_EQ(start, kStart);
    // The end was moved to one second after the start and takes over the start's milliseconds:
    // 10:00:00.123 becomes 10:00:01.123.
    EXPECT_EQ(end, EncodeDateTime(2026, 5, 4, 10, 0, 1, 123));

    // A range shorter than a second (one sample) comes back whole.
    TDateTime one = kStart, same = kStart;
    ASSERT_EQ(run(options, one, same, qefCSV, [](TWizardExportConfig& w) { w.btnFinish->click(); }), 1);
    EXPECT_EQ(one, kStart);
    EXPECT_EQ(same, kStart);
}

TEST_F(WizardExportConfig, GermanTexts)
{
    // Set before the wizard is created, so that its lists are filled with the German texts. The
    // language is global and is put back at the end; the checks use EXPECT, which does not leave
    // the test early.
    SetLanguage(langGerman);
    TQuvExportOptions options = TQuvExportOptions::CreateDefaultCSV();
    TDateTime start = kStart, end = kEnd;
    run(options, start, end, qefCSV, [](TWizardExportConfig& w) {
        EXPECT_EQ(w.cbxNaN->itemText(0), LoadLangText(ltEmpty));
        EXPECT_EQ(w.cbxTimeColumn->itemText(0), QStringLiteral("1 Spalte Sekunden"));
        EXPECT_TRUE(w.cbxColumnSeparator->itemText(0).startsWith(QStringLiteral("Systemeinstellung (")));
        w.btnCancel->click();
    });
    SetLanguage(langEnglish);
}

} // namespace

// With QUV_SHOTS_DIR set, saves pictures of the options for CSV and XLSX (support/Shots.h).
TEST_F(WizardExportConfig, Screenshots)
{
    // Comes before the first change of language, so a skipped run has nothing to restore.
    QUV_SHOTS_OR_SKIP();
    for (const int language : quvtest::shotLanguages()) {
        SetLanguage(language);
        for (const TQuvExportFormat format : {qefCSV, qefXLSX}) {
            TQuvExportOptions options =
                format == qefCSV ? TQuvExportOptions::CreateDefaultCSV() : TQuvExportOptions::CreateDefaultXLSX();
            TDateTime start = kStart, end = kEnd;
            run(options, start, end, format, [&](TWizardExportConfig& w) {
                // Lets pending layout and paint events finish, so that the picture shows the
                // completed window.
                QCoreApplication::processEvents();
                quvtest::saveShot(w, QStringLiteral("export-options"),
                                  format == qefCSV ? QStringLiteral("csv") : QStringLiteral("xlsx"), language);
                // Cancel closes the wizard without storing choices, so each picture starts from
                // the same defaults.
                w.btnCancel->click();
            });
        }
    }
    SetLanguage(langEnglish);
}
