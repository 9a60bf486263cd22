/*
 * Carries a view's export command from the options wizard through the save dialog to a running job
 * with a progress panel in the status bar. RunExportCommand keeps the offered local times beside
 * the edited ones, so that untouched times can go back to their exact instants. Start hands files,
 * range and callbacks to the job before launching it; from then on the job drives the panel
 * through progress and finished. The panel owns the job, and the status-bar panel owns the panel,
 * so deleting the outermost widget frees all three.
 */
#include "export/wizard/uExportProgress.h"

#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "core/ucQuvDlg.h"
#include "export/wizard/uWizardExportConfig.h"
#include "gui/ubGUIApplication.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLayout>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>

namespace quv {

namespace {
constexpr int kPanelWidth = 500;
constexpr int kCancelWidth = 25;

// The extension the export will give its file, without its dot.
QString OutputExtension(const TQuvExportOptions& options)
{
    if (options.Format == qefXLSX)
        return QStringLiteral("xlsx");
    QString ext = options.CSV.FileExtension;
    // One leading dot goes, so ".txt" and "txt" both give "txt"; a lone "." becomes empty and ends
    // as "csv".
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext.isEmpty() ? QStringLiteral("csv") : ext;
}
// The wizard's local times as instants: a time left as offered keeps the instant it came from
// (a repeated hour has two), a changed one takes the first pass for the start and the second for
// the end, so that the range is never shorter than the times shown.
TQuvExportTimeRange rangeOfWizard(const TExportCommand& command, TDateTime offeredStart, TDateTime start,
                                  TDateTime offeredEnd, TDateTime end)
{
    const auto instant = [](TDateTime offered, TDateTime chosen, TDateTime origin, TLocalPass pass) {
        // Without the origin, a start offered at 02:30 in the second pass of a repeated hour would
        // come back as the first pass, an hour too early. An origin of 0 means nothing was
        // offered, so the chosen time is converted.
        return origin != 0 && DateTimeToMs(chosen) == DateTimeToMs(offered) ? origin : LocalToUtc(chosen, pass);
    };
    return TQuvExportTimeRange::FromRange(instant(offeredStart, start, command.Start, TLocalPass::lpFirst),
                                          instant(offeredEnd, end, command.End, TLocalPass::lpSecond));
}
} // namespace

void TExportFileCollector::add(const QString& path, const QString& channel)
{
    if (path.isEmpty() || channel.isEmpty())
        return;
    // The comparison is exact, so two spellings of a path that differ in case get separate
    // entries, although ExportProposedName counts them as one file.
    auto file = std::find_if(FFiles.begin(), FFiles.end(), [&](const TExportFileRequest& f) { return f.FilePath == path; });
    if (file == FFiles.end()) {
        FFiles.push_back({path, {channel}});
        return;
    }
    if (!file->ChannelNames.contains(channel))
        file->ChannelNames << channel;
}

QString ExportProposedName(const QStringList& paths)
{
    // The empty test must stay first: all_of is true for an empty list, and front() below would
    // then have no element to read.
    const bool oneFile = !paths.isEmpty() && std::all_of(paths.begin(), paths.end(), [&](const QString& p) {
        return p.compare(paths.front(), Qt::CaseInsensitive) == 0;
    });
    // Only the last suffix is cut: "run.01.dat" proposes "run.01".
    if (oneFile)
        return QFileInfo(paths.front()).completeBaseName();
    return QStringLiteral("export_") + FormatDateTime(QStringLiteral("yyyymmdd_hhnnss"), CurrentDateTime());
}

TExportProgressPanel* RunExportCommand(QWidget* view, const TExportCommand& command)
{
    TBaseGUIApplication* app = GUIApplication();
    // Checked before any dialog opens, so the user is not asked for settings when no status bar
    // can take the panel.
    if (!app)
        return nullptr;
    TQuvExportOptions options = command.Format == qefXLSX ? TQuvExportOptions::CreateDefaultXLSX()
                                                          : TQuvExportOptions::CreateDefaultCSV();
    // 0 stands for "no time" and is passed on as it is; converting it would add the zone offset
    // and make it look like a real time.
    const TDateTime offeredStart = command.Start != 0 ? UtcToLocal(command.Start) : 0;
    const TDateTime offeredEnd = command.End != 0 ? UtcToLocal(command.End) : 0;
    TDateTime start = offeredStart;
    TDateTime end = offeredEnd;
    {
        auto wizard = TBaseWizard::create<TWizardExportConfig>(view, nullptr);
        if (wizard->Execute(options, start, end, command.Format, true) != 1)
            return nullptr;
    }
    const QString folder = IncludeTrailingPathDelimiter(GetExportFolder());
    // After the wizard, so that the dialog offers the extension chosen there.
    const QString ext = OutputExtension(options);
    // For "csv" this gives "CSV (*.csv)|*.csv": the shown name, then the pattern after the bar.
    const QString filter = ext.toUpper() + QStringLiteral(" (*.") + ext + QStringLiteral(")|*.") + ext;
    QString file;
    if (!QuvDlg().SaveFile(command.DialogTitle, folder + command.ProposedName, ext, filter, false, file))
        return nullptr;
    options.OutputDirectory = folder;
    options.BaseFileName = file;
    return TExportProgressPanel::Start(app->addStatusBar(), options, command.Files,
                                       rangeOfWizard(command, offeredStart, start, offeredEnd, end));
}

TExportProgressPanel::TExportProgressPanel(QWidget* statusPanel, const TQuvExportOptions& options)
    : QWidget(statusPanel), FJob(std::make_unique<TQuvExportJob>(options)), FStatusPanel(statusPanel)
{
    setObjectName(QStringLiteral("pnlExportProgress"));
    setFixedWidth(kPanelWidth);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("pbExport"));
    FBar->setTextVisible(true);
    // The bar's format is used as plain text here, so the starting message stands in it until the
    // first progress call replaces it.
    FBar->setFormat(LoadLangText(options.Format == qefXLSX ? ltStartingXLSXExport_655 : ltStartingCSVExport_659));
    FBar->setValue(0);
    FCancel = new QToolButton(this);
    FCancel->setObjectName(QStringLiteral("btnExportCancel"));
    FCancel->setText(QStringLiteral("X"));
    FCancel->setFixedWidth(kCancelWidth);
    layout->addWidget(FBar, 1);
    layout->addWidget(FCancel);
    if (statusPanel->layout())
        statusPanel->layout()->addWidget(this);
}

