/*
 * Reads the cached data file records from an SQLite table and presents them to Qt views through
 * three stacked item models. The table model holds the records in one vector, the group model
 * arranges their row numbers under headings, and the filter proxy keeps lists of the group model's
 * rows that pass the filters. Records are not copied upwards: a cell request goes down through the
 * proxy and the group model to the record. Resets travel the other way, and each layer rebuilds
 * its row lists between the reset signals of the layer below. A load fills a separate vector
 * first, so a failed read leaves the shown rows in place.
 */
#include "app/datafiles/uDataFilesModel.h"

#include "app/datafiles/uDataFilesCache.h"
#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "core/ucQuvDateTime.h"

#include <QBrush>
#include <QColor>
#include <QSqlDriver>
#include <QStringView>
#include <QVariant>
#include <sqlite3.h>
#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

namespace quv {

namespace {

// Indexed by column number, like kFields below: both lists must keep the order of the column
// constants, or a column gets another one's caption or field name.
const TLangRes kCaptions[dfcColumnCount] = {
    ltSerialNumber_312, ltName_307,       ltChannel_309,        ltUnit_310,
    ltModel_311,        ltMeasuredValues, ltFirstMeasurement,   ltLastMeasurement,
    ltRecordingStart,   ltRecordingEnd,   ltFileName,           TLangRes{0, "ID"},
};

const char* const kFields[dfcColumnCount] = {
    "serial_number",      "logger_name",      "channel",           "channel_unit",
    "model",              "recorded_values",  "channel_start_time", "channel_end_time",
    "record_start_time",  "record_end_time",  "data_file_path",    "id",
};

bool isTimeColumn(int column)
{
    // A range test: it holds only while the four time columns stand next to one another in the
    // column numbering, from channel start to record end.
    return column >= dfcChannelStartTime && column <= dfcRecordEndTime;
}

// The columns whose text is the one stored.
bool isStoredText(int column)
{
    return column == dfcSerialNumber || column == dfcLoggerName || column == dfcChannel || column == dfcChannelUnit
        || column == dfcModel || column == dfcDataFilePath;
}

// Gives a reference into the record, so it is good only as long as the record stays where it is.
// Callers ask isStoredText first, because any column not named here answers with the path.
const QString& storedText(const TDataFilesRecord& r, int column)
{
    switch (column) {
    case dfcSerialNumber: return r.serial_number;
    case dfcLoggerName: return r.logger_name;
    case dfcChannel: return r.channel;
    case dfcChannelUnit: return r.channel_unit;
    case dfcModel: return r.model;
    default: return r.data_file_path;
    }
}

// The rows are read through the connection's own SQLite handle: at 100,000 rows a value object
// per cell, as the Qt layer hands them out, costs more than SQLite's reading itself.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    // Qt hands out the driver's native handle inside a variant. The type name is compared before
    // the cast, so a connection of another database kind gives null instead of a misread pointer.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant's data is the stored pointer itself, hence a pointer to a pointer that is read
    // once.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Ends a statement on every way out of a function. An unfinished select would otherwise keep its
// read transaction open on the connection.
struct TStatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using TStatement = std::unique_ptr<sqlite3_stmt, TStatementDeleter>;

QString sqliteError(sqlite3* handle)
{
    // The message belongs to SQLite and may be overwritten by the next call on the handle, so it
    // is copied into a QString at once.
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(handle)));
}

// Views SQLite's own buffer without copying. The view is good only until the statement steps on or
// ends, so whoever keeps the text must copy it. A NULL column gives an empty view.
QStringView columnView(sqlite3_stmt* s, int column)
{
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(s, column));
    // The length is asked after the text: the text call converts the value to UTF-16, and the byte
    // count then belongs to that form. Two bytes make one QChar, so 14 bytes give a length of 7.
    return QStringView(text, sqlite3_column_bytes16(s, column) / 2);
}

// A text column whose few distinct texts (serial numbers, names, models, channels, units) are
// each made once and shared by every row that holds them.
class TSharedTexts {
public:
    // Tries the text of the row before first, then the hash, and makes a new string only for a
    // text not met yet. Sharing saves memory and also lets groupByText match rows by the address
    // of their text.
    const QString& of(QStringView text)
    {
        if (text == FLast)
            return FLast;
        auto it = FTexts.constFind(text);
        if (it == FTexts.cend()) {
            QString made = text.toString();
            // The key views the stored text's own characters, which never move or change.
            it = FTexts.insert(QStringView(made), made);
        }
        // The assignment shares the stored text's characters instead of copying them. The returned
        // reference changes with the next call, so the caller assigns it to its record straight
        // away.
        FLast = it.value();
        return FLast;
    }

private:
    QHash<QStringView, QString> FTexts;
    QString FLast;
};

// The same text as in the row before shares that row's storage (the channels of a file repeat
// their file's path).
QString columnText(sqlite3_stmt* s, int column, QString& previous)
{
    // Keeps just one text back, unlike TSharedTexts: a path that returns after another one gets a
    // storage of its own, which groupByText joins again later.
    const QStringView text = columnView(s, column);
    if (text != previous)
        previous = text.toString();
    return previous;
}

// One integer the statement answers; nothing when it fails.
std::optional<sqlite3_int64> integerOf(sqlite3* handle, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, sql, -1, &raw, nullptr) != SQLITE_OK)
        return std::nullopt;
    const TStatement statement(raw);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return std::nullopt;
    // An aggregate such as min(id) over an empty table still answers one row holding NULL, which
    // is read here as 0.
    return sqlite3_column_int64(raw, 0);
}

