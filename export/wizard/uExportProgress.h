#pragma once
// The road of the two export commands (data files view, viewer): the channels per file, the
// proposed file name, the options wizard and the save dialog; then a status-bar panel with a
// progress bar and the cancel button "X", the export job on its own worker thread, and the
// outcome as a notice. The panel and the job are freed when the job has finished; several exports
// may run at once, each with its own panel.

#include "export/uQuvExport.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

class QProgressBar;
class QToolButton;

namespace quv {

// One data file and the names of its channels to export (none: all).
struct TExportFileRequest {
    QString FilePath;
    QStringList ChannelNames;
};

// Collects the rows of a view (file path, channel name): per path (exact text) its channel names
// in the order first met, without duplicates. Rows with an empty path or name take no part.
class TExportFileCollector {
public:
    void add(const QString& path, const QString& channel);
    std::vector<TExportFileRequest> files() const { return FFiles; }

private:
    std::vector<TExportFileRequest> FFiles;
};

// The name a save dialog proposes for an export of these files: the one file's name without
// folder and extension when all paths name one file (compared without regard to case), else
// "export_" and the local date and time as yyyymmdd_hhnnss.
QString ExportProposedName(const QStringList& paths);

// What a view's export command hands over.
struct TExportCommand {
    TQuvExportFormat Format = qefCSV;
    QString DialogTitle;
    QString ProposedName;
    // The range's instants (UTC), offered by the wizard in local time; both 0: nothing to offer.
    TDateTime Start = 0;
    TDateTime End = 0;
    std::vector<TExportFileRequest> Files;
};

class TExportProgressPanel;

// The export command after the view's own steps: the options wizard (owned by the view) over the
// offered range, the save dialog in the export folder, then the panel in the main status bar. None
// when the user cancelled the wizard or the dialog, or when there is no main window.
TExportProgressPanel* RunExportCommand(QWidget* view, const TExportCommand& command);

class TExportProgressPanel : public QWidget {
public:
    // Fills the status-bar panel (from addStatusBar) and starts the job; an error while starting
    // frees the job and the panel and goes on to the caller.
    static TExportProgressPanel* Start(QWidget* statusPanel, const TQuvExportOptions& options,
                                       const std::vector<TExportFileRequest>& files, const TQuvExportTimeRange& range);

    QProgressBar* ProgressBar() const { return FBar; }
    QToolButton* CancelButton() const { return FCancel; }
    TQuvExportJob* Job() const { return FJob.get(); }

private:
    TExportProgressPanel(QWidget* statusPanel, const TQuvExportOptions& options);
    void progress(std::int32_t current, std::int32_t total, const QString& text);
    void finished(const QString& error);

    std::unique_ptr<TQuvExportJob> FJob;
    QWidget* FStatusPanel;  // the status bar's panel holding this one; freed with it
    QProgressBar* FBar = nullptr;
    QToolButton* FCancel = nullptr;
};

} // namespace quv
