// ctest-label: report
// The whole report road of a first-family logger, from controller to PDF: the export service
// builds the document, the renderer lays it out on the family's template and writes the file.
// Every PDF is read back with poppler (pdfinfo, pdftotext), never with our own code.

#include "ReportTestSupport.h"

#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "report/ucSetupReportError.h"
#include "report/ucSetupReportExportService.h"
#include "report/ucSetupReportRenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using quvtest::pdfPages;
using quvtest::pdfText;

namespace {

// "1 / 5" in the footer (pdftotext may drop the blanks).
bool hasPageNumber(const QString& text, int page, int total)
{
    // The word boundaries keep page 1 of 5 from matching "11 / 5" or "1 / 50", and the optional
    // blanks let "1/5" match as well.
    return text.contains(QRegularExpression(QStringLiteral("\\b%1\\s*/\\s*%2\\b").arg(page).arg(total)));
}

class ReportRoad : public ::testing::Test {
protected:
    // The template path does not depend on the test's own temporary folder, so a template that one
    // test edited or broke would be read by the next. Removing it makes each test start from the
    // default one. The language is fixed because the tests compare English texts.
    void SetUp() override
    {
        SetLanguage(langEnglish);
        QFile::remove(templatePath());
    }
    static QString templatePath() { return TSetupReportRenderer::TemplatePath(QStringLiteral("setup-report-quvt2.fr3")); }
    QString out(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(ReportRoad, ExportHasCoverThenInformationThenSectionsOnA4)
{
    quvtest::ReportController c;
    // The folders sub/dir do not exist yet, so the export has to create them.
    const QString file = out("sub/dir/report.pdf");
    ExportSetupReportToPdf(c.get(), file, sromExport);

    const int pages = pdfPages(file);
    ASSERT_GE(pages, 4);
    const QString info = quvtest::pdfInfo(file);
    EXPECT_TRUE(info.contains("A4")) << info.toStdString();
    // pdfinfo prints the document's properties and not its page text, so this checks the title
    // stored in the PDF.
    EXPECT_TRUE(info.contains("Data Logger Configuration"));

    const QString cover = pdfText(file, 1);
    EXPECT_TRUE(cover.contains("Data Logger Configuration"));
    EXPECT_TRUE(cover.contains("Serial number 12345"));
    EXPECT_TRUE(cover.contains("QUVT"));
    EXPECT_EQ(cover.count("Serial number"), 1) << "no page header on the cover";
    EXPECT_TRUE(hasPageNumber(cover, 1, pages)) << cover.toStdString();

    const QString second = pdfText(file, 2);
    EXPECT_TRUE(second.contains("Device information"));
    EXPECT_TRUE(second.contains("Current readings"));
    EXPECT_TRUE(hasPageNumber(second, 2, pages));
    EXPECT_FALSE(second.contains("Data logger information")) << "the information body is drawn without its title";

    const QString all = pdfText(file);
    for (const char* title : {"Device configuration", "Recording", "Calibration", "Basic settings"})
        EXPECT_TRUE(all.contains(title)) << title;
    // A float setting of 0.1 printed with 15 significant digits; it shows that the full number
    // text reaches the page.
    EXPECT_TRUE(all.contains("0.100000001490116"));
    // Literal texts keep their brackets as they are.
    EXPECT_TRUE(all.contains("Cellar [north]"));
    // A doubled bracket would mean that an escape put in to protect literal brackets from being
    // taken as an expression had reached the page.
    EXPECT_FALSE(all.contains("[["));
    EXPECT_TRUE(all.contains(QChar(0x2611))) << "ballot box of a ticked option";
    // Every font is embedded.
    const QStringList fonts = quvtest::runTool("pdffonts", {file}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    // pdffonts prints two heading lines, dropped above, then a row per font ending in the columns
    // emb, sub, uni and the object number. The pattern needs three yes/no words before the number
    // with the first one yes, so "yes yes yes 12 0" passes and "no yes yes 12 0" does not.
    for (const QString& line : fonts)
        EXPECT_TRUE(line.contains(QRegularExpression("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+"))) << line.toStdString();
}

TEST_F(ReportRoad, UnreadSectionsArePlaceholdersInThePreviewAndLeftOutOfTheExport)
{
    // The false argument leaves the sections unread, so the two exports below differ by their mode
    // alone: the same controller gives a cover and information in one, information and
    // placeholders in the other.
    quvtest::ReportController c(4, false);
    const QString exported = out("export.pdf");
    const QString preview = out("preview.pdf");
    ExportSetupReportToPdf(c.get(), exported, sromExport);
    ExportSetupReportToPdf(c.get(), preview, sromPreview);

    EXPECT_EQ(pdfPages(exported), 2) << "cover and information only";
    EXPECT_EQ(pdfPages(preview), 4) << "information and three placeholders";
    const QString placeholder = LoadLangText(ltThisDataHasNotBeen);
    EXPECT_FALSE(pdfText(exported).contains(placeholder));
    EXPECT_EQ(pdfText(preview).count(placeholder), 3);
    // The preview has no cover, so its first page is already the information page. The default
    // template says printOnFirstPage false, which suits a cover; the preview must print the header
    // on page 1 all the same.
    const QString first = pdfText(preview, 1);
    EXPECT_TRUE(first.contains("Data Logger Configuration")) << "page header on page 1 of the preview";
    EXPECT_TRUE(hasPageNumber(first, 1, 4));
    // The export leaves the unread sections out but still names them as such in its text.
    EXPECT_TRUE(pdfText(exported).contains("Not yet read out (not included in this document)"));
}

TEST_F(ReportRoad, DefaultTemplateIsWrittenOnceAndAnEditedOneTakesEffect)
{
    quvtest::ReportController c;
    ExportSetupReportToPdf(c.get(), out("a.pdf"), sromExport);
    const QString path = templatePath();
    ASSERT_TRUE(QFileInfo::exists(path));
    // Python reads the template: the seven named memos, A4 with 12 mm margins, the page tokens.
    static const char* kCheck = R"PY(
import json, sys
t = json.load(open(sys.argv[1], encoding="utf-8"))
page = [p for p in t["pages"] if p["type"] == "report"][0]
names = [o["name"] for band in ("pageHeader", "pageFooter") for o in page[band]["objects"]]
assert names == ["HeaderBgMemo", "HeaderTitleMemo", "HeaderMetaMemo", "HeaderRuleMemo",
                 "FooterRuleMemo", "FooterStateMemo", "FooterPageMemo"], names
assert page["paperSize"] == 9 and page["margins"] == {"left": 12, "top": 12, "right": 12, "bottom": 12}
assert page["pageHeader"]["height"] == 36 and page["pageHeader"]["printOnFirstPage"] is False
pageMemo = page["pageFooter"]["objects"][2]
assert pageMemo["text"] == "[Page#] / [TotalPages#]" and pageMemo["expressions"] is True
assert t["reportName"] == "QUV Setup Report"
)PY";
    // Starting at -1 makes the check fail if runTool does not set a code. A Python assert that
    // fails ends the script with a code other than 0.
    int code = -1;
    quvtest::runTool("/usr/bin/python3", {"-c", kCheck, path}, &code);
    EXPECT_EQ(code, 0);
    // The file object lives inside the lambda, so it is closed again before the template is
    // exported with and rewritten below.
    const QByteArray written = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const QDateTime stamp = QFileInfo(path).lastModified();
    // An unchanged modification time proves that the second export read the existing template
    // instead of writing the default over it, which would undo a user's edits.
    ExportSetupReportToPdf(c.get(), out("b.pdf"), sromExport);
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
    // The counterpart of the last check: the line is there with the default template, so its
    // absence later is due to the edit.
    EXPECT_TRUE(pdfText(out("b.pdf")).contains("Generated on:"));

    // Without the footer's state memo the "Generated on:" line goes.
    QByteArray edited = written;
    // Renaming the memo keeps the JSON valid and the object in place. The renderer finds the memos
    // it fills by name, so a memo under another name gets no text.
    edited.replace("\"FooterStateMemo\"", "\"SomethingElse\"");
    {
        // The inner block ends the file object's life, which flushes and closes it before the
        // export reads the template.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(edited);
    }
    ExportSetupReportToPdf(c.get(), out("c.pdf"), sromExport);
    EXPECT_FALSE(pdfText(out("c.pdf")).contains("Generated on:"));
}

TEST_F(ReportRoad, BadTemplateOrTargetFailsClearlyAndKeepsTheOldFile)
{
    quvtest::ReportController c;
    const QString target = out("keep.pdf");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    struct Case {
        const char* name;
        QByteArray templ;
        const char* message;
    };
    // Each template breaks at a later stage than the one before: parsing, finding the report page,
    // matching a known name to an object of the wrong type, and the page arithmetic. In the last,
    // header and footer take 600 + 600 = 1200 px, more than the roughly 1123 px of a whole A4 page
    // at 96 dpi.
    const Case cases[] = {
        {"not json", "<?xml version=\"1.0\"?><TfrxReport/>", "cannot be read"},
        {"no report page", R"({"pages":[{"type":"data"}]})", "does not contain a report page"},
        {"named picture",
         R"({"pages":[{"type":"report","pageHeader":{"height":36,"objects":[{"type":"picture","name":"HeaderTitleMemo"}]}}]})",
         "is not a memo"},
        {"no body", R"({"pages":[{"type":"report","pageHeader":{"height":600},"pageFooter":{"height":600}}]})",
         "leaves no room"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QFile f(templatePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(k.templ);
        // Closing writes the buffered bytes out; without it the export could read an empty or
        // partial template.
        f.close();
        try {
            ExportSetupReportToPdf(c.get(), target, sromExport);
            ADD_FAILURE() << "no error";
        } catch (const ESetupReport& e) {
            EXPECT_TRUE(e.message().contains(k.message)) << e.what();
            // The message has to name the template, since the user can edit that file and must
            // know which one to mend.
            EXPECT_TRUE(e.message().contains("setup-report-quvt2.fr3")) << e.what();
        }
        // Read back after each failure: an export that fails must not have touched the PDF already
        // standing at the target.
        QFile kept(target);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old contents"));
    }
    // The last broken template has to go first. It would raise the same exception type, and the
    // checks below would then pass without reaching the target path at all.
    QFile::remove(templatePath());
    // A target whose folder cannot be made (a file stands in its place): a clear error.
    EXPECT_THROW(ExportSetupReportToPdf(c.get(), target + "/r.pdf", sromExport), ESetupReport);
    // A target that is a folder: QSaveFile cannot replace it; the folder stays.
    QDir().mkpath(out("folder.pdf"));
    EXPECT_THROW(ExportSetupReportToPdf(c.get(), out("folder.pdf"), sromExport), ESetupReport);
    EXPECT_TRUE(QFileInfo(out("folder.pdf")).isDir());
    // A path of blanks counts as no path and is refused, instead of making a file with a blank
    // name.
    EXPECT_THROW(ExportSetupReportToPdf(c.get(), "   ", sromExport), ESetupReport);
}

TEST_F(ReportRoad, LongTableContinuesOnTheNextPageWithItsHeader)
{
    // Forty channels make the channel table longer than the space a page has for it.
    quvtest::ReportController c(40);
    const QString file = out("long.pdf");
    ExportSetupReportToPdf(c.get(), file, sromExport);
    const int pages = pdfPages(file);
    int continued = 0;
    // Starts at page 3 because the cover and the information page come first.
    for (int p = 3; p <= pages; ++p) {
        const QStringList lines = pdfText(file, p).split('\n', Qt::SkipEmptyParts);
        // The size test stands first, so that lines[1] to lines[3] exist when they are read; a
        // page with little text is passed over.
        if (lines.size() < 4 || !lines[1].contains("Device configuration"))
            continue;
        // Page header, section title, block title, header row, then channel rows.
        if (lines[2].contains("Measurement channels:") && lines[3].contains("ID") && lines[3].contains("Name"))
            ++continued;
    }
    EXPECT_GE(continued, 1);
}

TEST_F(ReportRoad, ColoursAsPopplerDrawsThem)
{
    quvtest::ReportController c;
    const QString file = out("colours.pdf");
    ExportSetupReportToPdf(c.get(), file, sromExport);
    // At 96 dpi one image pixel is one report pixel, the body starting 12 mm (45 px) in.
    const auto pixel = [&](int page, int x, int y) {
        const QString stem = out(QStringLiteral("p%1").arg(page));
        // -singlefile makes pdftoppm write exactly stem.png, without a page number in the name. If
        // the tool fails, the image is null and the colour comes out as #000000, which none of the
        // expected colours equals.
        quvtest::runTool("pdftoppm", {"-r", "96", "-f", QString::number(page), "-l", QString::number(page), "-png",
                                      "-singlefile", file, stem});
        return QImage(stem + ".png").pixelColor(45 + x, 45 + y).name();
    };
    // Page 2: the information body, its block titles as grey bars (36 header + 10 + 10 down).
    EXPECT_EQ(pixel(2, 30, 36 + 10 + 18), QColor(0x72, 0x72, 0x72).name());
    // Page 3: the device section's title bar in the accent blue.
    EXPECT_EQ(pixel(3, 30, 36 + 10 + 18), QColor(0x1A, 0x4F, 0xD6).name());
    // Page 1 (cover): no header rule where the header would be.
    EXPECT_EQ(pixel(1, 100, 30), QColor(Qt::white).name());
}

TEST_F(ReportRoad, ResolveTemplateName)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // A name that already ends in .fr3, in any case, comes back unchanged with its own spelling.
    // The T2 name maps to the QUVT2 template, and the remaining inputs, the empty one included,
    // fall back to the QUVN4 one.
    const Case cases[] = {{"SETUP-REPORT-QUVT2.FR3", "SETUP-REPORT-QUVT2.FR3"},
                          {"x-T2", "setup-report-quvt2.fr3"},
                          {"x", "setup-report-quvn4.fr3"},
                          {"", "setup-report-quvn4.fr3"}};
    for (const Case& k : cases)
        EXPECT_EQ(TSetupReportRenderer::ResolveTemplateName(k.in), QString(k.out)) << k.in;
}

} // namespace