// SQLite's count of the writes other connections made.
std::optional<sqlite3_int64> dataVersionOf(sqlite3* handle)
{
    // The number has meaning only against an earlier one from the same connection; values of two
    // connections cannot be compared.
    return integerOf(handle, "pragma data_version");
}

// A time column: the channels of a file repeat its times, which are then read once.
class TTimeColumn {
public:
    // Parses a text only when it differs from the one before. The text is kept as characters in a
    // fixed array, so that comparing and remembering it allocate nothing.
    std::int64_t of(QStringView text)
    {
        if (text.size() == FSize && std::equal(text.begin(), text.end(), FText.begin()))
            return FTime;
        std::int64_t ns = 0;
        // A text that cannot be parsed is remembered as well, as kNoCacheTime, so its repeats are
        // not parsed again.
        FTime = CacheTimeToNs2000(text, ns) ? ns : kNoCacheTime;
        // A text longer than the 24 characters of the array is not kept: the size becomes -1,
        // which no view can have, and the next text is parsed whatever it is.
        FSize = text.size() <= qsizetype(FText.size()) ? text.size() : -1;
        if (FSize >= 0)
            std::copy(text.begin(), text.end(), FText.begin());
        return FTime;
    }

private:
    std::array<QChar, 24> FText{};
    qsizetype FSize = -1;
    std::int64_t FTime = kNoCacheTime;
};

// Steps through the rows with ids in [from, to], in id order, into records; SQLITE_DONE when
// every row was read.
int readRows(sqlite3* handle, sqlite3_int64 from, sqlite3_int64 to, std::vector<TDataFilesRecord>& records)
{
    // Appends to records and leaves what is there. A result other than SQLITE_DONE may come with
    // some rows already added, so the caller has to discard them. The column numbers below follow
    // the order of the select list and must change with it.
    sqlite3_stmt* raw = nullptr;
    const char16_t* sql = u"select id, serial_number, logger_name, model, channel, channel_unit, data_file_path, "
                          u"recorded_values, record_start_time, record_end_time, channel_start_time, "
                          u"channel_end_time from quv_data_files where id between ?1 and ?2 order by id";
    const int prepared = sqlite3_prepare16_v2(handle, sql, -1, &raw, nullptr);
    if (prepared != SQLITE_OK)
        return prepared;
    const TStatement statement(raw);
    sqlite3_bind_int64(raw, 1, from);
    sqlite3_bind_int64(raw, 2, to);
    // One text store for each column and one time memory for each time column. As they live in
    // this call, readers on different threads share no strings while they read.
    std::array<TSharedTexts, 5> shared;
    QString previousPath;
    std::array<TTimeColumn, 4> times;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        TDataFilesRecord& r = records.emplace_back();
        r.id = sqlite3_column_int64(raw, 0);
        r.serial_number = shared[0].of(columnView(raw, 1));
        r.logger_name = shared[1].of(columnView(raw, 2));
        r.model = shared[2].of(columnView(raw, 3));
        r.channel = shared[3].of(columnView(raw, 4));
        r.channel_unit = shared[4].of(columnView(raw, 5));
        r.data_file_path = columnText(raw, 6, previousPath);
        r.recorded_values = sqlite3_column_int64(raw, 7);
        r.record_start_time = times[0].of(columnView(raw, 8));
        r.record_end_time = times[1].of(columnView(raw, 9));
        r.channel_start_time = times[2].of(columnView(raw, 10));
        r.channel_end_time = times[3].of(columnView(raw, 11));
    }
    return step;
}

// Below this many rows more readers cost more than they save; above it, three save the most.
constexpr sqlite3_int64 kRowsForReaders = 20'000;
// Counts the calling thread too: it reads the first part itself, and two TPartReader objects read
// the others.
constexpr int kReaders = 3;
// As long as the cache's writers wait for one another.
constexpr int kReaderBusyTimeoutMs = 10'000;

// A part of the ids read on a thread of its own, over a read-only connection of its own, while
// the caller reads another part.
class TPartReader {
public:
    TPartReader(const char* file, sqlite3_int64 from, sqlite3_int64 to, std::size_t rows)
        : FFile(file), FFrom(from), FTo(to)
    {
        // Room is made before the thread starts. From then on the records and FRead belong to the
        // thread, and this side may touch them only after the join.
        FRecords.reserve(rows);
        FThread = std::thread([this] { read(); });
    }
    ~TPartReader()
    {
        // Covers a reader whose rows were not taken, for example when an exception leaves
        // readRecords early: destroying a std::thread that is still joinable ends the program.
        if (FThread.joinable())
            FThread.join();
    }
    TPartReader(const TPartReader&) = delete;
    TPartReader& operator=(const TPartReader&) = delete;

