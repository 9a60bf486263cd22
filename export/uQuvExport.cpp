/*
 * Runs an export job over a list of files, either on the caller's thread or on a worker thread.
 * Both ways reset the job's state, validate, call the writer for the chosen format and turn any
 * exception into the last error text before the finished event is raised. Events from a worker go
 * through a receiver object on the starting thread, so handlers never run on the worker.
 * Destroying the job requests cancellation and waits for the worker.
 */
#include "export/uQuvExport.h"

#include "core/ucFiles.h"
#include "export/uQuvExportTexts.h"
#include "platform/QueuedCall.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QThread>
#include <mutex>

namespace quv {

namespace {
// One lock for all jobs: the worker writes FLastError while other threads may read it through
// LastError.
std::mutex lastErrorMutex;
}

EQuvExport::EQuvExport(const QString& message) : std::runtime_error(message.toStdString()) {}

// ---- options and file list

TQuvExportOptions TQuvExportOptions::CreateDefaultCSV()
{
    return {};
}

TQuvExportOptions TQuvExportOptions::CreateDefaultXLSX()
{
    return CreateDefaultXLSX(CreateDefaultCSV());
}

TQuvExportOptions TQuvExportOptions::CreateDefaultXLSX(const TQuvExportOptions& from)
{
    TQuvExportOptions options;
    // Only the decimal separator and the CSV settings are taken over; the rest, such as the output
    // directory and base file name, starts from the defaults.
    options.Format = qefXLSX;
    options.DecimalSeparator = from.DecimalSeparator;
    options.CSV = from.CSV;
    return options;
}

void TQuvExportFileItem::Assign(const TQuvExportFileItem* Source)
{
    if (!Source)
        return;
    FilePath = Source->FilePath;
    ChannelSelection = Source->ChannelSelection;
    Enabled = Source->Enabled;
}

std::unique_ptr<TQuvExportFileItem> TQuvExportFileItem::CreateFrom(const QString& AFilePath,
                                                                   const TQuvExportChannelSelection& AChannels,
                                                                   bool AEnabled)
{
    auto item = std::make_unique<TQuvExportFileItem>();
    item->FilePath = AFilePath;
    item->ChannelSelection = AChannels;
    item->Enabled = AEnabled;
    return item;
}

TQuvExportFileItem* TQuvExportFileList::AddFile(const QString& AFilePath)
{
    return AddFile(AFilePath, TQuvExportChannelSelection::AllChannels(), true);
}

TQuvExportFileItem* TQuvExportFileList::AddFile(const QString& AFilePath, const TQuvExportChannelSelection& AChannels)
{
    return AddFile(AFilePath, AChannels, true);
}

TQuvExportFileItem* TQuvExportFileList::AddFile(const QString& AFilePath, const TQuvExportChannelSelection& AChannels,
                                                bool AEnabled)
{
    FItems.push_back(TQuvExportFileItem::CreateFrom(AFilePath, AChannels, AEnabled));
    // The list keeps ownership. The pointer is to the item itself, which does not move when the
    // list grows.
    return FItems.back().get();
}

// ---- job

// Lives on the thread that started the run; the worker's calls are queued to it. The job detaches
// itself on destruction, so calls still queued then find no job and do nothing.
class TQuvExportJob::Receiver : public QObject {
public:
    TQuvExportJob* job = nullptr;
    int dispatching = 0;  // a queued call is running (its handler may free the job)

