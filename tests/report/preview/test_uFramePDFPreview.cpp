// ctest-label: report gui
// The live preview frame offscreen: the report of a first-family controller shown from a private
// temporary folder, one file per frame, a second-family report with its placeholders, errors in
// the state text, zoom commands without a document, and the "Print to PDF" command with a
// scripted file choice.

#include "report/ReportTestSupport.h"

#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "report/preview/uFramePDFPreview.h"
#include "report/preview/ucSetupReportDialog.h"

#include <QDir>
#include <QFile>
#include <QPdfView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace quv;

// QPdfView grabs a scroll gesture whose recognizer Qt never frees.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by its C name at run time. Each line names a pattern,
    // and a leak with a matching function in its allocation stack is not reported.
    return "leak:QScroller::grabGesture\nleak:QPdfPageRenderer\nleak:QThread::QThread\nleak:QWaitCondition::QWaitCondition\n";
}

namespace {

// Boxes are answered at once and remembered.
class ScriptedBoxes : public TQuvDlgPresenter {
public:
    // Tests read the number, type and text of the boxes from here, in the order they were
    // requested.
    std::vector<TMsgBoxRequest> shown;
    int present(const TMsgBoxRequest& r) override
    {
        shown.push_back(r);
        return mrOk;
    }
};

class PreviewFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(langEnglish);
        // Moves the preview folder into this test's own temporary directory, so files of other
        // tests or of a running program do not enter the counts. It has to happen before a frame
        // is created.
        qputenv("TMPDIR", tmp.path().toUtf8());
    }
    // The directory vanishes with the fixture, so the variable must not go on pointing to it.
    void TearDown() override { qunsetenv("TMPDIR"); }
    QStringList previewFiles() const
    {
        return QDir(TFramePDFPreview::PreviewFolder()).entryList({"*.pdf"}, QDir::Files);
    }

    QTemporaryDir tmp;
};

TEST_F(PreviewFrame, ShowsTheReportFromOnePrivateFile)
{
    quvtest::ReportController c;
    {
        // The frame is a child of owner, so the end of this block deletes it; the check after the
        // block depends on that.
        QWidget owner;
        auto* frame = static_cast<TFramePDFPreview*>(createPDFPreviewFrame(&owner, *c));
        owner.resize(800, 600);
        // Nothing is generated on creation; the report appears with the first viewACTIVATE.
        EXPECT_EQ(frame->StateText(), "The PDF preview is not available.");
        frame->updateView(viewACTIVATE);
        EXPECT_FALSE(frame->StateVisible()) << frame->StateText().toStdString();
        EXPECT_TRUE(frame->HandTool());
        const QString first = frame->PreviewFileName();
        EXPECT_TRUE(QFileInfo::exists(first));
        EXPECT_EQ(quvtest::pdfPages(first), 4);
        // An update writes a new file under another name and removes the previous one, so the
        // count stays at one while the first path is gone.
        frame->updateView(viewUPDATE);
        EXPECT_EQ(previewFiles().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(first));
        const QFileInfo folder(TFramePDFPreview::PreviewFolder());
        // Masks out read access for the group and others and write access for others; none of
        // these bits may be set.
        EXPECT_EQ(folder.permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteOther), 0);
        frame->ZoomIn();
        // One step from 1.0 gives 1.25; the tolerance covers floating-point error.
        EXPECT_NEAR(frame->Viewer()->zoomFactor(), 1.25, 1e-9);
        frame->ZoomToFitWidth();
        EXPECT_EQ(frame->Viewer()->zoomMode(), QPdfView::ZoomMode::FitToWidth);
        frame->ZoomTo100Percent();
        EXPECT_NEAR(frame->Viewer()->zoomFactor(), 1.0, 1e-9);
    }
    EXPECT_TRUE(previewFiles().isEmpty()) << "the frame removes its file when it goes";
}

