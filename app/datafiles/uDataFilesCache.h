#pragma once
// The data files cache: an SQLite file with one table, quv_data_files, one row per channel of each
// known data file. This unit holds the file's place, the table and its statements, the time
// encoding of the stored date-times and the connection every thread opens for itself.
//
// Connections: each thread opens its own, under a name of its own, and closes it in the same
// thread. Writers wait for a busy database instead of failing at once. The journal is a WAL with
// synchronous=NORMAL: a crash may lose the last import, never the cache.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringView>
#include <QStringList>
#include <cstdint>

namespace quv {

// How a connection opens the file: the view creates the cache with UTF-16 text when it does not
// exist; the workers only open an existing one.
enum class TCacheOpenMode { omCreateUTF16, omReadWrite };

// The connection parameters a worker copies from the view.
struct TCacheConnectionParams {
    QString Database;                          // full path of the cache file
    TCacheOpenMode OpenMode = TCacheOpenMode::omCreateUTF16;
    int BusyTimeoutMs = 10000;                 // how long a writer waits for a busy database
};

// Local application data + the program's name + ".sqlite".
QString DataFilesCachePath();

// The statements, exactly as the cache has always written them.
extern const QString kSqlCreateDataFilesTable;
extern const QString kSqlUpsertDataFile;
extern const QString kSqlDeleteDataFile;

// Beside the table, the size and modification time each known file had when it was read, so that
// a file replaced under the same name is read again: one row per file, made with the cache or
// added to an older one when the view opens it.
extern const QString kSqlCreateDataFileStampsTable;
extern const QString kSqlUpsertDataFileStamp;
extern const QString kSqlDeleteDataFileStamp;
// Every known path with the stamp of its last read (NULL for a file read before stamps were
// kept), in path order.
extern const QString kSqlSelectKnownPaths;

// The table's columns in the order of the create statement.
const QStringList& DataFilesTableColumns();

// Stored date-times: UTC text "yyyy-MM-dd HH:mm:ss.zzz", which SQLite's own date functions read
// and which sorts as it compares. A time in ns since 2000 is cut to whole milliseconds; a range
// end is rounded up so that the range still holds its last value.
enum class TCacheTimeRounding { trDown, trUp };
QString CacheTimeText(std::int64_t ns2000, TCacheTimeRounding rounding = TCacheTimeRounding::trDown);
// False (and ns untouched) for a text that is no stored date-time.
bool CacheTimeToNs2000(QStringView text, std::int64_t& ns2000);

// What tells a file apart from another one written under its name: its size and modification
// time (ms since 1970 UTC). A file that does not exist has size -1.
struct TDataFileStamp {
    qint64 size = -1;
    qint64 modified = 0;
    friend bool operator==(const TDataFileStamp&, const TDataFileStamp&) = default;
};
TDataFileStamp DataFileStampOf(const QString& path);

// One connection of the current thread, closed and removed when the object goes.
class TCacheConnection {
public:
    TCacheConnection() = default;
    ~TCacheConnection();
    TCacheConnection(const TCacheConnection&) = delete;
    TCacheConnection& operator=(const TCacheConnection&) = delete;

    // Opens the cache. In create mode a missing file is made, with UTF-16 text and the table;
    // an existing file must hold the table as the cache writes it. False with ErrorText() when
    // the file cannot be opened, is no SQLite database or holds another table.
    bool open(const TCacheConnectionParams& params);
    void close();

    bool isOpen() const { return FOpen; }
    QSqlDatabase database() const;
    const QString& ErrorText() const { return FError; }

private:
    bool fail(const QString& text);
    // Checks or creates the table; the error text, empty on success.
    QString setUp(bool create);
    static QString checkTable(QSqlQuery& q);
    static QString addStampsTable(QSqlQuery& q);

    QString FName;
    QString FError;
    bool FOpen = false;
};

} // namespace quv
