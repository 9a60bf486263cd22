// ctest-label: language
#include "core/uLangText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>

using namespace quv;

namespace {

// A resource of our own without a row in the table.
constexpr TLangRes unrowed{0, "Only a base text"};
// A number inside the table's range that has no row (3 is a gap).
constexpr TLangRes gapRow{3, "Gap base text"};

// The fallback climbs two levels from the folder of this source file, tests/core, to reach the
// root. The environment variable takes precedence when it is not empty.
QString sourceRoot()
{
    // The source tree from the environment, else from where this file was compiled.
    QString root = qEnvironmentVariable("QUV_TEST_SOURCE_DIR");
    if (root.isEmpty())
        root = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../.."));
    return root;
}

} // namespace

// Runs first in a fresh process (CTest starts each test alone).
TEST(LanguageTable, BaseTextsUntilALanguageIsSet)
{
    EXPECT_EQ(CurrentLanguage(), langEnglish);
    EXPECT_EQ(LoadLangText(ltBasicSettings_2), QStringLiteral("Basic settings"));
}

TEST(LanguageTable, ResourceFileIsConsistent)
{
    // The table checked by an independent reader: row count, numbers, both languages,
    // placeholders, item counts, blanks, and every text named in the sources.
    const QString root = sourceRoot();
    ASSERT_TRUE(QFileInfo::exists(root + QStringLiteral("/tests/tools/check_langtext.py"))) << root.toStdString();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {root + QStringLiteral("/tests/tools/check_langtext.py"), root});
    // The exit code and the output below are meaningful only once the process has ended, so
    // running past the 60 seconds stops the test here.
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString output = QString::fromUtf8(python.readAllStandardOutput());
    EXPECT_EQ(python.exitCode(), 0) << output.toStdString();
    // The summary line is required besides exit code 0, so a script that ends early without
    // checking rows does not pass. The ", " before the 0 keeps "10 problems" from matching.
    EXPECT_TRUE(output.contains(QStringLiteral(" rows checked, 0 problems"))) << output.toStdString();
}

