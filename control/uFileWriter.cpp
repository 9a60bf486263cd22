/*
 * Collects the values of one recording in a data file and commits it on a helper thread. StartSave
 * comes first, since it sets the folder and clears the channel list; the first value then opens
 * the file, and finishing moves it to the helper. The controller's list is changed only in
 * WaitForSaves, on the caller's thread, so a commit that is never waited for there gets no entry.
 */
#include "control/uFileWriter.h"

#include "core/ubExceptions.h"
#include "core/ubQUV.h"
#include "core/ubQuvZipFile.h"
#include "core/ucFiles.h"

#include "core/ucQuvDateTime.h"

#include <QDateTime>

namespace quv {

TFileWriter::TFileWriter(TBaseController& controller) : TBaseFileWriter(controller) {}

TFileWriter::~TFileWriter() = default;  // an uncommitted file is discarded with its writer

QString TFileWriter::BaseFileName(std::uint32_t serial, std::int64_t time)
{
    // Rounded down to the second: a time just before 2000 stays in 1999.
    return QStringLiteral("SN") + QString::number(serial) + QLatin1Char('_')
           + Ns2000ToQDateTime(time).toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

void TFileWriter::StartSave(const QString& sPath)
{
    if (sPath.isEmpty())
        throw EQuv(QStringLiteral("No data folder to write the data files to"));
    // Drops a file still open from an earlier recording; otherwise the new values would run on
    // into it.
    AbortSave();
    FPath = sPath;
    FChannels.clear();
}

void TFileWriter::AddChannel(std::uint32_t ID, const QString& sName, const QString& sUnit)
{
    if (!announced(ID))
        FChannels.push_back({ID, sName, sUnit});
}

void TFileWriter::RenameChannel(std::uint32_t ID, const QString& sName, const QString& sUnit)
{
    // Unlike in AddChannel the last call wins, and an unknown number is added.
    for (TFileChannel& c : FChannels) {
        if (c.ID == ID) {
            c.sName = sName;
            c.sUnit = sUnit;
            return;
        }
    }
    FChannels.push_back({ID, sName, sUnit});
}

void TFileWriter::SaveValue(std::uint32_t ID, std::int64_t time, float value)
{
    if (!FFile)
        openFile(time);
    // The lookup runs only when the number changes. For the numbers 1, 1, 2, 1 it runs three times
    // but adds two channels, as the last 1 finds its channel again.
    if (!FLastChannel || FLastChannel->ID != ID) {
        FLastChannel = FFile->GetChannel(ID);
        if (!FLastChannel)
            FLastChannel = FFile->AddChannel(ID);
    }
    FLastChannel->AddValue(time, value);
}

void TFileWriter::openFile(std::int64_t firstTime)
{
    const QString name = UniqueFileName(FPath + BaseFileName(serialNumber(), firstTime), QStringLiteral(".qrec"));
    auto file = std::make_unique<TQuvZipWriteFile>();
    file->OpenFile(name);
    // Taken over only after OpenFile has returned: if that throws, isOpen() stays false.
    FFile = std::move(file);
    FFileName = name;
    FLastChannel = nullptr;
}

void TFileWriter::FinishSave()
{
    StartFinishSave();
    WaitForSaves();
}

void TFileWriter::StartFinishSave()
{
    if (!FFile)
        return;
    // At most one commit runs at a time. The error of an earlier one is raised here, before the
    // current file is touched.
    WaitForSaves();
    const QString deviceName = Controller().getDeviceName();
    const QString model = Controller().getDisplayName();
    const QString sn = QString::number(serialNumber());
    for (const auto& channel : FFile->Channels()) {
        if (const TFileChannel* a = announced(channel->ID)) {
            channel->SetName(a->sName);
            channel->SetUnit(a->sUnit);
            channel->SetQuvName(deviceName);
            channel->SetQuvModel(model);
            channel->SetQuvSN(sn);
        } else {
            // A number nobody announced still keeps its values: 7 becomes CH7, without unit or
            // logger details.
            channel->SetName(QStringLiteral("CH") + QString::number(channel->ID));
        }
    }
    // The pointer leads into the file that is handed over below.
    FLastChannel = nullptr;
    FCommittingName = FFileName;
    // From here on only the helper touches the file.
    FCommitting = std::async(std::launch::async, [file = std::move(FFile)] { file->CloseFile(); });
}

void TFileWriter::WaitForSaves()
{
    if (!FCommitting.valid())
        return;
    // Moved out before get(), so a failed commit raises its error once and does not block the next
    // one.
    std::future<void> committing = std::move(FCommitting);
    // Listed only once it is on disk complete; a failed commit leaves no file and no entry.
    committing.get();
    QStringList list = Controller().ReadoutFileList();
    list.append(FCommittingName);
    Controller().setReadoutFileList(list);
}

void TFileWriter::AbortSave()
{
    FFile.reset();
    FLastChannel = nullptr;
}

const TFileChannel* TFileWriter::announced(std::uint32_t ID) const
{
    for (const TFileChannel& c : FChannels) {
        if (c.ID == ID)
            return &c;
    }
    return nullptr;
}

std::uint32_t TFileWriter::serialNumber() const
{
    const TBaseQUV* quv = Controller().QUV();
    return quv ? quv->SN : 0;
}

} // namespace quv
