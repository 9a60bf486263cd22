/*
 * Opens the enabled input files, gathers their selected channels and prepares what a writer
 * prints: the header rows, a merge of the channels by time and the texts of the time cells.
 * TExportInput::collect comes first, since it fills Channels, keeps the readers those channel
 * pointers lead into and starts their readout; TExportMerge then pulls record blocks from the same
 * channels. Sample times are nanoseconds from 2000-01-01 UTC, while the formatter takes local
 * milliseconds from 1899-12-30; ExportLocalMs converts, with the offset from TExportRowOffset.
 * Input that cannot be opened or read ends the run with EQuvExport.
 */
#include "export/uQuvExportInput.h"

#include "core/ubExceptions.h"
#include "core/ucFiles.h"
#include "core/ucWinTools.h"
#include "export/uQuvExportTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace quv {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// ms from 1899-12-30 to 2000-01-01.
constexpr std::int64_t kMs2000 = 36526LL * MsPerDay;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The match is exact in case, so "temp" does not select "Temp". Two channels of one file with the
// same name are both taken, and a listed name that no channel has is passed over without an error.
bool isSelected(const TQuvExportChannelSelection& selection, const QString& name)
{
    return selection.IsAllChannels() || selection.ChannelNames.contains(name, Qt::CaseSensitive);
}

// The progress counts the channel's index records.
void countIndexRecords(TExportChannelRef& ref)
{
    TQuvZipChannelDataInfo info;
    std::uint32_t records = 0;
    while (ref.Channel->GetNextDataInfo(info))
        ++records;
    // One more than the records found: 3 records give 4, and a channel without index records still
    // adds 1 to Total.
    ref.AmBlocks = records + 1;
}

} // namespace

// ---- input collection

void TExportInput::collect(const TQuvExportJob& job, const TLangRes& noChannelsText)
{
    Total = 0;
    const TQuvExportFileList& files = job.Files();
    for (int i = 0; i < files.Count(); ++i) {
        const TQuvExportFileItem& item = *files.GetItem(i);
        // Skipped entries do not count as errors. A file listed twice gets two readers, and its
        // channels appear twice in the output.
        if (!item.Enabled || item.FilePath.isEmpty())
            continue;
        if (!QFileInfo(item.FilePath).isFile())
            throw EQuvExport(LangTextWith(ltFileNotFound, {nativePath(item.FilePath)}));
        auto reader = std::make_unique<TQuvZipReadFile>();
        try {
            // EQuvExport does not derive from EQuv, so this error passes the catch below with its
            // own text instead of being wrapped as a read error.
            if (!reader->OpenFile(item.FilePath))
                throw EQuvExport(LangTextWith(ltCannotOpenFileExport, {nativePath(item.FilePath)}));
            reader->ReadChannels();
            for (const auto& channel : reader->Channels()) {
                // The order of the two tests matters: the index readout begins only on selected
                // channels, and it has to begin before countIndexRecords walks the records. A
                // channel whose readout does not begin is left out.
                if (!isSelected(item.ChannelSelection, channel->GetName()) || !channel->BeginReadoutDataInfo())
                    continue;
                TExportChannelRef ref;
                ref.Zip = reader.get();
                ref.Channel = channel.get();
                ref.FilePath = item.FilePath;
                ref.OwnerName = channel->GetQuvName();
                ref.OwnerSN = channel->GetQuvSN();
                ref.ChannelName = channel->GetName();
                ref.UnitName = channel->GetUnit();
                ref.HasRange = channel->GetRangeInfo(ref.Amount, ref.StartNs, ref.EndNs);
                // Without a range the header still prints defined values, such as 0 for
                // MEASUREMENTS.
                if (!ref.HasRange)
                    ref.Amount = ref.StartNs = ref.EndNs = 0;
                countIndexRecords(ref);
                // Adds at most the room left below INT32_MAX, so the sum cannot overflow: with
                // Total at 2147483000, no more than 647 is added.
                Total += static_cast<std::int32_t>(std::min<std::uint32_t>(ref.AmBlocks, INT32_MAX - Total));
                // The push order is the column order of the output: files as listed, then channels
                // as the reader gives them.
                Channels.push_back(std::move(ref));
            }
        } catch (const EQuv& e) {
            throw EQuvExport(LangTextWith(ltCannotReadFile, {nativePath(item.FilePath), e.message()}));
        }
        // The refs hold raw pointers to the reader and its channels, so the reader must live as
        // long as Channels is used. Moving the unique_ptr leaves the reader at its address.
        if (!reader->Channels().empty())
            FReaders.push_back(std::move(reader));
    }
    // Checked over all files together: one file without a matching channel is accepted as long as
    // another supplies one.
    if (Channels.empty())
        throw EQuvExport(LoadLangText(noChannelsText));
    rewind();
}

