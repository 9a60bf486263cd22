// quvcache DB import FILE...   imports the data files into the cache file DB (created when
//                              missing) with the program's own import jobs.
// quvcache DB prepare FOLDER   runs the cache preparation against FOLDER and prints one line per
//                              file: "missing<TAB>PATH", "new<TAB>PATH" or "changed<TAB>PATH" (a
//                              known file replaced under its name).
// Exits non-zero with the error text on failure.

#include "app/datafiles/uDataFilesCache.h"
#include "app/datafiles/uDataFilesPrepareThread.h"
#include "app/datafiles/uQuvZipFileAddToDB.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

using namespace quv;

int usage()
{
    std::fputs("usage: quvcache DB import FILE...\n       quvcache DB prepare FOLDER\n", stderr);
    return 2;
}

int fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    return 1;
}

// Opens (and if need be creates) the cache as the data files view does.
bool openCache(const TCacheConnectionParams& params, QString& error)
{
    TCacheConnection connection;
    if (connection.open(params))
        return true;
    error = connection.ErrorText();
    return false;
}

int import(const TCacheConnectionParams& params, const QStringList& files)
{
    QString error;
    if (!openCache(params, error))
        return fail(error);
    TDataFilesImportPool pool(params);
    for (const QString& file : files)
        pool.start(0, file);
    pool.waitForDone();
    const std::vector<TImportFailure> failures = pool.takeFailures();
    for (const TImportFailure& f : failures)
        std::fprintf(stderr, "%s\n", qPrintable(f.error));
    return failures.empty() ? 0 : 1;
}

int prepare(const TCacheConnectionParams& params, const QString& folder)
{
    QString error;
    if (!openCache(params, error))
        return fail(error);
    TDataFilesPrepareThread scan(0, params, folder, false);
    scan.runScan();
    if (!scan.ErrorText().isEmpty())
        return fail(scan.ErrorText());
    QTextStream out(stdout);
    for (const QString& path : scan.MissingFiles)
        out << "missing\t" << path << '\n';
    for (const QString& path : scan.FilesToImport)
        out << "new\t" << path << '\n';
    for (const QString& path : scan.ChangedFiles)
        out << "changed\t" << path << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return usage();
    TCacheConnectionParams params;
    params.Database = args[1];
    if (args[2] == QLatin1String("import"))
        return import(params, args.mid(3));
    if (args[2] == QLatin1String("prepare") && args.size() == 4)
        return prepare(params, args[3]);
    return usage();
}