TEST(LanguageTable, LanguagesYieldTheirTexts)
{
    // The development language yields the number of the resource instead of a text, for example
    // 522 for ltGerman. The last column ends in a blank in the two real languages, which must
    // survive the lookup.
    const struct {
        int language;
        const char* basic;
        const char* german;
        const char* trailing;
    } cases[] = {
        {langEnglish, "Basic settings", "German", "Device configuration "},
        {langGerman, "Grundeinstellungen", "Deutsch", "Gerätekonfiguration "},
        {langDevelopment, "2", "522", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // SetLanguage returns the index now in effect, so this also shows that the requested
        // language was not replaced by another.
        ASSERT_EQ(SetLanguage(c.language), c.language);
        EXPECT_EQ(CurrentLanguage(), c.language);
        EXPECT_EQ(LoadLangText(ltBasicSettings_2), QString::fromUtf8(c.basic));
        EXPECT_EQ(LoadLangText(ltGerman), QString::fromUtf8(c.german));
        EXPECT_EQ(LoadLangText(ltDeviceConfiguration_20), QString::fromUtf8(c.trailing));
        // Resources without a row fall back to their base text in all three languages; even the
        // development language shows no number for them.
        EXPECT_EQ(LoadLangText(unrowed), QStringLiteral("Only a base text"));
        EXPECT_EQ(LoadLangText(gapRow), QStringLiteral("Gap base text"));
    }
    // The language is shared by the whole process, so it is restored for tests that follow in the
    // same run.
    SetLanguage(langEnglish);
}

TEST(LanguageTable, EveryRowOfTheFileGivesItsTextsAndNumbersBetweenRowsGiveTheBaseText)
{
    // The file as Qt's own reader sees it, row by row, against the lookups.
    QFile file(sourceRoot() + QStringLiteral("/resources/langtext.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
    // A file that fails to parse gives an empty array, and the loops below would then pass without
    // checking anything.
    ASSERT_GT(rows.size(), 700);
    QList<int> rowed;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const int number = row.value(QLatin1String("n")).toInt();
        const QString en = row.value(QLatin1String("en")).toString();
        const QString de = row.value(QLatin1String("de")).toString();
        // The base text is the plain word "base", so a lookup that misses its row and falls back
        // is noticed.
        const TLangRes res{static_cast<std::uint16_t>(number), "base"};
        SCOPED_TRACE(number);
        // The language is passed in here, so these checks do not depend on the current one. The
        // second loop repeats them through SetLanguage and LoadLangText.
        EXPECT_EQ(LoadLangTextIn(res, langEnglish), en);
        EXPECT_EQ(LoadLangTextIn(res, langGerman), de);
        rowed.append(number);
    }
    // Both binary_search and the use of back() as the highest number need ascending order, which
    // the file is not assumed to have.
    std::sort(rowed.begin(), rowed.end());
    for (const int language : {langEnglish, langGerman}) {
        SetLanguage(language);
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            const int number = row.value(QLatin1String("n")).toInt();
            SCOPED_TRACE(number);
            EXPECT_EQ(LoadLangText(TLangRes{static_cast<std::uint16_t>(number), "base"}),
                      row.value(QLatin1String(language == langGerman ? "de" : "en")).toString());
        }
        // Gaps between rows, and numbers past the highest row, up to the last 16-bit number.
        for (const int number : {1, 3, rowed.back() - 1, rowed.back() + 1, 65535}) {
            // Some candidates may have a row after all, such as the number just below the highest
            // one; the fallback is not expected for those.
            if (std::binary_search(rowed.begin(), rowed.end(), number))
                continue;
            SCOPED_TRACE(number);
            EXPECT_EQ(LoadLangText(TLangRes{static_cast<std::uint16_t>(number), "base"}), QStringLiteral("base"));
            EXPECT_EQ(LoadLangTextIn(TLangRes{static_cast<std::uint16_t>(number), "base"}, language),
                      QStringLiteral("base"));
        }
    }
    SetLanguage(langEnglish);
}

TEST(LanguageTable, ItemListsKeepTheirItems)
{
    SetLanguage(langDevelopment);
    const QStringList dev = LangTextItems(LoadLangText(ltAlwaysLtT2GtT2));
    // The development text repeats the number once for each item, so the list keeps its eight
    // entries and an index into it stays valid in that language.
    EXPECT_EQ(dev, QStringList(8, QStringLiteral("214")));

    SetLanguage(langEnglish);
    const QStringList en = LangTextItems(LoadLangText(ltAlwaysLtT2GtT2));
    ASSERT_EQ(en.size(), 8);
    EXPECT_EQ(en.at(5), QStringLiteral("start > T1, stop < T2"));  // a comma inside an item
    EXPECT_EQ(LangTextItems(LoadLangText(ltOff200084EG)),
              (QStringList{QStringLiteral("off"), QStringLiteral("2000/84/EG")}));

    SetLanguage(langGerman);
    EXPECT_EQ(LangTextItems(LoadLangText(ltOff200084EG)),
              (QStringList{QStringLiteral("aus"), QStringLiteral("2000/84/EG")}));
    SetLanguage(langEnglish);

    // The input is "a ""b""",c. The outer quotes group the first item, each doubled quote inside
    // becomes a single one, and the comma outside the quotes separates the items.
    EXPECT_EQ(LangTextItems(QStringLiteral("\"a \"\"b\"\"\",c")),
              (QStringList{QStringLiteral("a \"b\""), QStringLiteral("c")}));
    // An empty text gives no items at all, not a list with one empty item.
    EXPECT_TRUE(LangTextItems(QString()).isEmpty());
}

TEST(LanguageTable, LookupInAnotherLanguage)
{
    SetLanguage(langEnglish);
    EXPECT_EQ(LoadLangTextIn(ltDeviceConfiguration_668, langGerman),
              QStringLiteral("Gerätekonfiguration"));
    // An index outside the known languages is answered with the English text.
    EXPECT_EQ(LoadLangTextIn(ltDeviceConfiguration_668, 9), QStringLiteral("Device configuration"));
    EXPECT_EQ(LoadLangTextIn(unrowed, langGerman), QStringLiteral("Only a base text"));
}

TEST(LanguageTable, LanguageIndexIsClamped)
{
    // An index out of range goes back to English, not to the nearest valid one: 7 does not become
    // 2, the last language.
    EXPECT_EQ(SetLanguage(-1), langEnglish);
    EXPECT_EQ(SetLanguage(7), langEnglish);
    EXPECT_EQ(CurrentLanguage(), langEnglish);
    EXPECT_EQ(ClampLanguage(2), 2);
    EXPECT_EQ(ClampLanguage(3), 0);

    // The development language has no suffix of its own and shares the English one, as do invalid
    // indexes.
    EXPECT_EQ(GetInternetSuffix(2), QStringLiteral("en"));
    EXPECT_EQ(GetInternetSuffix(1), QStringLiteral("de"));
    EXPECT_EQ(GetInternetSuffix(-5), QStringLiteral("en"));
    const TLanguageInfo german = GetLanguageInfo(1);
    // The two numbers belong together: 1031 is 0x0407, the Windows locale identifier for German
    // (Germany), and its low ten bits are the primary language 7.
    EXPECT_EQ(german.LangID, 7);
    EXPECT_EQ(german.Locale, 1031);
    // The same number that ltGerman shows as its text in the development language.
    EXPECT_EQ(german.CaptionRes.number, 522);
    EXPECT_FALSE(german.DevOnly);
    EXPECT_TRUE(GetLanguageInfo(2).DevOnly);
    EXPECT_EQ(GetLanguageInfo(99).FlagImageIndex, 0);
}

TEST(FormatSettings, DatePatternsAndSeparators)
{
    // Indexes 0 to 5 select a pattern. The last two rows, 6 and -1, lie outside that range and
    // must give the same result as 0.
    const struct {
        int locDate;
        const char* pattern;
        char separator;
    } cases[] = {{0, "yyyy-MM-dd", '-'}, {1, "dd/MM/yyyy", '/'}, {2, "MM/dd/yyyy", '/'},
                 {3, "dd.MM.yyyy", '.'}, {4, "dd-MMM-yyyy", '-'}, {5, "yyyy-MMM-dd", '-'},
                 {6, "yyyy-MM-dd", '-'}, {-1, "yyyy-MM-dd", '-'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locDate);
        // Each call replaces the shared format settings, so every case must set all the fields
        // checked below and leave nothing over from the previous one.
        ApplyFormatSettings(c.locDate, 0);
        EXPECT_EQ(FormatSettings().ShortDateFormat, QString::fromLatin1(c.pattern));
        EXPECT_EQ(FormatSettings().LongDateFormat, QString::fromLatin1(c.pattern));
        EXPECT_EQ(FormatSettings().DateSeparator, QLatin1Char(c.separator));
        EXPECT_EQ(FormatSettings().ShortTimeFormat, QStringLiteral("HH:mm"));
        EXPECT_EQ(FormatSettings().LongTimeFormat, QStringLiteral("HH:mm:ss"));
        EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char('.'));
    }
    // The second argument selects the decimal separator: 1 gives a comma, 0 a point, and the
    // unknown value 2 a point again.
    ApplyFormatSettings(0, 1);
    EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char(','));
    ApplyFormatSettings(0, 2);
    EXPECT_EQ(FormatSettings().DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(DateFormatPattern(4), QStringLiteral("dd-MMM-yyyy"));
    // DateFormatPattern reports an unknown index with an empty string; the fallback to the pattern
    // of index 0 seen above comes from ApplyFormatSettings.
    EXPECT_TRUE(DateFormatPattern(6).isEmpty());
    EXPECT_TRUE(DateFormatPattern(-1).isEmpty());
}

// These resources have high numbers such as 60004 but follow the same rules as the others: a text
// for each real language, and the number itself in the development language.
TEST(LanguageTable, ViewerTextsLiveBeyondTheTablesNumbers)
{
    EXPECT_EQ(LoadLangTextIn(ltCanceling_60004, langGerman), QStringLiteral("Vorgang wird abgebrochen..."));
    EXPECT_EQ(LoadLangTextIn(ltExportFailed_59272, langEnglish), QStringLiteral("Export failed."));
    EXPECT_EQ(LoadLangTextIn(ltChartTools_60031, langGerman), QStringLiteral("Diagrammwerkzeuge"));
    EXPECT_EQ(LoadLangTextIn(ltCanceling_60004, langDevelopment), QStringLiteral("60004"));
}