void TExportInput::rewind()
{
    // Must run before the first GetNextRecords, which TExportMerge::start triggers; start itself
    // does not rewind.
    for (const auto& reader : FReaders)
        reader->BeginReadout();
}

// ---- header rows

namespace {

struct TimeCaptions {
    QStringList captions;
    QStringList units;
};

// Captions and units must have equal length, and that length must match ExportTimeCellCount, or
// the channel names and units would shift against the data columns.
TimeCaptions timeCaptions(int layout, const TQuvExportOptions& o)
{
    const QString dt = o.DateFormat + QLatin1Char(' ') + o.TimeFormat;
    switch (layout) {
    case 0:
        return {{QStringLiteral("SEKUNDEN")}, {QStringLiteral("s")}};
    case 1:
        // With the default formats and a comma this unit reads "dd.mm.yyyy hh:nn:ss,zzz".
        return {{QStringLiteral("DATUM/ZEIT MS")}, {dt + o.DecimalSeparator + QStringLiteral("zzz")}};
    case 3:
        return {{QStringLiteral("DATUM"), QStringLiteral("ZEIT")}, {o.DateFormat, o.TimeFormat}};
    case 4:
        return {{QStringLiteral("DATUM"), QStringLiteral("ZEIT"), QStringLiteral("MS")},
                {o.DateFormat, o.TimeFormat, QStringLiteral("zzz")}};
    default:
        return {{QStringLiteral("DATUM/ZEIT")}, {dt}};
    }
}

TExportRow textRow(const QStringList& texts)
{
    TExportRow row;
    for (const QString& text : texts)
        row.push_back({text, false});
    return row;
}

// A CHANNEL_INFO row: the label, then one cell per channel.
template <class Cell>
TExportRow infoRow(const char* label, const TExportInput& input, Cell&& cell)
{
    TExportRow row{{QString::fromLatin1(label), false}};
    for (const TExportChannelRef& ref : input.Channels)
        row.push_back(cell(ref));
    return row;
}

} // namespace

std::vector<TExportRow> ExportHeaderRows(const TExportInput& input, const TQuvExportOptions& options)
{
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString rangePattern = options.DateFormat + QLatin1Char(' ') + options.TimeFormat;
    // No local offset is added here, so START TIME and END TIME are in UTC, whereas the date and
    // time cells of the data rows are local.
    auto utcText = [&](std::int64_t ns) { return FormatDateTime(rangePattern, Ns2000ToDateTime(ns)); };
    const TimeCaptions time = timeCaptions(ExportTimeLayout(options), options);

    QStringList names = time.captions;
    QStringList units = time.units;
    for (const TExportChannelRef& ref : input.Channels) {
        names << ref.ChannelName;
        units << ref.UnitName;
    }
    // The empty braces are rows without cells, which the CSV writer turns into blank lines. The
    // flag in a cell is true just for the two rows whose texts come from QString::number.
    return {
        textRow({QStringLiteral("*CREATOR")}),
        textRow({QFileInfo(exe).fileName(), GetFileVersionText(exe)}),
        {},
        textRow({QStringLiteral("*CHANNEL_INFO")}),
        infoRow("SN", input, [](const auto& r) {
            // An empty OwnerSN leaves the cell empty rather than showing the bare prefix.
            return TExportCell{r.OwnerSN.isEmpty() ? QString() : QStringLiteral("QUV") + r.OwnerSN, false};
        }),
        infoRow("NAME", input, [](const auto& r) { return TExportCell{r.OwnerName, false}; }),
        infoRow("ID", input, [](const auto& r) { return TExportCell{QString::number(r.Channel->ID), true}; }),
        infoRow("START TIME", input, [&](const auto& r) { return TExportCell{utcText(r.StartNs), false}; }),
        infoRow("END TIME", input, [&](const auto& r) { return TExportCell{utcText(r.EndNs), false}; }),
        infoRow("MEASUREMENTS", input, [](const auto& r) { return TExportCell{QString::number(r.Amount), true}; }),
        infoRow("FILE", input, [](const auto& r) { return TExportCell{r.FilePath, false}; }),
        {},
        textRow({QStringLiteral("*CHANNEL_NAMES")}),
        textRow(names),
        {},
        textRow({QStringLiteral("*CHANNEL_UNITS")}),
        textRow(units),
        {},
        textRow({QStringLiteral("*CHANNEL_DATA")}),
    };
}

