// Report template files as a user may edit them: the JSON is read into a page, its header and
// footer memos filled in, bodies laid out over several pages and every page drawn into a PDF.
// A template that does not fit ends in ESetupReport; the page numbers of a memo with
// expressions are the only thing filled in.
#include "FuzzApp.h"
#include "FuzzInput.h"
#include "report/ucSetupReportEngine.h"
#include "report/ucSetupReportError.h"
#include "report/ucSetupReportTemplate.h"

#include <QBuffer>
#include <QGuiApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    quvfuzz::fuzzApp<QGuiApplication>("fuzz_report_template");
    quvfuzz::FuzzInput in(data, size);
    const std::uint8_t bands = in.byte() % 8;
    std::unique_ptr<quv::TReportPage> page;
    try {
        page = quv::ParseTemplate(in.restBytes(), QStringLiteral("fuzz.json"));
    } catch (const quv::ESetupReport&) {
        return 0;
    }
    if (!page)
        std::abort(); // a template is read or refused
    for (const quv::TReportBand* band : {page->Header.get(), page->Footer.get()}) {
        if (!band)
            continue;
        for (const auto& object : band->Objects())
            if (auto* memo = dynamic_cast<quv::TReportMemo*>(object.get()))
                memo->shownText({2, 7});
    }
    quv::TReportEngine engine(*page);
    quv::TReportBand& body = page->addBand(QStringLiteral("body"), 40 + 60.0 * bands);
    quv::TReportMemo& memo = body.addMemo(QStringLiteral("text"));
    memo.Text = QStringLiteral("[Page#] of [TotalPages#]");
    memo.Bounds = QRectF(0, 0, page->widthPx(), body.Height);
    for (int i = 0; i < 3 + bands; ++i)
        engine.ShowBand(body);
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    engine.WritePdf(pdf, QStringLiteral("fuzz"), QStringLiteral("fuzz"));
    return 0;
}
