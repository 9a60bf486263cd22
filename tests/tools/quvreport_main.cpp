// quvreport PORT OUT.pdf [--lang en|de]: identifies the logger on PORT with the program's own
// probe, reads its configuration with the program's own controller and task of its family (first
// or second), and writes its setup report as a PDF with the program's own builder and renderer.
// Exits non-zero with the error on failure.

#include "quvtool_orders.h"

#include "comm/ubQuvPorts.h"
#include "control/uControlHooks.h"
#include "control/uControllerQUVN4.h"
#include "core/uLangText.h"
#include "core/ubQuvID.h"
#include "report/ucSetupReportExportService.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

namespace {

using namespace quv;

int fail(const QString& text)
{
    std::fprintf(stderr, "quvreport: %s\n", text.toLocal8Bit().constData());
    return 1;
}

int usage()
{
    std::fprintf(stderr, "usage: quvreport PORT OUT.pdf [--lang en|de]\n");
    return 2;
}

// Reads the logger as the program does when it arrives (the initial information, then the setup read, which
// alone takes the second family's serial number), then all sections, and writes the report; the controller is
// the family's, on its port.
template <class Controller>
int report(Controller& controller, quvtest::OrderWindow& respond, const QString& out)
{
    for (const TOrder order : {orderReadInitialInfo, orderSetup}) {
        if (auto error = quvtest::runOrder(controller, respond, order))
            return fail(*error);
    }
    if (auto error = quvtest::runOrder(controller, respond, orderReadAllSections))
        return fail(*error);
    controller.setSetupLastChanged(QDateTime::currentDateTime());
    try {
        ExportSetupReportToPdf(&controller, out, sromExport);
    } catch (const std::exception& e) {
        return fail(QString::fromStdString(e.what()));
    }
    std::printf("%s\n", out.toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Text layout needs the GUI module; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 && !(args.size() == 4 && args.at(2) == QLatin1String("--lang")))
        return usage();
    const QString lang = args.size() == 4 ? args.at(3) : QStringLiteral("en");
    if (lang != QLatin1String("en") && lang != QLatin1String("de"))
        return usage();
    SetLanguage(lang == QLatin1String("de") ? langGerman : langEnglish);
    const QString port = args.at(0);
    const QString out = QFileInfo(args.at(1)).absoluteFilePath();

    quvtest::OrderWindow respond;
    quvtest::OrderWindow progress;
    ControlHooks().createProgressForm = [&progress](TBaseController&) { return progress.handle(); };

    TQuvPort record;
    if (!quvtest::probeLogger(port, respond, record))
        return fail(QStringLiteral("no data logger answers on %1").arg(port));
    if (record.id_class == MCLASS_QUVN4) {
        auto controller = quvtest::toolControllerFor<TControllerQUVN4>(record, respond, progress);
        progress.controller = controller.get();
        return report(*controller, respond, out);
    }
    if (record.id_class != MCLASS_QUVT2)
        return fail(QStringLiteral("the logger on %1 is of no family this program reads").arg(port));
    // The first family's controller gets the port and the class alone, as this tool has always
    // given it: what the report prints stays the same.
    auto controller = quvtest::toolController(port, respond, progress);
    progress.controller = controller.get();
    return report(*controller, respond, out);
}