int ExportTimeLayout(const TQuvExportOptions& options)
{
    const int index = options.TimeColumnIndex;
    // An index outside 0 to 4, such as -1 or 5, falls back to layout 2, the single date-time cell
    // that timeCaptions handles in its default branch.
    return index >= 0 && index <= 4 ? index : 2;
}

int ExportTimeCellCount(int layout)
{
    return layout == 3 ? 2 : layout == 4 ? 3 : 1;
}

// ---- range

TExportRangeMs::TExportRangeMs(const TQuvExportTimeRange& range)
    : use(range.UseTimeRange),
      startMs(DateTimeToMs(range.StartTime) - kMs2000),
      endMs(DateTimeToMs(range.EndTime) - kMs2000)
{
}

// Rounds down for a positive b, where plain division rounds toward zero: -1 by 1000 gives -1, not
// 0. Otherwise the units just below and just above zero would share one key.
std::int64_t TExportRangeMs::floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b < 0) ? q - 1 : q;
}

// ---- merge

TExportMerge::TExportMerge(std::vector<TExportChannelRef>& channels)
    : FChannels(channels), FLanes(channels.size())
{
}

// Lane i belongs to channel i, and the lanes are sized once in the constructor, so no channel may
// be added after that. A false return leaves the lane inactive.
bool TExportMerge::readBlock(std::size_t channel)
{
    Lane& lane = FLanes[channel];
    try {
        lane.Active = FChannels[channel].Channel->GetNextRecords(lane.Records);
    } catch (const EQuv& e) {
        // Adds the file path, so a failure in the middle of the data reads the same as one during
        // collect.
        throw EQuvExport(LangTextWith(ltCannotReadFile, {nativePath(FChannels[channel].FilePath), e.message()}));
    }
    if (!lane.Active)
        return false;
    decode(lane);
    return true;
}

bool TExportMerge::start()
{
    FAny = false;
    for (std::size_t i = 0; i < FLanes.size(); ++i) {
        FLanes[i].Records = {};
        if (!readBlock(i))
            continue;
        // FNext becomes the earliest first time of the lanes that have data: lanes starting at 500
        // and 200 plus an empty one give 200.
        FNext = FAny ? std::min(FNext, FLanes[i].Time) : FLanes[i].Time;
        FAny = true;
    }
    // Meaningful only when the result is true; with no data in any lane, the caller must not use
    // firstTime.
    FFirst = FNext;
    return FAny;
}

// ---- time cells

TExportTimeFormatter::TExportTimeFormatter(const TQuvExportOptions& options, int layout)
    : FLayout(layout),
      FDate(QtDateTimePattern(options.DateFormat)),
      FTime(QtDateTimePattern(options.TimeFormat)),
      FDecimal(options.DecimalSeparator)
{
}

namespace {

// The letters of a Qt pattern outside its quoted parts.
QString patternFields(const QString& qtPattern)
{
    // For "HH 'Uhr' mm" the result is "HHmm": letters in quoted text must not influence how long a
    // cached text stays valid.
    QString fields;
    bool quoted = false;
    for (const QChar c : qtPattern) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;  // '' inside or outside a quote toggles twice: no change
        else if (!quoted && c.isLetter())
            fields += c;
    }
    return fields;
}