    // The rows, or nothing when the read failed.
    std::optional<std::vector<TDataFilesRecord>> take()
    {
        // Waits for the thread, which also makes its results visible here. It may be called once
        // only: a second join would throw, and the rows have been moved out.
        FThread.join();
        if (!FRead)
            return std::nullopt;
        return std::move(FRecords);
    }

private:
    void read()
    {
        sqlite3* handle = nullptr;
        // The connection serves this thread alone.
        if (sqlite3_open_v2(FFile.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(handle, kReaderBusyTimeoutMs);
            // Anything but SQLITE_DONE leaves the read marked as failed, even when part of the
            // rows arrived.
            FRead = readRows(handle, FFrom, FTo, FRecords) == SQLITE_DONE;
        }
        // Closed after a failed open too, because SQLite usually hands out a handle even then.
        // Closing a null handle does nothing.
        sqlite3_close(handle);
    }

    const std::string FFile;
    const sqlite3_int64 FFrom;
    const sqlite3_int64 FTo;
    std::vector<TDataFilesRecord> FRecords;
    bool FRead = false;
    std::thread FThread;
};

} // namespace

std::int64_t TDataFilesRecord::time(TDataFilesColumn column) const
{
    switch (column) {
    case dfcChannelStartTime: return channel_start_time;
    case dfcChannelEndTime: return channel_end_time;
    case dfcRecordStartTime: return record_start_time;
    case dfcRecordEndTime: return record_end_time;
    // A column that holds no time answers like a time that is absent, so callers need one test for
    // both.
    default: return kNoCacheTime;
    }
}

QString DataFilesColumnField(int column)
{
    return column >= 0 && column < dfcColumnCount ? QString::fromLatin1(kFields[column]) : QString();
}

QString DataFilesColumnCaption(int column)
{
    return column >= 0 && column < dfcColumnCount ? LoadLangText(kCaptions[column]) : QString();
}

QString DataFilesTimeText(std::int64_t ns2000)
{
    if (ns2000 == kNoCacheTime)
        return {};
    // The conversions may throw for a time they cannot represent. Such a cell is left empty, so
    // that no exception reaches the view asking for the text.
    try {
        return FormatDateTimeByIndex(0, UtcToLocal(Ns2000ToDateTime(ns2000)));
    } catch (...) {
        return {};
    }
}

// ---------------------------------------------------------------------------------------------

bool TDataFilesTableModel::load(const QSqlDatabase& db, QString* error)
{
    // The rows go into a vector of their own, and the model changes only once the read succeeded.
    // On failure the old rows, their version and the views' state stay, and no reset is signalled.
    std::vector<TDataFilesRecord> records;
    // Taken before the rows: a write while they are read makes them out of date.
    const std::optional<std::int64_t> version = dataVersion(db);
    const QString failure = readRecords(db, records);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return false;
    }
    // The old records must still be in place when this signal goes out, as the layers above react
    // to it. The new ones are in place before endResetModel, where the group model reads them to
    // form its groups.
    beginResetModel();
    FRecords = std::move(records);
    FTimeTexts.clear();
    FVersion = version;
    endResetModel();
    return true;
}

std::optional<std::int64_t> TDataFilesTableModel::dataVersion(const QSqlDatabase& db)
{
    sqlite3* handle = sqliteHandle(db);
    return handle ? dataVersionOf(handle) : std::nullopt;
}

bool TDataFilesTableModel::isCurrent(const QSqlDatabase& db) const
{
    // Needs the connection the rows were loaded over. Without a version, after clear() or when it
    // could not be read, the answer is false and the caller will load again. Writes made through
    // this same connection do not change the number.
    return FVersion && dataVersion(db) == FVersion;
}

// Fills records and returns an empty text, or returns the error message. Large tables are first
// tried with several readers; if that attempt fails or cannot be trusted to fit together, one
// plain select over all ids decides the result.
QString TDataFilesTableModel::readRecords(const QSqlDatabase& db, std::vector<TDataFilesRecord>& records)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle)
        return QStringLiteral("the cache connection is no SQLite connection");
    constexpr sqlite3_int64 all[] = {std::numeric_limits<sqlite3_int64>::min(), std::numeric_limits<sqlite3_int64>::max()};
    // Sized from the count, so that 100,000 rows are stored without growing the array as they come.
    const sqlite3_int64 rows = integerOf(handle, "select count(*) from quv_data_files").value_or(0);
    // Asked one by one because SQLite can answer a lone min or max from one end of an index, while
    // both in one query make it scan. A failed query counts as 0 and leads to the single read,
    // which then reports the error.
    const sqlite3_int64 first = integerOf(handle, "select min(id) from quv_data_files").value_or(0);
    const sqlite3_int64 last = integerOf(handle, "select max(id) from quv_data_files").value_or(0);
    const char* file = sqlite3_db_filename(handle, "main");
    records.reserve(static_cast<std::size_t>(std::max<sqlite3_int64>(0, rows)));
    // An in-memory or temporary database has no file name that a second connection could open, so
    // it is read by one reader. The id span must be at least kReaders, or a part would be zero ids
    // wide.
    if (rows >= kRowsForReaders && file && *file && last - first >= kReaders) {
        // Many rows: several readers, each over a part of the ids, the first part read here. The
        // parts fit together only when no other connection wrote meanwhile: the version then
        // stays as it was.
        const std::optional<sqlite3_int64> version = dataVersionOf(handle);
        // With ids 1 to 100,000 a part is 99,999 / 3 = 33,333. This thread reads up to 33,334, the
        // second reader 33,335 to 66,667 and the third 66,668 to 100,000, so the last part takes
        // up what the division leaves over.
        const sqlite3_int64 part = (last - first) / kReaders;
        std::vector<std::unique_ptr<TPartReader>> others;
        for (int k = 1; k < kReaders; ++k) {
            const sqlite3_int64 from = first + k * part + 1;
            const sqlite3_int64 to = k + 1 < kReaders ? first + (k + 1) * part : last;
            // Ids may have wide gaps, so the width of a part can far exceed the number of rows;
            // the row count caps the room asked for.
            const auto size = static_cast<std::size_t>(std::min(to - from + 1, rows));
            others.push_back(std::make_unique<TPartReader>(file, from, to, size));
        }
        // The lower bound is the smallest possible id instead of the first one found. The other
        // readers are already running while this part is read.
        bool read = readRows(handle, all[0], first + part, records) == SQLITE_DONE;
        // Joined in the order of their ids, so the rows stay sorted as one select would give them.
        // Each reader is taken even after a failure, but its rows are added only while all parts
        // so far succeeded.
        for (const auto& other : others) {
            std::optional<std::vector<TDataFilesRecord>> rest = other->take();
            read = read && rest;
            if (read)
                records.insert(records.end(), std::make_move_iterator(rest->begin()), std::make_move_iterator(rest->end()));
        }
        // Each connection sees the table as it was when its own select began. An unchanged version
        // shows that no other connection committed in between, so the parts belong to one state of
        // the table.
        if (read && version && dataVersionOf(handle) == version)
            return {};
        // Rows of a failed attempt must go, since readRows appends and they would appear twice.
        records.clear();
    }
    return readRows(handle, all[0], all[1], records) == SQLITE_DONE ? QString() : sqliteError(handle);
}

