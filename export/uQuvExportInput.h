#pragma once
// What both writers share: the channels collected from the job's files, the header sections,
// the k-way merge of the channels by time stamp and the time cells of a data row.

#include "core/uLangText.h"
#include "core/ubQuvZipFileRead.h"
#include "export/uQuvExport.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quv {

struct TExportChannelRef {
    TQuvZipReadFile* Zip = nullptr;
    TQuvZipChannel* Channel = nullptr;
    QString FilePath;
    QString OwnerName;
    QString OwnerSN;
    QString ChannelName;
    QString UnitName;
    std::int64_t StartNs = 0;
    std::int64_t EndNs = 0;
    std::int64_t Amount = 0;
    std::uint32_t AmBlocks = 0;
    bool HasRange = false;
};

// The exported channels of the enabled files in column order; the readers are owned here.
class TExportInput {
public:
    // Raises EQuvExport ("File not found", "Cannot open file", reader damage, or the writer's
    // "No channels selected" text).
    void collect(const TQuvExportJob& job, const TLangRes& noChannelsText);
    // Starts every channel's values from the beginning again.
    void rewind();

    std::vector<TExportChannelRef> Channels;
    std::int32_t Total = 0;  // progress total: the channels' index records plus one each

private:
    std::vector<std::unique_ptr<TQuvZipReadFile>> FReaders;
};

// One header cell: a text and whether the XLSX writer stores it as a number.
struct TExportCell {
    QString Text;
    bool IsNumber = false;
};
using TExportRow = std::vector<TExportCell>;

// Rows 1 to 19 of the output: CREATOR to the CHANNEL_DATA section line (empty rows included).
std::vector<TExportRow> ExportHeaderRows(const TExportInput& input, const TQuvExportOptions& options);

// Layout of the time cells; an index outside 0..4 behaves as 2 (one date-time cell).
int ExportTimeLayout(const TQuvExportOptions& options);
int ExportTimeCellCount(int layout);

// Time range bounds at whole milliseconds (rounded to the nearest). A sample is inside when its
// time, taken to whole milliseconds up or down, meets the bounds: a range taken from the samples'
// own times keeps both end samples whichever way their conversions rounded.
struct TExportRangeMs {
    bool use = false;
    std::int64_t startMs = 0;  // ms since 2000-01-01 UTC
    std::int64_t endMs = 0;

    explicit TExportRangeMs(const TQuvExportTimeRange& range);
    bool after(std::int64_t ns) const { return use && floorMs(ns) > endMs; }
    bool contains(std::int64_t ns) const { return !use || (ceilMs(ns) >= startMs && floorMs(ns) <= endMs); }
    static std::int64_t floorMs(std::int64_t ns) { return floorDiv(ns, 1'000'000); }
    // a / b rounded towards minus infinity, for b > 0.
    static std::int64_t floorDiv(std::int64_t a, std::int64_t b);
    static std::int64_t ceilMs(std::int64_t ns) { return floorMs(ns) + (ns % 1'000'000 != 0 ? 1 : 0); }
};

// The k-way merge: one current value per channel; every distinct time stamp is one step.
class TExportMerge {
public:
    explicit TExportMerge(std::vector<TExportChannelRef>& channels);

    // Reads the first value of every channel; false when no channel has any.
    bool start();
    // The smallest current time stamp; false when no channel is active.
    bool next(std::int64_t& t) const
    {
        t = FNext;
        return FAny;
    }
    bool hasValueAt(std::size_t channel, std::int64_t t) const
    {
        return FLanes[channel].Active && FLanes[channel].Time == t;
    }
    float value(std::size_t channel) const { return FLanes[channel].Value; }
    // Moves every channel at t to its next value; returns how many further blocks were loaded.
    int advance(std::int64_t t)
    {
        return step(t, [](const float*) {});
    }
    // The same, handing each channel's value at t to cell(&value) first, in column order, or
    // null where the channel has none at t: one pass over the channels for a whole row.
    template <class Cell>
    int step(std::int64_t t, Cell&& cell)
    {
        int blocks = 0;
        bool any = false;
        std::int64_t next = 0;
        for (std::size_t i = 0; i < FLanes.size(); ++i) {
            Lane& lane = FLanes[i];
            if (lane.Active && lane.Time == t) {
                cell(&lane.Value);
                blocks += readNext(i);
            } else {
                cell(nullptr);
            }
            if (lane.Active && (!any || lane.Time < next)) {
                next = lane.Time;
                any = true;
            }
        }
        FAny = any;
        FNext = next;
        return blocks;
    }
    std::size_t size() const { return FLanes.size(); }
    std::int64_t firstTime() const { return FFirst; }

private:
    struct Lane {
        std::span<const char> Records;  // the undecoded rest of the channel's block
        std::int64_t Time = 0;
        float Value = 0;
        bool Active = false;
    };