bool holdsAny(const QString& fields, const char* letters)
{
    for (const char* l = letters; *l; ++l)
        if (fields.contains(QLatin1Char(*l)))
            return true;
    return false;
}

} // namespace

namespace {

// How many times the character at i repeats from there.
int repeatCount(const QString& text, qsizetype i)
{
    qsizetype end = i + 1;
    while (end < text.size() && text.at(end) == text.at(i))
        ++end;
    return static_cast<int>(end - i);
}

// value below 100, padded to two digits when width is 2.
void appendNumber(QString& out, int value, int width)
{
    // A value of 5 gives "5" at width 1 and "05" at width 2, while 12 gives "12" at either width.
    if (width >= 2 || value >= 10)
        out += QLatin1Char(static_cast<char>('0' + value / 10));
    out += QLatin1Char(static_cast<char>('0' + value % 10));
}

} // namespace

// Splits the pattern into literals and plain number fields so that text can build each cell
// without the locale. False means the pattern needs the locale's own formatting, and no parts are
// left behind.
bool TExportNumericPattern::compile(const QString& qtPattern, const QLocale& locale)
{
    FParts.clear();
    // The fast path writes ASCII digits, so a locale with other digits must go through QLocale.
    if (locale.zeroDigit() != QLatin1String("0"))
        return false;
    QString literal;
    // Literal text gathers until a field or the end arrives, so "HH 'Uhr'" becomes the field HH
    // and one literal " Uhr".
    auto flush = [&] {
        if (!literal.isEmpty())
            FParts.push_back({literal, 0, 0});
        literal.clear();
    };
    for (qsizetype i = 0; i < qtPattern.size();) {
        const QChar c = qtPattern.at(i);
        if (c == QLatin1Char('\'')) {
            // A quoted run is literal, '' a quote inside it and outside; an open quote runs to the end.
            if (i + 1 < qtPattern.size() && qtPattern.at(i + 1) == QLatin1Char('\'')) {
                literal += c;
                i += 2;
                continue;
            }
            for (++i; i < qtPattern.size(); ++i) {
                if (qtPattern.at(i) != QLatin1Char('\'')) {
                    literal += qtPattern.at(i);
                } else if (i + 1 < qtPattern.size() && qtPattern.at(i + 1) == QLatin1Char('\'')) {
                    literal += qtPattern.at(i++);
                } else {
                    break;
                }
            }
            ++i;
            continue;
        }
        if (!c.isLetter()) {
            literal += c;
            ++i;
            continue;
        }
        const int count = repeatCount(qtPattern, i);
        const char field = c.unicode() < 128 ? static_cast<char>(c.unicode()) : 0;
        // Names such as "ddd" or "MMMM", milliseconds and the lowercase h, whose meaning depends
        // on an AM/PM marker, are refused here. The test for 0 is needed because strchr would also
        // find the terminating zero, letting non-ASCII letters through.
        const bool known = field == 'y' ? count == 2 || count == 4
                         : field != 0 && std::strchr("dMHms", field) != nullptr && count <= 2;
        if (!known) {
            FParts.clear();
            return false;
        }
        flush();
        FParts.push_back({QString(), field, field == 'y' ? count / 2 * 2 : count});
        i += count;
    }
    flush();
    return true;
}

QString TExportNumericPattern::text(QDate date, QTime time) const
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // An invalid date yields year 0 and ends here too. The empty result makes Pattern::text use
    // the locale, and the bound keeps both halves of the year within the two digits appendNumber
    // can write.
    if (year < 1000 || year > 9999)
        return QString();
    QString out;
    out.reserve(32);
    for (const Part& part : FParts) {
        switch (part.field) {
        case 0: out += part.literal; break;
        case 'y':
            // The year is written in halves: 2024 gives 20 and then 24, and width 2 writes just
            // the 24.
            if (part.width == 4)
                appendNumber(out, year / 100, 2);
            appendNumber(out, year % 100, 2);
            break;
        case 'M': appendNumber(out, month, part.width); break;
        case 'd': appendNumber(out, day, part.width); break;
        case 'H': appendNumber(out, time.hour(), part.width); break;
        case 'm': appendNumber(out, time.minute(), part.width); break;
        // Only 's' can arrive here, as compile accepts no other field.
        default: appendNumber(out, time.second(), part.width); break;
        }
    }
    return out;
}