void TDataFilesTableModel::clear()
{
    beginResetModel();
    FRecords.clear();
    // Without a version isCurrent answers false, so an emptied model does not pass for a loaded
    // one.
    FVersion.reset();
    FTimeTexts.clear();
    endResetModel();
}

const QString& TDataFilesTableModel::timeText(std::int64_t ns2000) const
{
    // Formats each distinct time once and keeps the text until the next load or clear. Many rows
    // share their times, and views, grouping and filters ask for them again and again.
    auto it = FTimeTexts.find(ns2000);
    if (it == FTimeTexts.end())
        it = FTimeTexts.insert(ns2000, DataFilesTimeText(ns2000));
    return it.value();
}

void TDataFilesTableModel::setMissingFiles(const QStringList& paths)
{
    // Replaces the whole set. The set outlives a reload, as load does not touch it. Only the
    // colour roles are announced, and an empty model has no index to announce.
    FMissing = QSet<QString>(paths.begin(), paths.end());
    if (!FRecords.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, dfcColumnCount - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void TDataFilesTableModel::setShowFullPath(bool on)
{
    if (FShowFullPath == on)
        return;
    // Only the shown text changes. Groups by path are keyed by the full path and stay as they are;
    // their captions pick up the new form when they are repainted.
    FShowFullPath = on;
    if (!FRecords.empty())
        Q_EMIT dataChanged(index(0, dfcDataFilePath), index(rowCount() - 1, dfcDataFilePath));
}

QString TDataFilesTableModel::displayText(const TDataFilesRecord& r, int column) const
{
    // The one place where a cell's text is made: cells, tool tips, group captions, search and most
    // conditions go through it, so a change here also changes what the filters find.
    switch (column) {
    case dfcRecordedValues: return QString::number(r.recorded_values);
    case dfcDataFilePath: return FShowFullPath ? r.data_file_path : ExtractFileName(r.data_file_path);
    case dfcId: return QString::number(r.id);
    default: break;
    }
    if (isStoredText(column))
        return storedText(r, column);
    if (isTimeColumn(column))
        return timeText(r.time(static_cast<TDataFilesColumn>(column)));
    return {};
}

QVariant TDataFilesTableModel::recordData(const TDataFilesRecord& r, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return displayText(r, column);
    case Qt::ToolTipRole:
        // The path column's tool tip gives the full path even while the cell shows the file name
        // alone.
        return column == dfcDataFilePath ? QVariant(r.data_file_path) : QVariant(displayText(r, column));
    case Qt::TextAlignmentRole:
        return column == dfcRecordedValues ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::BackgroundRole:
        return isMissing(r.data_file_path) ? QVariant(QBrush(QColor(Qt::red))) : QVariant();
    case Qt::ForegroundRole:
        return isMissing(r.data_file_path) ? QVariant(QBrush(QColor(Qt::black))) : QVariant();
    default:
        return {};
    }
}

int TDataFilesTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent has no children, as Qt expects of a model without a tree.
    return parent.isValid() ? 0 : static_cast<int>(FRecords.size());
}

int TDataFilesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : dfcColumnCount;
}

QVariant TDataFilesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    return recordData(record(index.row()), index.column(), role);
}

QVariant TDataFilesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return DataFilesColumnCaption(section);
}

Qt::ItemFlags TDataFilesTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

// ---------------------------------------------------------------------------------------------

