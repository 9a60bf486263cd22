#pragma once
// The preparation of the data files cache: compares the paths the cache knows with the files on
// the disk and with the data folder. At most one runs at a time; its owner frees it after its
// completion message (WM_QUV_LOADER_NOTIFY, wParam 3, lParam 0), or tells it to stop and waits for
// it. A stopped preparation posts nothing.
//
// Paths compare exactly (file systems here tell letter cases apart); only the ".qrec" extension
// is recognised in any case.

#include "app/datafiles/uDataFilesCache.h"
#include "platform/WindowMessages.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>

namespace quv {

// wParam of the preparation's completion.
constexpr int kPrepareFinished = 3;

class TDataFilesPrepareThread : public QThread {
public:
    // Copies the parameters and starts the thread unless startNow is false (then runScan can be
    // called on the caller's own thread).
    TDataFilesPrepareThread(WindowHandle AHandle, const TCacheConnectionParams& AConnectionParams,
                            const QString& AFolder, bool startNow = true);
    ~TDataFilesPrepareThread() override;

    // The scan itself. Errors end it where they happen; the lists keep what was found so far and
    // ErrorText() tells what went wrong.
    void runScan();
    // Any thread.
    void stop() { FStop = true; }

    // Sorted, without duplicates: every path the cache knows.
    QStringList IndexedFiles;
    // The known paths whose file no longer exists, in the order of IndexedFiles.
    QStringList MissingFiles;
    // The data files directly in the folder that the cache does not know yet, sorted by name.
    QStringList FilesToImport;
    // The known paths whose file differs in size or modification time from the one read (a file
    // replaced under the same name), in the order of IndexedFiles: they are read again.
    QStringList ChangedFiles;

    const QString& ErrorText() const { return FError; }

protected:
    void run() override;

private:
    bool stopped() const { return FStop; }
    void readKnownPaths(QSet<QString>& known);
    void listFolder(const QSet<QString>& known);

    TCacheConnectionParams FConnectionParams;
    QString FFolder;
    WindowHandle FHandle;
    QString FError;
    std::atomic<bool> FStop{false};
};

} // namespace quv