TExportTimeFormatter::Pattern::Pattern(const QString& pattern) : FQt(pattern)
{
    FIsNumeric = FNumeric.compile(FQt, FormatSettings().Locale);
    const QString fields = patternFields(FQt);
    // FUnitMs is the span over which the text cannot change: a day without time letters, a second
    // without z. The uppercase M is absent from the list because a month changes only with the
    // day. With z in the pattern, neither unit is set.
    if (!holdsAny(fields, "hHmsaAzt"))
        FUnitMs = MsPerDay;
    else if (!holdsAny(fields, "z"))
        FUnitMs = 1000;
}

const QString& TExportTimeFormatter::Pattern::text(std::int64_t localMs)
{
    // Both units divide a day, so the unit a time falls in is the one its date and time of day
    // fall in.
    const std::int64_t key = FUnitMs == 0 ? 0 : TExportRangeMs::floorDiv(localMs, FUnitMs);
    // With a unit of 1000, times 1000 and 1999 share key 1 and reuse the text, while 2000 builds a
    // new one. FValid keeps the first call from matching an unset key.
    if (FUnitMs != 0 && FValid && key == FKey)
        return FText;
    const TDateTime dt = MsToDateTime(localMs);
    const QDate date = DateOf(dt);
    const QTime time = TimeOf(dt);
    FText = FIsNumeric ? FNumeric.text(date, time) : QString();
    if (FText.isEmpty())
        FText = FormatSettings().Locale.toString(QDateTime(date, time, Qt::UTC), FQt);
    FKey = key;
    FValid = FUnitMs != 0;
    // Tells joined that the text was rebuilt, which spares it a string comparison.
    ++FVersion;
    return FText;
}

// Both texts must have been requested for the current row beforehand, since the versions compared
// here move only in Pattern::text.
const QString& TExportTimeFormatter::joined(const QString& date, const QString& time)
{
    if (FJoinedDate != FDate.version() || FJoinedTime != FTime.version()) {
        FJoined = date + QLatin1Char(' ') + time;
        FJoinedDate = FDate.version();
        FJoinedTime = FTime.version();
    }
    return FJoined;
}

QString TExportTimeFormatter::milliseconds(std::int64_t ms)
{
    // The second remainder lifts negative times into 0 to 999: -1 gives 999. The text is padded to
    // three digits, so 7 becomes "007".
    const std::int64_t m = ((ms % 1000) + 1000) % 1000;
    return QStringLiteral("%1").arg(m, 3, 10, QLatin1Char('0'));
}

// Rounds half a millisecond up: 1499999 ns counts as 1 ms and 1500000 ns as 2 ms. The guard avoids
// overflow when the half is added.
std::int64_t ExportLocalMs(std::int64_t ns, std::int64_t offsetMs)
{
    // Nearest millisecond, as a date-time of the sample shows it (a time at the very end of the
    // range is only truncated).
    const std::int64_t rounded = ns > INT64_MAX - kNsPerMs / 2 ? ns : ns + kNsPerMs / 2;
    return TExportRangeMs::floorMs(rounded) + kMs2000 + offsetMs;
}

std::int64_t ExportUtcOffsetMs(std::int64_t ns)
{
    const TDateTime utc = MsToDateTime(TExportRangeMs::floorMs(ns) + kMs2000);
    // Local minus UTC, so one hour ahead of UTC gives 3600000.
    return DateTimeToMs(UtcToLocal(utc)) - DateTimeToMs(utc);
}

// Converts to local time once per 15-minute bucket instead of once per row, taking the offset as
// constant within a bucket; 1000000 ms falls in bucket 1.
std::int64_t TExportRowOffset::at(std::int64_t ns)
{
    const std::int64_t bucket = TExportRangeMs::floorMs(ns) / (15 * 60 * 1000);
    if (!FValid || bucket != FBucket) {
        FBucket = bucket;
        FOffset = ExportUtcOffsetMs(ns);
        FValid = true;
    }
    return FOffset;
}

} // namespace quv