TDataFilesGroupModel::TDataFilesGroupModel(TDataFilesTableModel* source, QObject* parent)
    : QAbstractItemModel(parent), FSource(source)
{
    // The reset begins while the old records are still in place: the views save their selection
    // by record then, and take it back once the new records are grouped.
    QObject::connect(FSource, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    // The groups are rebuilt before endResetModel, so a listener to this model's reset, such as
    // the filter proxy, finds them complete. Until then they hold row numbers of the old records.
    QObject::connect(FSource, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    QObject::connect(FSource, &QAbstractItemModel::dataChanged, this,
                     [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) { repaintAll(roles); });
}

void TDataFilesGroupModel::repaintAll(const QList<int>& roles)
{
    // The changed range of the table is not translated, because its rows may be scattered over
    // many groups. Each level is announced in full instead, since one dataChanged signal can cover
    // the rows of a single parent only.
    const int top = rowCount();
    if (top == 0)
        return;
    Q_EMIT dataChanged(index(0, 0), index(top - 1, dfcColumnCount - 1), roles);
    for (int g = 0; g < static_cast<int>(FGroups.size()); ++g) {
        const QModelIndex parent = index(g, 0);
        // A group is created together with its first row, so n is at least 1 and n - 1 is a valid
        // row.
        const int n = rowCount(parent);
        Q_EMIT dataChanged(index(0, 0, parent), index(n - 1, dfcColumnCount - 1, parent), roles);
    }
}

void TDataFilesGroupModel::setGroupColumn(int column)
{
    // Any number outside the columns means no grouping and is stored as -1, the value the other
    // methods test for.
    column = column >= 0 && column < dfcColumnCount ? column : -1;
    if (column == FGroupColumn)
        return;
    beginResetModel();
    FGroupColumn = column;
    rebuild();
    endResetModel();
}

// Must run inside a reset, since it replaces the row numbers that existing indexes lead to.
// Without grouping FGroups stays empty and rows are passed through by number.
void TDataFilesGroupModel::rebuild()
{
    FGroups.clear();
    if (FGroupColumn < 0)
        return;
    // Groups in ascending order of the stored value (times compare as times, counts as numbers).
    const auto& records = FSource->records();
    const int column = FGroupColumn;
    const int rows = static_cast<int>(records.size());
    // The cache's own texts group as they are stored (paths in full); the others as shown.
    if (isStoredText(column)) {
        groupByText([&](int row) -> const QString& { return storedText(records[static_cast<size_t>(row)], column); },
                    rows);
        return;
    }
    // The shown texts are made once beforehand; the comparison below would otherwise format them
    // many times over.
    std::vector<QString> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keys[i] = FSource->displayText(records[i], column);
    if (column != dfcRecordedValues && !isTimeColumn(column)) {
        groupByText([&](int row) -> const QString& { return keys[static_cast<size_t>(row)]; }, rows);
        return;
    }
    std::vector<int> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Values decide first. Rows with equal values have equal texts, so the row number settles
    // those and they keep the order of the records.
    const auto less = [&](int a, int b) {
        const TDataFilesRecord& ra = records[static_cast<size_t>(a)];
        const TDataFilesRecord& rb = records[static_cast<size_t>(b)];
        if (column == dfcRecordedValues && ra.recorded_values != rb.recorded_values)
            return ra.recorded_values < rb.recorded_values;
        if (isTimeColumn(column)) {
            const auto ta = ra.time(static_cast<TDataFilesColumn>(column));
            const auto tb = rb.time(static_cast<TDataFilesColumn>(column));
            if (ta != tb)
                return ta < tb;
        }
        const int c = QString::compare(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]);
        return c != 0 ? c < 0 : a < b;
    };
    std::stable_sort(order.begin(), order.end(), less);
    for (const int row : order) {
        const QString& k = keys[static_cast<size_t>(row)];
        // A new group starts where the shown text changes. Neighbouring times that differ by less
        // than the format shows therefore fall into one group.
        if (FGroups.empty() || FGroups.back().key != k)
            FGroups.push_back({k, {}});
        FGroups.back().rows.push_back(row);
    }
}

// With keys A, A, B and a second A in a storage of its own, the rows 0 to 3 first give A{0,1},
// B{2}, A{3}. Sorting brings the two A groups together, and joining leaves A{0,1,3}, B{2}. FGroups
// must be empty on entry.
void TDataFilesGroupModel::groupByText(const std::function<const QString&(int row)>& keyOf, int rows)
{
    // Texts order alone: each distinct text is sorted once, however many rows share it. Rows are
    // matched by the storage of their text, which the rows of one text share as they are read
    // (the channels of a file stand one after another and are matched without a look-up); texts
    // alike in storages of their own are joined after the sorting.
    std::unordered_map<const QChar*, int> groupOf;
    int previous = -1;
    for (int row = 0; row < rows; ++row) {
        const QString& k = keyOf(row);
        const auto same = [&](int g) {
            const QString& other = FGroups[static_cast<size_t>(g)].key;
            // Address and length together stand for the text, so no characters are compared. The
            // group's key shares the storage and keeps it alive, so the address cannot pass to
            // another text during the loop.
            return other.constData() == k.constData() && other.size() == k.size();
        };
        if (previous < 0 || !same(previous)) {
            const auto found = groupOf.find(k.constData());
            if (found != groupOf.end() && same(found->second)) {
                previous = found->second;
            } else {
                previous = static_cast<int>(FGroups.size());
                groupOf[k.constData()] = previous;
                FGroups.push_back({k, {}});
            }
        }
        FGroups[static_cast<size_t>(previous)].rows.push_back(row);
    }
    std::sort(FGroups.begin(), FGroups.end(),
              [](const Group& a, const Group& b) { return QString::compare(a.key, b.key) < 0; });
    std::vector<Group> joined;
    joined.reserve(FGroups.size());
    for (Group& g : FGroups) {
        if (joined.empty() || joined.back().key != g.key) {
            joined.push_back(std::move(g));
            continue;
        }
        // Both lists ascend, and the sort may have put either group first. Merging keeps the
        // joined rows in record order, which appending would not.
        std::vector<int> both;
        both.reserve(joined.back().rows.size() + g.rows.size());
        std::merge(joined.back().rows.begin(), joined.back().rows.end(), g.rows.begin(), g.rows.end(),
                   std::back_inserter(both));
        joined.back().rows = std::move(both);
    }
    FGroups = std::move(joined);
}

// Translates an index into a row of the table model, and gives -1 for a group heading or an
// invalid index. Callers test for -1 before they fetch a record.
int TDataFilesGroupModel::sourceRow(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    if (FGroupColumn < 0)
        return index.row();
    // The internal id tells the level: 0 for a top row, g + 1 for a row inside group g. Row 3 with
    // id 3 is therefore FGroups[2].rows[3].
    const quintptr group = index.internalId();
    if (group == 0)
        return -1;
    return FGroups[group - 1].rows[static_cast<size_t>(index.row())];
}

bool TDataFilesGroupModel::isGroup(const QModelIndex& index) const
{
    // The id alone is not enough, because rows of an ungrouped model carry 0 as well.
    return index.isValid() && FGroupColumn >= 0 && index.internalId() == 0;
}

QModelIndex TDataFilesGroupModel::index(int row, int column, const QModelIndex& parent) const
{
    // rowCount answers 0 for a parent that is a record or lies in a column other than the first,
    // so such a parent gets no children here.
    if (row < 0 || column < 0 || column >= dfcColumnCount || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex TDataFilesGroupModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || FGroupColumn < 0 || child.internalId() == 0)
        return {};
    // The parent is given in column 0, the only column whose indexes have children.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int TDataFilesGroupModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return FGroupColumn < 0 ? FSource->rowCount() : static_cast<int>(FGroups.size());
    if (isGroup(parent) && parent.column() == 0)
        return static_cast<int>(FGroups[static_cast<size_t>(parent.row())].rows.size());
    return 0;
}

int TDataFilesGroupModel::columnCount(const QModelIndex&) const
{
    return dfcColumnCount;
}

QVariant TDataFilesGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (!isGroup(index)) {
        const int row = sourceRow(index);
        return row < 0 ? QVariant() : FSource->recordData(FSource->record(row), index.column(), role);
    }
    if (index.column() != 0 || role != Qt::DisplayRole)
        return {};
    return groupCaption(index, static_cast<qsizetype>(FGroups[static_cast<size_t>(index.row())].rows.size()));
}

