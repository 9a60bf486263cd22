#include "app/datafiles/uDataFilesCache.h"

#include "core/ucFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <limits>

namespace quv {

namespace {

QString lines(std::initializer_list<const char*> parts)
{
    QStringList out;
    for (const char* p : parts)
        out << QString::fromLatin1(p);
    return out.join(QLatin1Char('\n'));
}

constexpr std::int64_t kNsPerMs = 1'000'000;
// The milliseconds either side of 2000 that a nanosecond count of the time base holds.
constexpr std::int64_t kMaxCacheMs = std::numeric_limits<std::int64_t>::max() / kNsPerMs;
constexpr std::int64_t kMsPerDay = 86'400'000;
// Days from 1970-01-01 to 2000-01-01.
constexpr std::int64_t kDays2000 = 10957;

// Rounds towards minus infinity, where C++ division cuts towards zero. floorDiv(-1, 1000000) has
// quotient 0 and remainder -1, so it gives -1; times before 2000 would otherwise land one
// millisecond too late.
std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the year before and the
    // leap day falls at its end.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // From March on, five months together have 153 days, which makes the day of the year a plain
    // division. 1 January has shifted month 10, and (153 * 10 + 2) / 5 gives day 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days. For 2000-01-01, era 4 and day 146037 of the era give 584388
    // + 146037 - 719468 = 10957, the value of kDays2000.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out of the day count before dividing by 365, so that the last day of a
    // leap year is not counted into the next one.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month back: day 306 gives mp 10, so month 1, and the next line adds
    // the year that January and February had lent.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Fills the field from its right end and pads it with zeros on the left. The value must not be
// negative, and digits beyond the width are dropped.
void putDigits(QChar*& out, std::int64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + static_cast<char16_t>(value % 10));
        value /= 10;
    }
    out += width;
}

// Moves the position on only when all the digits were read. It does not look for the end of the
// text, so the caller must have checked the length.
bool takeDigits(const QChar*& in, int width, int& value)
{
    value = 0;
    for (int i = 0; i < width; ++i) {
        const char16_t c = in[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    in += width;
    return true;
}

// Leaves the position alone on a mismatch, so a second character can be tried at the same place,
// as is done for the blank or T between date and time.
bool takeChar(const QChar*& in, char16_t c)
{
    if (in->unicode() != c)
        return false;
    ++in;
    return true;
}

} // namespace

const QString kSqlCreateDataFilesTable = lines({
    "CREATE TABLE quv_data_files (",
    "id integer primary key autoincrement,",
    "serial_number varchar(120) not null,",
    "logger_name varchar(260) not null,",
    "model varchar(32) not null,",
    "channel varchar(120) not null,",
    "channel_unit varchar(120) not null,",
    "record_start_time datetime not null,",
    "record_end_time datetime not null,",
    "data_file_path varchar(260) not null,",
    "recorded_values bigint not null,",
    "channel_start_time datetime not null,",
    "channel_end_time datetime not null,",
    "unique (data_file_path, channel)",
    ");",
});

// The conflict target needs the table's unique (data_file_path, channel). Reading a file again
// therefore updates its channel rows in place and keeps their id, instead of adding a second set.
const QString kSqlUpsertDataFile = lines({
    "insert into quv_data_files(logger_name, channel, channel_unit, data_file_path, model, serial_number, "
    "record_start_time, record_end_time, recorded_values, channel_start_time, channel_end_time)",
    "values (:logger_name, :channel, :channel_unit, :data_file_path, :model, :serial_number, :record_start_time, "
    ":record_end_time, :recorded_values, :channel_start_time, :channel_end_time)",
    "on conflict(data_file_path, channel) do update set",
    "  logger_name = excluded.logger_name,",
    "  channel_unit = excluded.channel_unit,",
    "  model = excluded.model,",
    "  serial_number = excluded.serial_number,",
    "  record_start_time = excluded.record_start_time,",
    "  record_end_time = excluded.record_end_time,",
    "  recorded_values = excluded.recorded_values,",
    "  channel_start_time = excluded.channel_start_time,",
    "  channel_end_time = excluded.channel_end_time",
});

// Removes the rows of all channels of one file. The stamp has no foreign key to them and needs its
// own delete statement.
const QString kSqlDeleteDataFile = lines({"delete from quv_data_files", "  where data_file_path = :data_file_path"});

const QString kSqlCreateDataFileStampsTable = lines({
    "CREATE TABLE quv_data_file_stamps (",
    "data_file_path varchar(260) not null primary key,",
    "file_size bigint not null,",
    "file_modified bigint not null",
    ");",
});

const QString kSqlUpsertDataFileStamp = lines({
    "insert into quv_data_file_stamps(data_file_path, file_size, file_modified)",
    "values (:data_file_path, :file_size, :file_modified)",
    "on conflict(data_file_path) do update set",
    "  file_size = excluded.file_size,",
    "  file_modified = excluded.file_modified",
});

const QString kSqlDeleteDataFileStamp =
    lines({"delete from quv_data_file_stamps", "  where data_file_path = :data_file_path"});

// A file with five channels has five rows, which distinct folds into one. The left join keeps
// files without a stamp in the result.
const QString kSqlSelectKnownPaths = lines({
    "select distinct f.data_file_path, s.file_size, s.file_modified from quv_data_files f",
    "  left join quv_data_file_stamps s on s.data_file_path = f.data_file_path",
    "  order by f.data_file_path",
});

// checkTable() compares this list with the table name by name and in order, so a change here must
// go with the create statement.
const QStringList& DataFilesTableColumns()
{
    static const QStringList columns = {
        QStringLiteral("id"),
        QStringLiteral("serial_number"),
        QStringLiteral("logger_name"),
        QStringLiteral("model"),
        QStringLiteral("channel"),
        QStringLiteral("channel_unit"),
        QStringLiteral("record_start_time"),
        QStringLiteral("record_end_time"),
        QStringLiteral("data_file_path"),
        QStringLiteral("recorded_values"),
        QStringLiteral("channel_start_time"),
        QStringLiteral("channel_end_time"),
    };
    return columns;
}

// An empty result means there is no folder, and open() then refuses it. The folder is joined
// without a separator, so it has to end with one.
QString DataFilesCachePath()
{
    const QString folder = GetAppDataFolder();
    if (folder.isEmpty())
        return {};
    return folder + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".sqlite");
}

