#pragma once
// The export job: the options of one export, the data files with their channel selections and
// the time range; runs a writer on the caller's thread (Execute) or on a worker thread of its own
// (ExecuteAsync) with progress, completion and cancel. The writers are ExportToCSV and
// ExportToXLSX (uQuvExportCSV.cpp, uQuvExportXLSX.cpp).

#include "core/ucQuvDateTime.h"

#include <QChar>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QObject;

namespace quv {

enum TQuvExportFormat : std::uint8_t { qefCSV = 0, qefXLSX = 1, qefJSON = 2, qefXML = 3 };

// Both bounds inclusive, UTC date-times; compared at whole milliseconds.
struct TQuvExportTimeRange {
    bool UseTimeRange = false;
    TDateTime StartTime = 0;
    TDateTime EndTime = 0;

    static TQuvExportTimeRange AllData() { return {}; }
    static TQuvExportTimeRange FromRange(TDateTime AStart, TDateTime AEnd) { return {true, AStart, AEnd}; }
};

// An empty list selects every channel of the file.
struct TQuvExportChannelSelection {
    QStringList ChannelNames;

    static TQuvExportChannelSelection AllChannels() { return {}; }
    static TQuvExportChannelSelection FromNames(const QStringList& ANames) { return {ANames}; }
    bool IsAllChannels() const { return ChannelNames.isEmpty(); }
};

struct TQuvCSVExportOptions {
    QChar ColumnSeparator = QLatin1Char(';');
    bool IncludeHeader = false;  // carried; the header sections are always written
    bool UseUTF8 = true;         // else Windows-1252 without byte-order mark
    QString LineBreak = QStringLiteral("\r\n");  // empty means CR LF
    QString FileExtension = QStringLiteral(".csv");

    static TQuvCSVExportOptions CreateDefault() { return {}; }
};

struct TQuvExportOptions {
    TQuvExportFormat Format = qefCSV;
    QChar DecimalSeparator = QLatin1Char(',');  // only the one before the milliseconds
    std::int32_t NumberFormatIndex = 0;          // 0 "0.000", 1 "0.000E+00", else full precision
    std::int32_t NaNFormatIndex = 0;             // 0 empty, 1 "0", 2 "NaN"
    std::int32_t TimeColumnIndex = 0;            // time column layout 0..4
    QString DateFormat = QStringLiteral("dd.mm.yyyy");
    QString TimeFormat = QStringLiteral("hh:nn:ss");
    QString OutputDirectory;
    QString BaseFileName = QStringLiteral("export");  // a name or a full path
    bool MergeFilesToSingleOutput = true;             // carried; all inputs go to one output
    TQuvCSVExportOptions CSV;

    static TQuvExportOptions CreateDefaultCSV();
    // Keeps DecimalSeparator and CSV of the given record.
    static TQuvExportOptions CreateDefaultXLSX();
    static TQuvExportOptions CreateDefaultXLSX(const TQuvExportOptions& from);
};

class TQuvExportFileItem {
public:
    TQuvExportFileItem() = default;
    virtual ~TQuvExportFileItem() = default;
    virtual void Assign(const TQuvExportFileItem* Source);

    static std::unique_ptr<TQuvExportFileItem> CreateFrom(const QString& AFilePath,
                                                          const TQuvExportChannelSelection& AChannels,
                                                          bool AEnabled);

    QString FilePath;
    TQuvExportChannelSelection ChannelSelection;
    bool Enabled = true;
};

class TQuvExportFileList {
public:
    TQuvExportFileItem* AddFile(const QString& AFilePath);
    TQuvExportFileItem* AddFile(const QString& AFilePath, const TQuvExportChannelSelection& AChannels);
    TQuvExportFileItem* AddFile(const QString& AFilePath, const TQuvExportChannelSelection& AChannels,
                                bool AEnabled);

    int Count() const { return static_cast<int>(FItems.size()); }
    TQuvExportFileItem* GetItem(int index) const { return FItems.at(static_cast<std::size_t>(index)).get(); }
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TQuvExportFileItem>> FItems;
};

class TQuvExportJob;
using TQuvExportProgressEvent =
    std::function<void(TQuvExportJob* job, std::int32_t ACurrentIndex, std::int32_t ATotal, const QString& AMessage)>;
using TQuvExportFinishedEvent = std::function<void(TQuvExportJob* job, const QString& error)>;

// Raised by the writers to stop a run; its text becomes LastError.
class EQuvExport : public std::runtime_error {
public:
    explicit EQuvExport(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

class TQuvExportJob {
public:
    explicit TQuvExportJob(const TQuvExportOptions& AOptions);
    // Waits for a worker that is still running (after asking it to stop), so a job freed at the
    // wrong moment never leaves a thread behind that uses it.
    virtual ~TQuvExportJob();
    TQuvExportJob(const TQuvExportJob&) = delete;
    TQuvExportJob& operator=(const TQuvExportJob&) = delete;

    TQuvExportFileList& Files() { return FFiles; }
    const TQuvExportFileList& Files() const { return FFiles; }
    const TQuvExportOptions& Options() const { return FOptions; }
    void setOptions(const TQuvExportOptions& options) { FOptions = options; }
    const TQuvExportTimeRange& TimeRange() const { return FTimeRange; }
    void setTimeRange(const TQuvExportTimeRange& range) { FTimeRange = range; }
    void setOnProgress(TQuvExportProgressEvent handler);
    void setOnFinished(TQuvExportFinishedEvent handler);
    QString LastError() const;
    bool IsRunning() const { return FIsRunning.load(); }

    void Clear() { FFiles.Clear(); }
    bool Validate(QString& AErrorMessage) const;
    void Execute();
    // The worker's calls reach the GUI thread through a receiver that lives on the thread that
    // calls this; they are dropped when the job is gone by then.
    void ExecuteAsync();
    void CancelAsync();
    void CancelClick(QObject* Sender = nullptr);

    // Used by the writers.
    void DoProgress(std::int32_t ACurrentIndex, std::int32_t ATotal, const QString& AMessage);
    bool IsCancelRequested() const;
    // A writer that stopped on a cancel says so; only then does the run report "Cancelled by user".
    void markCancelHonoured() { FCancelHonoured = true; }

    // The output path of the current options, as both writers name it; raises EQuvExport.
    QString OutputFileName(const QString& extension) const;

protected:
    virtual void RunExport();
    virtual void ExportToCSV();
    virtual void ExportToXLSX();
    virtual void ExportToJSON();
    virtual void ExportToXML();
    void DoFinished();

private:
    class Receiver;
    void beginRun(bool async);
    void runGuarded();
    void RunInThread();
    void joinWorker();

    TQuvExportFileList FFiles;
    TQuvExportOptions FOptions;
    std::shared_ptr<TQuvExportProgressEvent> FOnProgress;
    std::shared_ptr<TQuvExportFinishedEvent> FOnFinished;
    QString FLastError;  // written by the worker before it queues the completion
    std::atomic<bool> FIsRunning{false};
    std::atomic<bool> FIsAsync{false};
    std::atomic<bool> FCancelRequested{false};
    bool FCancelHonoured = false;
    TQuvExportTimeRange FTimeRange;
    QPointer<Receiver> FReceiver;
    std::thread FWorker;  // TQuvExportWorkerThread: one run, joined before the next and at the end
};

} // namespace quv