// The count comes from the caller, because the filter proxy shows fewer rows than the group holds.
// The value is taken from the group's first record, which exists because no group is empty.
QString TDataFilesGroupModel::groupCaption(const QModelIndex& group, qsizetype rows) const
{
    const Group& g = FGroups[static_cast<size_t>(group.row())];
    const TDataFilesRecord& first = FSource->record(g.rows.front());
    return QStringLiteral("%1: %2 (%3)")
        .arg(DataFilesColumnCaption(FGroupColumn), FSource->displayText(first, FGroupColumn))
        .arg(rows);
}

QVariant TDataFilesGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return FSource->headerData(section, orientation, role);
}

Qt::ItemFlags TDataFilesGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!isGroup(index))
        f |= Qt::ItemNeverHasChildren;
    return f;
}

// ---------------------------------------------------------------------------------------------

TDataFilesFilterProxy::TDataFilesFilterProxy(QObject* parent) : QAbstractItemModel(parent) {}

// Null is accepted and leaves the proxy empty. The connections to the former model are cut first,
// or its resets would keep driving this one.
void TDataFilesFilterProxy::setGroupModel(TDataFilesGroupModel* model)
{
    beginResetModel();
    if (FGroups)
        QObject::disconnect(FGroups, nullptr, this, nullptr);
    FGroups = model;
    if (FGroups) {
        QObject::connect(FGroups, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        // The group model has rebuilt its groups by the time it sends this signal, so the filter
        // runs over the new ones. The reset of this proxy thus encloses the work of both layers.
        QObject::connect(FGroups, &QAbstractItemModel::modelReset, this, [this] {
            filterRows();
            endResetModel();
        });
        QObject::connect(FGroups, &QAbstractItemModel::dataChanged, this,
                         [this](const QModelIndex& topLeft, const QModelIndex&, const QList<int>& roles) {
                             forwardDataChanged(topLeft, roles);
                         });
    }
    filterRows();
    endResetModel();
}

void TDataFilesFilterProxy::setOnlyCurrent(bool on, const QSet<QString>& currentFiles)
{
    FOnlyCurrent = on;
    FCurrentFiles = currentFiles;
    refilter();
}

void TDataFilesFilterProxy::setTimeFilter(const TDataFilesTimeFilter& filter)
{
    FTime = filter;
    refilter();
}

void TDataFilesFilterProxy::setConditions(const TFilterConditions& conditions)
{
    FConditions = conditions;
    refilter();
}

void TDataFilesFilterProxy::setSearchText(const QString& text)
{
    if (FSearch == text)
        return;
    FSearch = text;
    refilter();
}

void TDataFilesFilterProxy::setSearchColumns(const std::vector<int>& columns)
{
    FSearchColumns = columns;
    // Without a search text the columns have no effect, so the reset, which costs the views their
    // state, is spared.
    if (!FSearch.isEmpty())
        refilter();
}

void TDataFilesFilterProxy::refilter()
{
    // One reset: a grid of 50,000 groups takes seconds to follow a filter row by row.
    beginResetModel();
    filterRows();
    endResetModel();
}

bool TDataFilesFilterProxy::passesRow(int groupModelRow, const QModelIndex& parent) const
{
    const int row = FGroups->sourceRow(FGroups->index(groupModelRow, 0, parent));
    // A heading has no record and gives -1, which does not pass; the headings shown follow from
    // their rows in filterRows.
    return row >= 0 && passes(FGroups->source()->record(row));
}

bool TDataFilesFilterProxy::filtersNothing() const
{
    return !FOnlyCurrent && !FTime.active && FConditions.isEmpty() && FSearch.isEmpty();
}

// Must run inside a reset. Ungrouped rows go to FRows, groups with at least one passing row to
// FShown, and FShownPlace leads from a group's number to its place in FShown. If the second of
// three groups has no passing row, FShown holds groups 0 and 2, and FShownPlace is 0, -1, 1.
void TDataFilesFilterProxy::filterRows()
{
    FRows.clear();
    FShown.clear();
    FShownPlace.clear();
    if (!FGroups)
        return;
    // With no filter set the rows are taken over unseen, which saves fetching and testing each
    // record.
    const bool all = filtersNothing();
    const auto shownOf = [&](int n, const QModelIndex& parent) {
        std::vector<int> rows;
        rows.reserve(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            if (all || passesRow(r, parent))
                rows.push_back(r);
        return rows;
    };
    const int top = FGroups->rowCount();
    if (FGroups->groupColumn() < 0) {
        FRows = shownOf(top, {});
        return;
    }
    FShownPlace.assign(static_cast<size_t>(top), -1);
    for (int g = 0; g < top; ++g) {
        const QModelIndex group = FGroups->index(g, 0);
        ShownGroup shown{g, shownOf(FGroups->rowCount(group), group)};
        if (shown.rows.empty())
            continue;
        FShownPlace[static_cast<size_t>(g)] = static_cast<int>(FShown.size());
        FShown.push_back(std::move(shown));
    }
}

void TDataFilesFilterProxy::forwardDataChanged(const QModelIndex& topLeft, const QList<int>& roles)
{
    // The grouping model tells of whole levels: the top rows, or the rows of one group.
    const QModelIndex group = topLeft.parent();
    QModelIndex parent;
    if (group.isValid()) {
        const size_t g = static_cast<size_t>(group.row());
        // A hidden group has no index here, so there is nothing to repaint. The size test covers a
        // group number for which no place is recorded.
        if (g >= FShownPlace.size() || FShownPlace[g] < 0)
            return;
        parent = index(FShownPlace[g], 0);
    }
    const int n = rowCount(parent);
    if (n > 0)
        Q_EMIT dataChanged(index(0, 0, parent), index(n - 1, dfcColumnCount - 1, parent), roles);
}

QModelIndex TDataFilesFilterProxy::mapToSource(const QModelIndex& index) const
{
    // An index of another model is refused, because its row and id would be looked up in the wrong
    // lists.
    if (!index.isValid() || !FGroups || index.model() != this)
        return {};
    const int column = index.column();
    if (FGroups->groupColumn() < 0)
        return FGroups->index(FRows[static_cast<size_t>(index.row())], column);
    const quintptr id = index.internalId();
    // Ids count places in FShown, not group numbers. With groups 0 and 2 shown, a row under the
    // second heading has id 2 and finds FShown[1], whose group is 2.
    if (id == 0)
        return FGroups->index(FShown[static_cast<size_t>(index.row())].group, column);
    const ShownGroup& shown = FShown[id - 1];
    return FGroups->index(shown.rows[static_cast<size_t>(index.row())], column, FGroups->index(shown.group, 0));
}

QModelIndex TDataFilesFilterProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= dfcColumnCount || row >= rowCount(parent))
        return {};
    // Built like the group model's ids, 0 for the top and the parent's row + 1 below it, but
    // counted over the shown groups.
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
}

