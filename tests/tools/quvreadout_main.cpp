// quvreadout PORT OUTDIR: reads every recording of the logger on PORT (either family, as the
// program's own probe finds it) into data files in OUTDIR with the program's own controller,
// task and readout code. Prints one line per file written; exits non-zero with the error on
// failure.

#include "quvtool_orders.h"

#include "control/uControlHooks.h"
#include "core/ubExceptions.h"
#include "core/ucFiles.h"
#include "core/ucQuvReg.h"
#include "core/utOrder.h"
#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <optional>

namespace {

using namespace quv;
using quvtest::OrderWindow;
using quvtest::runOrder;

int fail(const QString& text)
{
    std::fprintf(stderr, "quvreadout: %s\n", text.toLocal8Bit().constData());
    return 1;
}

// Lists the logger's records and reads them all out; the controller is the family's.
template <class Controller>
int readOut(const TQuvPort& record, OrderWindow& respond, OrderWindow& progress, QStringList& written)
{
    auto controller = quvtest::toolControllerFor<Controller>(record, respond, progress);
    if (auto error = runOrder(*controller, respond, orderReadInitialInfo))
        return fail(*error);
    if (auto error = runOrder(*controller, respond, orderRecordsList))
        return fail(*error);
    TRecordInfoList& records = controller->Records();
    for (int i = 0; i < records.Count(); ++i)
        records.GetItem(i)->bSelected = true;
    if (records.Count() > 0) {
        const auto error = runOrder(*controller, respond, orderRecordsReadout);
        for (const QString& file : written)
            std::printf("%s\n", file.toLocal8Bit().constData());
        std::fflush(stdout);
        if (error)
            return fail(*error);
    }
    for (const QString& line : controller->takeDebug())
        std::fprintf(stderr, "quvreadout: %s\n", line.toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quvreadout PORT OUTDIR\n");
        return 2;
    }
    const QString port = QString::fromLocal8Bit(argv[1]);
    const QString outDir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (!QDir().mkpath(outDir))
        return fail(QStringLiteral("cannot create %1").arg(outDir));
    RegistryConfig.sRegFileDir = outDir;

    OrderWindow respond;
    OrderWindow progress;
    QStringList written;
    ControlHooks().createProgressForm = [&progress](TBaseController&) { return progress.handle(); };
    ControlHooks().addNewQUVFileList = [&written](const QStringList& files, bool) { written << files; };

    TQuvPort record;
    if (!quvtest::probeLogger(port, respond, record))
        return fail(QStringLiteral("no data logger answers on %1").arg(port));
    if (record.id_class == MCLASS_QUVT2)
        return readOut<quvtest::ReadoutControllerQUVT2>(record, respond, progress, written);
    if (record.id_class == MCLASS_QUVN4)
        return readOut<quvtest::ReadoutControllerQUVN4>(record, respond, progress, written);
    return fail(QStringLiteral("the logger on %1 is of no family this program reads").arg(port));
}