    // The channel's next value into its lane; 1 when a further block was loaded for it.
    int readNext(std::size_t channel)
    {
        Lane& lane = FLanes[channel];
        if (lane.Records.empty())
            return readBlock(channel) ? 1 : 0;
        decode(lane);
        return 0;
    }
    static void decode(Lane& lane)
    {
        lane.Time = QuvZipRecordTime(lane.Records.data());
        lane.Value = QuvZipRecordValue(lane.Records.data());
        lane.Records = lane.Records.subspan(kQuvZipValueSize);
    }
    // Loads the channel's next block and decodes its first value; false (and the channel
    // inactive) at its end.
    bool readBlock(std::size_t channel);

    std::vector<TExportChannelRef>& FChannels;
    std::vector<Lane> FLanes;
    bool FAny = false;
    std::int64_t FNext = 0;
    std::int64_t FFirst = 0;
};

// A Qt date-time pattern of numeric fields (d, dd, M, MM, yy, yyyy, H, HH, m, mm, s, ss) and
// literal text, made into text without the locale's general formatter: the rows of an export need
// a new time text every second. Any other field, and a locale whose digits are not ASCII, are
// left to the locale.
class TExportNumericPattern {
public:
    // False when the pattern holds any other field or the locale writes other digits.
    bool compile(const QString& qtPattern, const QLocale& locale);
    // The text the locale makes of the same date and time (a year of four digits; any other is
    // left to the locale, and an empty text returned).
    QString text(QDate date, QTime time) const;

private:
    struct Part {
        QString literal;
        char field = 0;  // 0: the literal
        int width = 0;   // 2: padded to two digits (four for the year)
    };
    std::vector<Part> FParts;
};

// Formats the date-time cells of the layouts 1 to 4 with the options' patterns.
class TExportTimeFormatter {
public:
    TExportTimeFormatter(const TQuvExportOptions& options, int layout);
    // Appends the layout's cells for the local wall-clock time (ms since 1899-12-30), each cell
    // followed by its own call of the sink. Layout 0 is the writers' own.
    template <class Sink>
    void cells(std::int64_t localMs, Sink&& sink)
    {
        const QString& date = FDate.text(localMs);
        const QString& time = FTime.text(localMs);
        switch (FLayout) {
        case 1:
            sink(date + QLatin1Char(' ') + time + FDecimal + milliseconds(localMs));
            return;
        case 3:
            sink(date);
            sink(time);
            return;
        case 4:
            sink(date);
            sink(time);
            sink(milliseconds(localMs));
            return;
        default:
            sink(joined(date, time));
            return;
        }
    }

private:
    // One translated pattern and its last text: rows follow each other closely, and a date
    // pattern's text changes once a day, a time pattern's without milliseconds once a second.
    class Pattern {
    public:
        explicit Pattern(const QString& pattern);
        // The text for local ms since 1899-12-30; the date-time is made only when the unit changed.
        const QString& text(std::int64_t localMs);
        // Counts the texts made: the same count, the same text.
        std::uint64_t version() const { return FVersion; }

    private:
        QString FQt;
        TExportNumericPattern FNumeric;
        bool FIsNumeric = false;
        std::int64_t FUnitMs = 0;  // the text is the same within one such unit; 0: never assumed
        bool FValid = false;
        std::int64_t FKey = 0;
        QString FText;
        std::uint64_t FVersion = 0;
    };

    // "date time", made again only when either text was.
    const QString& joined(const QString& date, const QString& time);

    static QString milliseconds(std::int64_t ms);

    int FLayout;
    Pattern FDate;
    Pattern FTime;
    QChar FDecimal;
    QString FJoined;
    std::uint64_t FJoinedDate = 0;
    std::uint64_t FJoinedTime = 0;
};

// The local wall-clock ms of a sample time with a fixed offset (local minus UTC) in ms.
std::int64_t ExportLocalMs(std::int64_t ns, std::int64_t offsetMs);
// Local minus UTC at the sample time, by the PC's time zone.
std::int64_t ExportUtcOffsetMs(std::int64_t ns);

// The UTC offset of each row's own time; it changes only at zone transitions, which fall on
// quarter hours, so one lookup serves every row of the same quarter hour.
class TExportRowOffset {
public:
    std::int64_t at(std::int64_t ns);

private:
    bool FValid = false;
    std::int64_t FBucket = 0;
    std::int64_t FOffset = 0;
};

} // namespace quv