QModelIndex TDataFilesFilterProxy::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(static_cast<int>(child.internalId() - 1), 0, quintptr(0));
}

int TDataFilesFilterProxy::rowCount(const QModelIndex& parent) const
{
    if (!FGroups)
        return 0;
    const bool grouped = FGroups->groupColumn() >= 0;
    if (!parent.isValid())
        return static_cast<int>(grouped ? FShown.size() : FRows.size());
    // A heading in the first column is the only kind of index with children; record rows carry a
    // non-zero id.
    if (grouped && parent.internalId() == 0 && parent.column() == 0)
        return static_cast<int>(FShown[static_cast<size_t>(parent.row())].rows.size());
    return 0;
}

int TDataFilesFilterProxy::columnCount(const QModelIndex&) const
{
    return dfcColumnCount;
}

QVariant TDataFilesFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    return FGroups ? FGroups->headerData(section, orientation, role) : QVariant();
}

Qt::ItemFlags TDataFilesFilterProxy::flags(const QModelIndex& index) const
{
    return FGroups ? FGroups->flags(mapToSource(index)) : Qt::NoItemFlags;
}

bool TDataFilesFilterProxy::passesRecordFilter(const TDataFilesRecord& r) const
{
    if (FOnlyCurrent && !FCurrentFiles.contains(r.data_file_path))
        return false;
    if (FTime.active) {
        // Choices 0, 1 and 2 stand for these columns in this order. The clamp turns a number
        // outside them into the nearest one, so 5 would use the channel end.
        static constexpr TDataFilesColumn columns[] = {dfcRecordStartTime, dfcChannelStartTime, dfcChannelEndTime};
        const std::int64_t t = r.time(columns[std::clamp(FTime.column, 0, 2)]);
        // Both ends belong to the range. A record without a time fails an active time filter,
        // whatever its limits.
        if (t == kNoCacheTime || t < FTime.begin || t > FTime.end)
            return false;
    }
    return true;
}

