#include "app/viewer/uQuvZipFileAddToViewer.h"

#include "app/datafiles/uSelectedFiles.h"
#include "core/ubQuvZipFileRead.h"
#include "core/ucQuvDateTime.h"

#include <QThreadPool>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <span>
#include <utility>

namespace quv {

namespace {

// A loader that stopped early ends like one that finished.
struct TStopped {};

class TFileLoad {
public:
    TFileLoad(TQuvZipReadFile& reader, TViewerSensorList& list, std::int64_t start, std::int64_t end,
              const TViewerLoadHooks& hooks)
        : FReader(reader), FList(list), FStart(start), FEnd(end), FRanged(start != -1 && end != -1), FHooks(hooks)
    {
    }

    void run()
    {
        announce();
        for (const auto& channel : FReader.Channels()) {
            checkStop();
            if (TQuvViewerSensor* target = lastSensorNamed(channel->GetName()))
                readChannel(*channel, *target);
        }
    }

private:
    void checkStop() const
    {
        if (FHooks.Stopped && FHooks.Stopped())
            throw TStopped{};
    }

    void notify(TLoaderNotifyKind kind, std::int64_t value) const
    {
        if (FHooks.Notify)
            FHooks.Notify(kind, value);
    }

    TQuvViewerSensor* lastSensorNamed(const QString& name) const
    {
        for (auto it = FList.Sensors.rbegin(); it != FList.Sensors.rend(); ++it)
            if ((*it)->Name == name)
                return it->get();
        return nullptr;
    }

    // Each matching sensor gets one announcement of the blocks the read pass will load.
    void announce()
    {
        for (const auto& channel : FReader.Channels()) {
            checkStop();
            for (const auto& sensor : FList.Sensors) {
                if (sensor->Name != channel->GetName())
                    continue;
                notify(lnkBlocksAnnounced, FRanged ? blocksInRange(*channel) : channel->GetBlockCount());
            }
        }
    }

    std::int64_t blocksInRange(TQuvZipChannel& channel) const
    {
        std::int64_t count = 0;
        if (!channel.BeginReadoutDataInfo())
            return 0;
        TQuvZipChannelDataInfo info;
        while (true) {
            checkStop();
            if (!channel.GetNextDataInfo(info))
                break;
            const TBlockInRange where = BlockInRange(info, FStart, FEnd);
            if (where == TBlockInRange::after)
                break;
            count += where == TBlockInRange::inside;
        }
        return count;
    }

    // The values the read will take, from the block index: enough room up front, and a
    // description that claims more values than the file holds allocates nothing.
    std::int64_t plannedValues(TQuvZipChannel& channel) const
    {
        std::int64_t values = 0;
        if (!channel.BeginReadoutDataInfo())
            return 0;
        TQuvZipChannelDataInfo info;
        while (channel.GetNextDataInfo(info)) {
            const TBlockInRange where = FRanged ? BlockInRange(info, FStart, FEnd) : TBlockInRange::inside;
            if (where == TBlockInRange::after)
                break;
            if (where == TBlockInRange::inside)
                values += std::clamp<std::int64_t>(info.Values, 0, kQuvZipBlockValues);
        }
        return values;
    }

    void readChannel(TQuvZipChannel& channel, TQuvViewerSensor& target)
    {
        std::int64_t amount = 0, tmin = 0, tmax = 0;
        if (!channel.GetRangeInfo(amount, tmin, tmax) || amount <= 0)
            return;
        target.Points.reserve(target.Points.size() + plannedValues(channel));
        channel.BeginReadout();
        // A start between blocks reads on from the next block; none after it: no values.
        if (FRanged && !channel.SeekReadout(FStart))
            return;
        std::span<const char> records;
        while (channel.GetNextRecords(records)) {
            // A block is taken at once, but as if value by value: the stop test before its first
            // value inside the range, the block's notice after it, the stop test again before
            // the rest. A block wholly before the start has no notice.
            checkStop();
            const TTaken first = takeInRange(records, target.Points, 1);
            if (first.values > 0)
                notify(lnkBlockLoaded, 0);
            if (first.ended)
                return;
            checkStop();
            if (takeInRange(first.rest, target.Points, SIZE_MAX).ended)
                return;
        }
    }

