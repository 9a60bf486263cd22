// The setup report of a 16-channel first-family logger, in process and offscreen: the document
// build alone, and build + layout + PDF written to a file (the road of every preview refresh);
// and the PDF of a 16-channel second-family logger with its Wi-Fi module.
// Medians of 20 runs after one warm-up run (fonts and the template are loaded by the first).
// bench-links: quv_report quv_control

#include "tests/report/ReportTestSupport.h"

#include "core/uLangText.h"
#include "report/ucSetupReportExportService.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()>& fn)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    quv::SetLanguage(quv::langEnglish);
    quvtest::ReportController c(16);
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    quv::ExportSetupReportToPdf(c.get(), file, quv::sromPreview);

    const double build = medianMs(20, [&] { quv::BuildSetupReportDocument(c.get()); });
    const double pdf = medianMs(20, [&] { quv::ExportSetupReportToPdf(c.get(), file, quv::sromPreview); });
    quvtest::ReportControllerN4 n4(true, 16);
    const double pdfN4 = medianMs(20, [&] { quv::ExportSetupReportToPdf(n4.get(), file, quv::sromPreview); });
    std::printf("figure report_build %.2f ms\n", build);
    std::printf("figure report_to_pdf %.2f ms\n", pdf);
    std::printf("figure report_n4_to_pdf %.2f ms\n", pdfN4);
    std::printf("goal report_build <= 100 ms %s\n", build <= 100.0 ? "met" : "missed");
    std::printf("goal report_to_pdf <= 300 ms %s\n", pdf <= 300.0 ? "met" : "missed");
    std::printf("goal report_n4_to_pdf <= 300 ms %s\n", pdfN4 <= 300.0 ? "met" : "missed");
    return 0;
}