namespace {

// A time typed as the grid shows times (or a date alone, meaning its midnight), as a local time.
std::optional<TDateTime> typedLocalTime(const QString& text)
{
    const TFormatSettings& fs = FormatSettings();
    // The patterns are tried in turn and the first that fits the whole text wins. The first one is
    // the pattern DataFilesTimeText uses, so a time copied from the grid is understood.
    for (const QString& pattern : {DateTimeFormatByIndex(0), DateTimeFormatByIndex(6), DateTimeFormatByIndex(4)}) {
        const QDateTime typed = fs.Locale.toDateTime(text.trimmed(), QtDateTimePattern(pattern));
        if (typed.isValid())
            return QDateTimeToDateTime(typed);
    }
    return std::nullopt;
}

// "<" and ">" on a time column compare instants: before every pass of the typed time, after
// every pass of it. A text that is no time matches no row.
bool timeMatches(std::int64_t t, const TFilterCondition& c)
{
    const std::optional<TDateTime> local = typedLocalTime(c.value);
    if (!local || t == kNoCacheTime)
        return false;
    const bool less = c.op == foLess;
    // When clocks go back, a local time can occur twice. If 02:30 means both 00:30 and 01:30 UTC,
    // "<" compares with 00:30 and ">" with 01:30, so a record at 01:00 UTC matches neither.
    const TDateTime utc = LocalToUtc(*local, less ? TLocalPass::lpFirst : TLocalPass::lpSecond);
    // A typed time outside the range of the nanosecond count is answered here and not converted.
    // Beyond the end "<" matches and ">" does not; before the start it is the reverse.
    if (utc > Ns2000LastDateTime())
        return less;  // every recorded time lies before it
    if (utc < Ns2000FirstDateTime())
        return !less;
    const std::int64_t bound = DateTimeToNs2000(utc);
    return less ? t < bound : t > bound;
}

} // namespace

bool TDataFilesFilterProxy::matches(const TDataFilesRecord& r, const TFilterCondition& c) const
{
    const TDataFilesTableModel* source = FGroups->source();
    // Counts compare as numbers, so 9 is less than 10, where texts would order them the other way.
    // If the typed value is no whole number, the comparison falls through to the shown text below.
    if (c.column == dfcRecordedValues && (c.op == foLess || c.op == foGreater || c.op == foEquals || c.op == foNotEquals)) {
        bool ok = false;
        const qlonglong v = c.value.trimmed().toLongLong(&ok);
        if (ok) {
            switch (c.op) {
            case foEquals: return r.recorded_values == v;
            case foNotEquals: return r.recorded_values != v;
            case foLess: return r.recorded_values < v;
            default: return r.recorded_values > v;
            }
        }
    }
    // Only less and greater compare instants. The other operators work on the time's shown text,
    // so "equals" matches to the precision of the format.
    if (isTimeColumn(c.column) && (c.op == foLess || c.op == foGreater))
        return timeMatches(r.time(static_cast<TDataFilesColumn>(c.column)), c);
    // Paths compare in full; every other column as the grid shows it.
    const QString text = c.column == dfcDataFilePath ? r.data_file_path : source->displayText(r, c.column);
    switch (c.op) {
    case foEquals: return text == c.value;
    case foNotEquals: return text != c.value;
    case foContains: return text.contains(c.value, Qt::CaseInsensitive);
    case foBeginsWith: return text.startsWith(c.value, Qt::CaseInsensitive);
    case foLess: return QString::compare(text, c.value) < 0;
    case foGreater: return QString::compare(text, c.value) > 0;
    }
    return false;
}

bool TDataFilesFilterProxy::passes(const TDataFilesRecord& r) const
{
    if (!passesRecordFilter(r))
        return false;
    // An empty list is skipped, as "any of them" over no conditions would reject each record.
    if (!FConditions.isEmpty()) {
        bool any = false;
        bool all = true;
        for (const TFilterCondition& c : FConditions.items) {
            const bool m = matches(r, c);
            any = any || m;
            all = all && m;
        }
        if (FConditions.matchAll ? !all : !any)
            return false;
    }
    if (FSearch.isEmpty())
        return true;
    const TDataFilesTableModel* source = FGroups->source();
    // One matching column is enough. Columns are searched as shown, so a path is found by its
    // folder only while full paths are displayed.
    for (const int column : FSearchColumns)
        if (source->displayText(r, column).contains(FSearch, Qt::CaseInsensitive))
            return true;
    return false;
}

QVariant TDataFilesFilterProxy::data(const QModelIndex& index, int role) const
{
    const QModelIndex source = mapToSource(index);
    if (!source.isValid())
        return {};
    // Only a heading's caption is made here; colours, tool tips and record cells come from the
    // group model unchanged.
    if (role != Qt::DisplayRole || index.column() != 0 || !FGroups->isGroup(source))
        return FGroups->data(source, role);
    // Uses the number of rows that passed the filters, whereas the group model's own caption
    // counts the whole group.
    return FGroups->groupCaption(source, rowCount(index));
}

} // namespace quv