TExportProgressPanel* TExportProgressPanel::Start(QWidget* statusPanel, const TQuvExportOptions& options,
                                                  const std::vector<TExportFileRequest>& files,
                                                  const TQuvExportTimeRange& range)
{
    // The status bar may be hidden, and the panel would then be invisible with it.
    if (auto* bar = qobject_cast<QStatusBar*>(statusPanel->parentWidget()))
        bar->show();
    auto* panel = new TExportProgressPanel(statusPanel, options);
    try {
        TQuvExportJob& job = *panel->FJob;
        for (const TExportFileRequest& file : files)
            job.Files().AddFile(file.FilePath, TQuvExportChannelSelection::FromNames(file.ChannelNames));
        job.setTimeRange(range);
        // The callbacks hold a bare panel pointer, which fits because the job is a member of that
        // panel. They touch widgets, so they have to run in the GUI thread.
        job.setOnProgress([panel](TQuvExportJob*, std::int32_t current, std::int32_t total, const QString& text) {
            panel->progress(current, total, text);
        });
        job.setOnFinished([panel](TQuvExportJob*, const QString& error) { panel->finished(error); });
        connect(panel->FCancel, &QToolButton::clicked, panel, [panel] { panel->FJob->CancelClick(panel->FCancel); });
        // Comes last: once the job runs it may report at any moment, and files, range and
        // callbacks must be in place by then.
        job.ExecuteAsync();
    } catch (...) {
        // Deletes the new panel as a child and the job with it; the caller gets the exception and
        // must not use statusPanel again.
        delete statusPanel;
        throw;
    }
    return panel;
}

void TExportProgressPanel::progress(std::int32_t current, std::int32_t total, const QString& text)
{
    // A maximum of 0 would turn the bar into a busy indicator, hence at least 1. It is set before
    // the value because the clamp reads it: 12 of 10 shows as 10.
    FBar->setMaximum(std::max(total, 1));
    FBar->setValue(std::clamp(current, 0, FBar->maximum()));
    FBar->setFormat(text);
}

void TExportProgressPanel::finished(const QString& error)
{
    // Cuts off cancelling before the notice appears, so a late click cannot reach a job that has
    // already finished.
    FCancel->disconnect();
    FCancel->setEnabled(false);
    // An empty error text is the job's sign of success.
    if (error.isEmpty())
        QuvDlg().ShowInfoMsg(LoadLangText(ltExportCompletedSuccessfully));
    else
        QuvDlg().ShowErrMsg(LoadLangText(ltExportFailed) + QStringLiteral(": ") + error);
    // The job is inside its own completion call: the panel (and the job with it) goes afterwards.
    // The status bar itself stays: it also carries the order outcomes.
    FStatusPanel->hide();
    FStatusPanel->deleteLater();
}

} // namespace quv
