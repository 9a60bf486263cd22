#pragma once
// What the two export commands (data files view, viewer) do once the user has chosen the options
// and the file: a status-bar panel with a progress bar and the cancel button "X", the export job
// on its own worker thread, and the outcome as a notice. The panel and the job are freed when the
// job has finished; several exports may run at once, each with its own panel.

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