TEST_F(PreviewFrame, SecondFamilyPreviewShowsPlaceholdersOfUnreadSections)
{
    // WLAN module, three channels, all sections marked as unread: the model is filled, yet the
    // report must print placeholders.
    quvtest::ReportControllerN4 n4(true, 3, false);
    QWidget owner;
    auto* frame = static_cast<TFramePDFPreview*>(createPDFPreviewFrame(&owner, *n4.get()));
    frame->updateView(viewACTIVATE);
    EXPECT_FALSE(frame->StateVisible()) << frame->StateText().toStdString();
    const QString text = quvtest::pdfText(frame->PreviewFileName());
    EXPECT_TRUE(text.contains("QUVN4W"));
    EXPECT_EQ(text.count("This data has not been loaded yet."), 4) << text.toStdString();
}

TEST_F(PreviewFrame, FailuresShowAText)
{
    // A preview folder put in place by someone else (here a link elsewhere) is refused.
    QTemporaryDir elsewhere;
    // Occupies the folder's expected name, which ends in the user id, with a link before the frame
    // is created. Without the link the remaining checks would be pointless, hence the ASSERT.
    ASSERT_TRUE(QFile::link(elsewhere.path(), tmp.path() + QStringLiteral("/Quvora-%1").arg(::getuid())));
    QWidget owner;
    quvtest::ReportController c;
    auto* t2 = static_cast<TFramePDFPreview*>(createPDFPreviewFrame(&owner, *c));
    t2->updateView(viewACTIVATE);
    // The state text starts with a general sentence, and the cause follows on the next line.
    EXPECT_TRUE(t2->StateText().startsWith("Unable to generate the PDF preview.\r\n")) << t2->StateText().toStdString();
    EXPECT_TRUE(t2->StateText().contains("not private"));
    EXPECT_TRUE(t2->PreviewFileName().isEmpty());
    t2->ZoomIn(); // nothing loaded: nothing happens
    EXPECT_NEAR(t2->Viewer()->zoomFactor(), 1.0, 1e-9);
}

TEST_F(PreviewFrame, PrintToPdfWithTheDialog)
{
    quvtest::ReportController c;
    auto boxes = std::make_unique<ScriptedBoxes>();
    ScriptedBoxes* seen = boxes.get();
    // The presenter passes to the dialog object and the former one comes back in saved. The raw
    // pointer seen remains usable only until the former presenter is restored at the end.
    auto saved = QuvDlg().setPresenter(std::move(boxes));
    QTemporaryDir dir;
    TConfigFileDialog asked;
    // The callback stands in for the file dialog: it records what was asked and returns an empty
    // name, which means cancelled.
    ExportSetupReportWithDialog(c.get(), nullptr, [&](const TConfigFileDialog& d, QWidget*) {
        asked = d;
        return QString();
    });
    EXPECT_TRUE(seen->shown.empty()) << "cancelled: nothing shown";
    // The proposed name begins with the serial number set by fillModel.
    EXPECT_TRUE(asked.proposedName.startsWith("SN12345_") && asked.proposedName.endsWith("_config.pdf"));
    EXPECT_EQ(asked.filter, "QUV logger configuration files (*.pdf)");

    // A name without an extension gets one: "rep" is written as "rep.pdf", and the information box
    // ends with that full path.
    ExportSetupReportWithDialog(c.get(), nullptr, [&](const TConfigFileDialog&, QWidget*) { return dir.filePath("rep"); });
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("rep.pdf")));
    ASSERT_EQ(seen->shown.size(), 1u);
    EXPECT_EQ(seen->shown[0].type, mtInformation);
    EXPECT_TRUE(seen->shown[0].message.endsWith(dir.filePath("rep.pdf")));

    ExportSetupReportWithDialog(c.get(), nullptr, [&](const TConfigFileDialog&, QWidget*) { return QString("   "); });
    ASSERT_EQ(seen->shown.size(), 1u) << "blanks count as cancelled";
    // The rep.pdf written above is a file, so nothing can be created beneath it. This step relies
    // on the earlier export having succeeded, and must end in a warning box.
    ExportSetupReportWithDialog(c.get(), nullptr,
                                [&](const TConfigFileDialog&, QWidget*) { return dir.filePath("rep.pdf/x.txt"); });
    ASSERT_EQ(seen->shown.size(), 2u);
    EXPECT_EQ(seen->shown[1].type, mtWarning);
    // Destroys the scripted presenter's role here, after the last use of seen, so later tests do
    // not meet it.
    QuvDlg().setPresenter(std::move(saved));
}

} // namespace
