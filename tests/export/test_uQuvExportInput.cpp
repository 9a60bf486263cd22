// ctest-label: export
// The date and time texts of the export's rows: the numeric patterns made without the locale's
// general formatter give what the locale itself gives, for the program's own patterns and quoted
// literals, in three languages and across four centuries; patterns with names, fields of another
// kind and locales with other digits are left to the locale.

#include "core/ucQuvDateTime.h"
#include "export/uQuvExportInput.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

using namespace quv;

TEST(ExportNumericPattern, TextsAreTheLocalesOwn)
{
    const QString numeric[] = {
        QtDateTimePattern(QStringLiteral("yyyy-mm-dd")), QtDateTimePattern(QStringLiteral("dd.mm.yyyy")),
        QtDateTimePattern(QStringLiteral("d/m/yy")),     QtDateTimePattern(QStringLiteral("hh:nn:ss")),
        QtDateTimePattern(QStringLiteral("h:n:s")),      QtDateTimePattern(QStringLiteral("'Tag' d 'um' hh\"h\"nn")),
        QStringLiteral("yyyy''MM''dd"),                  QStringLiteral("HHmmss 'o''clock' yy"),
        QStringLiteral("d.M. H:m"),                      QStringLiteral("'open quote HH"),
        QStringLiteral(""),
    };
    const QLocale locales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::English, QLocale::UnitedStates)};
    QRandomGenerator rng(20261227);
    std::vector<QDateTime> instants = {QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC),
                                       QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59), Qt::UTC),
                                       QDateTime(QDate(2005, 10, 9), QTime(7, 5, 3), Qt::UTC),
                                       QDateTime(QDate(2299, 12, 31), QTime(12, 0, 9), Qt::UTC)};
    for (int i = 0; i < 400; ++i) {
        const QDate date = QDate(1900, 1, 1).addDays(rng.bounded(146'000));
        instants.emplace_back(date, QTime::fromMSecsSinceStartOfDay(rng.bounded(86'400) * 1000), Qt::UTC);
    }
    for (const QLocale& locale : locales) {
        for (const QString& pattern : numeric) {
            SCOPED_TRACE(qPrintable(locale.name() + QLatin1Char(' ') + pattern));
            TExportNumericPattern p;
            ASSERT_TRUE(p.compile(pattern, locale));
            for (const QDateTime& at : instants)
                ASSERT_EQ(p.text(at.date(), at.time()), locale.toString(at, pattern)) << qPrintable(at.toString());
        }
    }
}

TEST(ExportNumericPattern, OtherFieldsAndDigitsAreLeftToTheLocale)
{
    const QString others[] = {QStringLiteral("ddd d MMM yyyy"), QStringLiteral("dddd"), QStringLiteral("HH:mm:ss.zzz"),
                              QStringLiteral("h:mm AP"),        QStringLiteral("yyy"),  QStringLiteral("yyyyy"),
                              QStringLiteral("HHH"),            QStringLiteral("t"),    QStringLiteral("x HH")};
    for (const QString& pattern : others) {
        SCOPED_TRACE(qPrintable(pattern));
        EXPECT_FALSE(TExportNumericPattern().compile(pattern, QLocale::c()));
    }
    EXPECT_FALSE(TExportNumericPattern().compile(QStringLiteral("HH:mm:ss"), QLocale(QLocale::Arabic, QLocale::Egypt)));
    // A year that is not of four digits is the locale's too.
    TExportNumericPattern p;
    ASSERT_TRUE(p.compile(QStringLiteral("yyyy"), QLocale::c()));
    EXPECT_TRUE(p.text(QDate(999, 1, 1), QTime(0, 0)).isEmpty());
}

} // namespace