    void post(std::function<void(TQuvExportJob*)> call)
    {
        // The job is looked up when the call runs, not when it is queued, because it may have been
        // destroyed in between.
        queueCall(this, [this, call = std::move(call)] {
            if (!job)
                return;
            // Tells the job's destructor that this receiver is still in use: the count is lowered
            // after the handler returns, so the receiver must outlive a handler that frees the
            // job.
            ++dispatching;
            call(job);
            --dispatching;
        });
    }
};

TQuvExportJob::TQuvExportJob(const TQuvExportOptions& AOptions) : FOptions(AOptions) {}

TQuvExportJob::~TQuvExportJob()
{
    // The request comes before the join so that a writer which checks for it can stop early. The
    // join must precede the detaching below, as the worker still uses the job and its receiver.
    FCancelRequested = true;
    joinWorker();
    if (!FReceiver)
        return;
    FReceiver->job = nullptr;
    // Inside a handler the receiver is only scheduled for deletion; otherwise it goes at once.
    if (FReceiver->dispatching)
        FReceiver->deleteLater();
    else
        delete FReceiver.data();
}

void TQuvExportJob::setOnProgress(TQuvExportProgressEvent handler)
{
    // Held by shared pointer so that a call under way or queued keeps its handler alive when
    // another is set.
    FOnProgress = handler ? std::make_shared<TQuvExportProgressEvent>(std::move(handler)) : nullptr;
}

void TQuvExportJob::setOnFinished(TQuvExportFinishedEvent handler)
{
    FOnFinished = handler ? std::make_shared<TQuvExportFinishedEvent>(std::move(handler)) : nullptr;
}

QString TQuvExportJob::LastError() const
{
    const std::lock_guard lock(lastErrorMutex);
    return FLastError;
}

bool TQuvExportJob::Validate(QString& AErrorMessage) const
{
    AErrorMessage.clear();
    if (FFiles.Count() == 0)
        AErrorMessage = LoadLangText(ltNoInputFilesSpecified);
    else if (FOptions.OutputDirectory.isEmpty())
        AErrorMessage = LoadLangText(ltOutputDirectoryIsNotSet);
    return AErrorMessage.isEmpty();
}

void TQuvExportJob::beginRun(bool async)
{
    if (FIsRunning)
        throw EQuvExport(LoadLangText(ltExportJobIsAlreadyRunning));
    // A finished worker stays joinable until it is joined, and assigning a new std::thread over a
    // joinable one would terminate the program.
    joinWorker();
    FIsAsync = async;
    FIsRunning = true;
    FCancelRequested = false;
    FCancelHonoured = false;
    const std::lock_guard lock(lastErrorMutex);
    FLastError.clear();
}

// Validates and runs the writer; every error ends in LastError.
void TQuvExportJob::runGuarded()
{
    QString error;
    try {
        // A failed validation leaves its message in error and skips the writer, so it is reported
        // the same way as an exception.
        if (Validate(error))
            RunExport();
    } catch (const std::exception& e) {
        // EQuvExport stores its message as UTF-8, so it must be read back as such.
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = LoadLangText(ltExportFailed);
    }
    // A request alone does not mark the run as cancelled, only the honoured flag does, and an
    // earlier error keeps precedence.
    if (error.isEmpty() && FCancelHonoured)
        error = LoadLangText(ltCancelledByUser);
    const std::lock_guard lock(lastErrorMutex);
    FLastError = error;
}

void TQuvExportJob::Execute()
{
    beginRun(false);
    runGuarded();
    // Cleared before the event so that the handler can start the next run. DoFinished comes last
    // because the handler may free the job.
    FIsRunning = false;
    DoFinished();
}

void TQuvExportJob::ExecuteAsync()
{
    beginRun(true);
    try {
        if (!FReceiver) {
            // Created once, on the thread of the first asynchronous run, and reused by later runs.
            FReceiver = new Receiver;
            FReceiver->job = this;
        }
        FWorker = std::thread([this] { RunInThread(); });
    } catch (...) {
        // If the thread cannot be started, the job must not stay marked as running, or every later
        // start would be refused. The caller gets the exception and no finished event follows.
        FIsRunning = false;
        throw;
    }
}

void TQuvExportJob::RunInThread()
{
    runGuarded();
    // Fetched before the running flag falls, so that posting the last call needs no member of the
    // job.
    Receiver* receiver = FReceiver.data();
    FIsRunning = false;
    // The last use of the job on this thread: its handler may free the job at once.
    receiver->post([](TQuvExportJob* job) { job->DoFinished(); });
}

void TQuvExportJob::joinWorker()
{
    if (FWorker.joinable())
        FWorker.join();
}

void TQuvExportJob::CancelAsync()
{
    // Without effect on a run started by Execute.
    if (FIsRunning && FIsAsync)
        FCancelRequested = true;
}

void TQuvExportJob::CancelClick(QObject*)
{
    if (FIsRunning)
        CancelAsync();
}

bool TQuvExportJob::IsCancelRequested() const
{
    // Once the run has ended, a request left over from it no longer counts.
    return FIsAsync && FIsRunning && FCancelRequested;
}

void TQuvExportJob::DoProgress(std::int32_t ACurrentIndex, std::int32_t ATotal, const QString& AMessage)
{
    const std::shared_ptr<TQuvExportProgressEvent> handler = FOnProgress;
    if (!handler)
        return;
    if (!FIsAsync) {
        (*handler)(this, ACurrentIndex, ATotal, AMessage);
        return;
    }
    // The handler and the arguments are captured by value, since the call runs after this method
    // has returned.
    FReceiver->post([handler, ACurrentIndex, ATotal, AMessage](TQuvExportJob* job) {
        (*handler)(job, ACurrentIndex, ATotal, AMessage);
    });
}

void TQuvExportJob::DoFinished()
{
    // A copy: the handler may free the job and with it the job's reference.
    const std::shared_ptr<TQuvExportFinishedEvent> handler = FOnFinished;
    if (handler)
        (*handler)(this, LastError());
}

void TQuvExportJob::RunExport()
{
    switch (FOptions.Format) {
    case qefCSV:
        ExportToCSV();
        return;
    case qefXLSX:
        ExportToXLSX();
        return;
    case qefJSON:
        ExportToJSON();
        return;
    case qefXML:
        ExportToXML();
        return;
    }
    // Reached only when Format holds a value outside the enumeration's cases; runGuarded turns the
    // exception into the last error.
    throw EQuvExport(LoadLangText(ltExportFormatNotSupported));
}

// No writer exists for these; a run must not end as if a file had been written.
void TQuvExportJob::ExportToJSON()
{
    throw EQuvExport(LoadLangText(ltExportFormatNotSupported));
}

void TQuvExportJob::ExportToXML()
{
    throw EQuvExport(LoadLangText(ltExportFormatNotSupported));
}

// Builds the path of the output file and creates a missing folder on the way. With the extension
// ".csv", an empty base name gives "export.csv", "run.1" gives "run.1.csv" and "Report.CSV" stays
// as it is.
QString TQuvExportJob::OutputFileName(const QString& extension) const
{
    const QString folder = FOptions.OutputDirectory;
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
        throw EQuvExport(LangTextWith(ltCannotCreateFolder, {QDir::toNativeSeparators(folder)}));
    const QString base = FOptions.BaseFileName.isEmpty() ? QStringLiteral("export") : FOptions.BaseFileName;
    if (base.contains(QChar(0)) || folder.contains(QChar(0)))
        throw EQuvExport(LangTextWith(ltInvalidOutputFileName, {base}));
    // A name that already carries the extension (as a save dialog gives it) keeps it once.
    const QString name = base.endsWith(extension, Qt::CaseInsensitive) ? base : base + extension;
    // An absolute base name wins over the output directory, which has been checked or created by
    // then all the same.
    if (QFileInfo(name).isAbsolute())
        return name;
    return IncludeTrailingPathDelimiter(folder) + name;
}

} // namespace quv