    struct TTaken {
        size_t values = 0;
        bool ended = false;  // a record after the range's end ends the channel's read
        std::span<const char> rest;
    };

    // Appends up to limit of the records inside the range, in runs; the records not looked at
    // are left in rest.
    TTaken takeInRange(std::span<const char> records, TViewerPointBuffer& points, size_t limit) const
    {
        if (!FRanged) {
            const size_t bytes = std::min(limit, records.size() / kQuvZipValueSize) * kQuvZipValueSize;
            points.appendRecords(records.first(bytes));
            return {bytes / kQuvZipValueSize, false, records.subspan(bytes)};
        }
        size_t values = 0;
        size_t runStart = 0;
        size_t at = 0;
        for (; at < records.size() && values < limit; at += kQuvZipValueSize) {
            const std::int64_t time = QuvZipRecordTime(records.data() + at);
            if (FStart <= time && time <= FEnd) {
                ++values;
                continue;
            }
            points.appendRecords(records.subspan(runStart, at - runStart));
            if (time > FEnd)
                return {values, true, {}};
            runStart = at + kQuvZipValueSize;
        }
        points.appendRecords(records.subspan(runStart, at - runStart));
        return {values, false, records.subspan(at)};
    }

    TQuvZipReadFile& FReader;
    TViewerSensorList& FList;
    const std::int64_t FStart;
    const std::int64_t FEnd;
    const bool FRanged;
    const TViewerLoadHooks& FHooks;
};

} // namespace

std::int64_t LoadFileIntoSensorList(const QString& path, TViewerSensorList& list, std::int64_t aStartTime,
                                    std::int64_t aEndTime, const TViewerLoadHooks& hooks)
{
    list.LoadFailed = false;
    list.LoadError.clear();
    try {
        TQuvZipReadFile reader;
        if (reader.OpenFile(path)) {
            reader.ReadChannels();
            TFileLoad(reader, list, aStartTime, aEndTime, hooks).run();
        } else {
            list.LoadFailed = true;
            list.LoadError = QStringLiteral("Data file \"%1\" is no data file of this program").arg(path);
        }
    } catch (const TStopped&) {
        // Cancelled: what was read stays; the run is dropped anyway.
    } catch (const std::exception& e) {
        // A damaged file, or one too large for the memory: the points read so far stay.
        list.LoadFailed = true;
        list.LoadError = QString::fromUtf8(e.what());
    }
    for (const auto& sensor : list.Sensors)
        sensor->Points.finish();
    return list.LoadFailed ? kLoaderFileFailed : kLoaderFileRead;
}

TQuvZipFileAddToViewer::TQuvZipFileAddToViewer(WindowHandle aHandle, const QString& aFilePath,
                                               TViewerSensorList* inSensorList, IViewerOperationSessionPtr ASession,
                                               std::int64_t aStartTime, std::int64_t aEndTime)
    : FHandle(aHandle), FFilePath(aFilePath), FSensorList(inSensorList), FSession(std::move(ASession)),
      FStartTime(aStartTime), FEndTime(aEndTime)
{
    setAutoDelete(true);
}

void TQuvZipFileAddToViewer::Create(QThreadPool& pool, WindowHandle aHandle, const QString& aFilePath,
                                    TViewerSensorList* inSensorList, IViewerOperationSessionPtr ASession,
                                    std::int64_t aStartTime, std::int64_t aEndTime)
{
    pool.start(new TQuvZipFileAddToViewer(aHandle, aFilePath, inSensorList, std::move(ASession), aStartTime,
                                          aEndTime));
}

void TQuvZipFileAddToViewer::notify(TLoaderNotifyKind kind, std::int64_t value) const
{
    // A loader without a session posts nothing.
    if (FSession)
        PostLoaderNotice(FHandle, FSession->GetSessionID(), kind, value);
}

void TQuvZipFileAddToViewer::run()
{
    const TViewerLoadHooks hooks{
        [this] { return FSession && FSession->IsCancelled(); },
        [this](TLoaderNotifyKind kind, std::int64_t value) { notify(kind, value); },
    };
    notify(lnkFileFinished, LoadFileIntoSensorList(FFilePath, *FSensorList, FStartTime, FEndTime, hooks));
}

} // namespace quv