// For ns2000 = -1, trDown gives 1999-12-31 23:59:59.999 and trUp gives 2000-01-01 00:00:00.000. A
// time already on a whole millisecond is the same either way.
QString CacheTimeText(std::int64_t ns2000, TCacheTimeRounding rounding)
{
    std::int64_t ms = floorDiv(ns2000, kNsPerMs);
    if (rounding == TCacheTimeRounding::trUp && ms * kNsPerMs != ns2000)
        ++ms;
    // Within the last millisecond of the time base a rounded time would lie beyond it, where no
    // reader takes it back: such a stamp is written at the nearest millisecond inside.
    ms = std::clamp(ms, -kMaxCacheMs, kMaxCacheMs);
    ms += kDays2000 * kMsPerDay;
    // Days are floored too, so the rest of the day is 0 to 86399999 even before 1970, as
    // putDigits() needs.
    const std::int64_t days = floorDiv(ms, kMsPerDay);
    std::int64_t rest = ms - days * kMsPerDay;
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    if (y < 0 || y > 9999)
        return {};
    // The buffer starts uninitialized; the fields and separators below fill exactly its 23 places,
    // so a change of format must change this length.
    QString text(23, Qt::Uninitialized);
    QChar* out = text.data();
    putDigits(out, y, 4);
    *out++ = QLatin1Char('-');
    putDigits(out, m, 2);
    *out++ = QLatin1Char('-');
    putDigits(out, d, 2);
    *out++ = QLatin1Char(' ');
    putDigits(out, rest / 3'600'000, 2);
    rest %= 3'600'000;
    *out++ = QLatin1Char(':');
    putDigits(out, rest / 60'000, 2);
    rest %= 60'000;
    *out++ = QLatin1Char(':');
    putDigits(out, rest / 1000, 2);
    *out++ = QLatin1Char('.');
    putDigits(out, rest % 1000, 3);
    return text;
}

bool CacheTimeToNs2000(QStringView text, std::int64_t& ns2000)
{
    // Whole seconds without milliseconds are read as well: a cache filled by hand may hold them.
    if (text.size() != 23 && text.size() != 19)
        return false;
    const QChar* in = text.constData();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (!takeDigits(in, 4, y) || !takeChar(in, u'-') || !takeDigits(in, 2, mo) || !takeChar(in, u'-')
        || !takeDigits(in, 2, d) || !(takeChar(in, u' ') || takeChar(in, u'T')) || !takeDigits(in, 2, h)
        || !takeChar(in, u':') || !takeDigits(in, 2, mi) || !takeChar(in, u':') || !takeDigits(in, 2, s))
        return false;
    if (text.size() == 23 && (!takeChar(in, u'.') || !takeDigits(in, 3, ms)))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        return false;
    const std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    std::int64_t back = 0;
    unsigned bm = 0, bd = 0;
    // A day that its month lacks runs over into the next month: 2023-02-29 comes back as 1 March,
    // and the mismatch rejects it.
    civilFromDays(days, back, bm, bd);
    if (bm != static_cast<unsigned>(mo) || bd != static_cast<unsigned>(d))
        return false; // 31 April and the like
    // The LL factors keep the sum in 64 bits. 2000-01-02 00:00:01.500 gives 86400000 + 1500 =
    // 86401500 ms.
    const std::int64_t msSince2000 =
        (days - kDays2000) * kMsPerDay + ((h * 60LL + mi) * 60LL + s) * 1000LL + ms;
    // The time base spans about 292 years either side of 2000; a text beyond it is no time of ours.
    if (msSince2000 > kMaxCacheMs || msSince2000 < -kMaxCacheMs)
        return false;
    ns2000 = msSince2000 * kNsPerMs;
    return true;
}

// A folder gives the same stamp as a missing file, size -1 and time 0, while an empty file has
// size 0 and so stays distinct.
TDataFileStamp DataFileStampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// ---------------------------------------------------------------------------------------------

TCacheConnection::~TCacheConnection()
{
    close();
}

// close() leaves FError alone, so the text outlives the connection. The false result lets callers
// return the call directly.
bool TCacheConnection::fail(const QString& text)
{
    FError = text;
    close();
    return false;
}

bool TCacheConnection::open(const TCacheConnectionParams& params)
{
    close();
    FError.clear();
    if (params.Database.isEmpty())
        return fail(QStringLiteral("no cache file"));
    const bool create = params.OpenMode == TCacheOpenMode::omCreateUTF16;
    // The driver would create a missing file; a worker must not.
    if (!create && !QFileInfo(params.Database).isFile())
        return fail(QStringLiteral("%1: no such cache file").arg(params.Database));

    // Unique while this object lives: the thread and the object's address.
    FName = QStringLiteral("quvcache-%1-%2")
                .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
                .arg(reinterpret_cast<quintptr>(this));
    {
        // This handle ends with the block, so that none is left on the connection when a failing
        // setUp() has it removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
        db.setDatabaseName(params.Database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(params.BusyTimeoutMs));
        if (!db.open())
            return fail(db.lastError().text());
    }
    FOpen = true;
    // Every query lives inside setUp, so that a failure can remove the connection afterwards.
    const QString error = setUp(create);
    if (!error.isEmpty())
        return fail(params.Database + QStringLiteral(": ") + error);
    return true;
}

QString TCacheConnection::setUp(bool create)
{
    // The synchronous setting belongs to the connection and not to the file, so it is set in both
    // modes.
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
        return q.lastError().text();
    // A worker opens the cache once per file: a wrong table shows in its first statement.
    if (!create)
        return {};
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'quv_data_files'"))
        || !q.next())
        return q.lastError().text();
    const bool hasTable = q.value(0).toInt() > 0;
    // Ends the select before the tables are touched, as an unfinished read could stand in the way
    // of later statements on the connection.
    q.finish();
    if (hasTable) {
        // A table with other columns ends here, before a stamps table is added to a file that is
        // not ours.
        const QString error = checkTable(q);
        return error.isEmpty() ? addStampsTable(q) : error;
    }
    if (!create)
        return QStringLiteral("the cache holds no table quv_data_files");
    // Text encoding can be chosen only while the file is empty; a file with other tables keeps its
    // own. The journal mode stays with the file.
    if (!q.exec(QStringLiteral("PRAGMA encoding = 'UTF-16'")) || !q.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return q.lastError().text();
    q.finish();
    if (!q.exec(kSqlCreateDataFilesTable))
        return q.lastError().text();
    return addStampsTable(q);
}

QString TCacheConnection::addStampsTable(QSqlQuery& q)
{
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = 'quv_data_file_stamps'"))
        || !q.next())
        return q.lastError().text();
    const bool hasTable = q.value(0).toInt() > 0;
    q.finish();
    if (!hasTable && !q.exec(kSqlCreateDataFileStampsTable))
        return q.lastError().text();
    return {};
}

QString TCacheConnection::checkTable(QSqlQuery& q)
{
    // table_info gives one row per column with the name in field 1. Missing, extra or reordered
    // columns all fail the comparison; types and constraints are not compared.
    if (!q.exec(QStringLiteral("PRAGMA table_info(quv_data_files)")))
        return q.lastError().text();
    QStringList names;
    while (q.next())
        names << q.value(1).toString();
    if (names != DataFilesTableColumns())
        return QStringLiteral("the table quv_data_files has other columns than a data files cache");
    return {};
}

void TCacheConnection::close()
{
    // Makes a second call harmless, so open(), fail() and the destructor can all call this without
    // asking first.
    if (FName.isEmpty())
        return;
    {
        // The handle must be gone before removeDatabase(), hence the block. The false argument
        // keeps the lookup from opening the connection.
        QSqlDatabase db = QSqlDatabase::database(FName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(FName);
    FName.clear();
    FOpen = false;
}

// Gives an invalid handle after close(). Callers must let go of their copies and queries before
// the connection is closed, as Qt wants none in use on removal.
QSqlDatabase TCacheConnection::database() const
{
    return QSqlDatabase::database(FName, false);
}

} // namespace quv
