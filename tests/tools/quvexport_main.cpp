// quvexport csv|xlsx OUT FILE.qrec... [--from NS] [--to NS] [--sep C|tab] [--decimal C]
// Runs the program's export job on its worker thread with the default options otherwise; the
// time bounds are nanoseconds since 2000-01-01 UTC. Prints the output path; exits non-zero with
// the error text on failure.

#include "core/uLangText.h"
#include "core/ucQuvDateTime.h"
#include "export/uQuvExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <limits>
#include <optional>

namespace {

using namespace quv;

int usage()
{
    std::fputs("usage: quvexport csv|xlsx OUT FILE.qrec... [--from NS] [--to NS] [--sep C|tab] [--decimal C]\n",
               stderr);
    return 2;
}

// Empty for text that is no whole number or does not fit 64 bits. An optional keeps 0 and negative
// values, which are times before 2000, apart from a failure.
std::optional<std::int64_t> nanoseconds(const QString& text)
{
    bool ok = false;
    const std::int64_t ns = text.toLongLong(&ok);
    return ok ? std::optional(ns) : std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // The least that can work is the format, the output and one input file.
    if (args.size() < 3 || (args[0] != QLatin1String("csv") && args[0] != QLatin1String("xlsx")))
        return usage();
    const bool xlsx = args[0] == QLatin1String("xlsx");
    const QString out = QFileInfo(args[1]).absoluteFilePath();

    TQuvExportOptions options = xlsx ? TQuvExportOptions::CreateDefaultXLSX() : TQuvExportOptions::CreateDefaultCSV();
    options.OutputDirectory = QFileInfo(out).absolutePath();
    options.BaseFileName = out;
    QStringList files;
    std::optional<std::int64_t> from, to;
    bool commaDecimal = false;
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option given last has no value, so it fails its own branch and falls through to the
        // "--" check, which ends in usage().
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--from") && hasValue) {
            // Assigns and tests in one step. The test is whether a value is present, so --from 0
            // is accepted.
            if (!(from = nanoseconds(args[++i])))
                return usage();
        } else if (a == QLatin1String("--to") && hasValue) {
            if (!(to = nanoseconds(args[++i])))
                return usage();
        } else if (a == QLatin1String("--sep") && hasValue) {
            const QString sep = args[++i];
            // Besides the word tab, the separator must be exactly one character.
            if (sep != QLatin1String("tab") && sep.size() != 1)
                return usage();
            options.CSV.ColumnSeparator = sep == QLatin1String("tab") ? QLatin1Char('\t') : sep[0];
        } else if (a == QLatin1String("--decimal") && hasValue) {
            const QString dec = args[++i];
            if (dec != QLatin1String(",") && dec != QLatin1String("."))
                return usage();
            // The choice is kept twice: in the export options and as a flag for the format setting
            // applied after the loop.
            commaDecimal = dec == QLatin1String(",");
            options.DecimalSeparator = dec[0];
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            files << a;
        }
    }
    // The count check above cannot catch this: "csv out --from 5" has four arguments but no input
    // file.
    if (files.isEmpty())
        return usage();
    // The numbers' decimal separator is the program's format setting.
    ApplyFormatSettings(0, commaDecimal ? 1 : 0);

    TQuvExportJob job(options);
    for (const QString& f : files)
        job.Files().AddFile(QFileInfo(f).absoluteFilePath());
    if (from || to) {
        // A bound not given is set to half the 64-bit range, about 146 years from 2000, so the
        // open ends lie near 1853 and 2146. Without either option no range is set at all.
        const std::int64_t lo = from.value_or(std::numeric_limits<std::int64_t>::min() / 2);
        const std::int64_t hi = to.value_or(std::numeric_limits<std::int64_t>::max() / 2);
        job.setTimeRange(TQuvExportTimeRange::FromRange(Ns2000ToDateTime(lo), Ns2000ToDateTime(hi)));
    }
    QString error;
    // Set before the job starts, so its end cannot be missed. It keeps the error text, empty on
    // success, and ends the event loop below.
    job.setOnFinished([&](TQuvExportJob*, const QString& e) {
        error = e;
        QCoreApplication::quit();
    });
    // A job that fails to start returns here, before the event loop, which would otherwise wait
    // for a finish that may not come.
    try {
        job.ExecuteAsync();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Blocks until the finish handler quits the loop; only then is error read.
    app.exec();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // Asking for the output name can throw too, and that also counts as a failure, even after the
    // export itself has ended without an error.
    try {
        std::printf("%s\n", QDir::toNativeSeparators(job.OutputFileName(xlsx ? QStringLiteral(".xlsx")
                                                                           : QStringLiteral(".csv")))
                                .toLocal8Bit()
                                .constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
