// quvreport PORT OUT.pdf [--lang en|de]: reads the configuration of a first-family logger on PORT
// with the program's own controller and task, and writes its setup report as a PDF with the
// program's own builder and renderer. Exits non-zero with the error on failure.

#include "quvtool_orders.h"

#include "control/uControlHooks.h"
#include "core/uLangText.h"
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

    auto controller = quvtest::toolController(port, respond, progress);
    progress.controller = controller.get();

    if (auto error = quvtest::runOrder(*controller, respond, orderReadInitialInfo))
        return fail(*error);
    if (controller->QUV()->ID.MCLASS != MCLASS_QUVT2)
        return fail(QStringLiteral("the logger on %1 is not of the first family").arg(port));
    if (auto error = quvtest::runOrder(*controller, respond, orderReadAllSections))
        return fail(*error);
    controller->setSetupLastChanged(QDateTime::currentDateTime());
    try {
        ExportSetupReportToPdf(controller.get(), out, sromExport);
    } catch (const std::exception& e) {
        return fail(QString::fromStdString(e.what()));
    }
    std::printf("%s\n", out.toLocal8Bit().constData());
    return 0;
}
