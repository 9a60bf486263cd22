#pragma once
// The readout's data-file writer: one data file per recording. The task announces the channels
// (number, name, unit), the page decoder passes every value, and FinishSave describes the
// channels, commits the file and lists it in the controller's readout file list.
//
// The file is opened on the first value and appears under its name only when committed
// complete; a recording that is abandoned (AbortSave, or the writer freed while a file is open)
// leaves nothing behind, and a recording without values leaves no file and no list entry.

#include "control/uPageTarget.h"
#include "core/ubClasses.h"

#include <QString>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

namespace quv {

class TQuvZipChannel;
class TQuvZipWriteFile;

struct TFileChannel {
    std::uint32_t ID = 0;
    QString sName;
    QString sUnit;
};

using TFileChannelList = std::vector<TFileChannel>;

class TFileWriter : public TBaseFileWriter, public TPageValueTarget {
public:
    explicit TFileWriter(TBaseController& controller);
    ~TFileWriter() override;

    // Target folder, put in front of the file name unchanged (with its closing separator). An
    // empty folder is refused: the file would land in the working folder.
    virtual void StartSave(const QString& sPath);
    // A number already announced keeps its first name and unit.
    virtual void AddChannel(std::uint32_t ID, const QString& sName, const QString& sUnit);
    void SaveValue(std::uint32_t ID, std::int64_t time, float value) override;
    void RenameChannel(std::uint32_t ID, const QString& sName, const QString& sUnit) override;
    bool takesValuesWithoutFailing() const override { return isOpen(); }
    // Describes the channels, commits the file and lists it. Nothing when no value arrived.
    virtual void FinishSave();
    // FinishSave in two steps, so that the next recording's pages need not wait for the disk:
    // the channels are described at once and a helper thread commits the file (packing,
    // writing, syncing) after the commit of an earlier file has been waited for.
    void StartFinishSave();
    // Waits for the commit started; lists the file once it is on disk complete, or raises the
    // commit's error (no file, no entry).
    void WaitForSaves();
    // Drops the file of an interrupted recording; a commit started before goes on.
    void AbortSave();

    bool isOpen() const { return FFile != nullptr; }
    // Path of the file being written, or of the last one.
    const QString& FileName() const { return FFileName; }
    // "SN" + serial + "_" + the UTC second of `time` as yyyymmdd_hhnnss.
    static QString BaseFileName(std::uint32_t serial, std::int64_t time);

private:
    void openFile(std::int64_t firstTime);
    const TFileChannel* announced(std::uint32_t ID) const;
    std::uint32_t serialNumber() const;

    std::unique_ptr<TQuvZipWriteFile> FFile;
    QString FPath;
    QString FFileName;
    // The commit on its helper thread, and the name it lists; the writer waits for it when freed.
    std::future<void> FCommitting;
    QString FCommittingName;
    TFileChannelList FChannels;
    // The file channel of the last value: a page holds long runs of few channels.
    TQuvZipChannel* FLastChannel = nullptr;
};

} // namespace quv
