#pragma once
// The grid of the data files view as a model/view pipeline, so that a cache of 100,000 rows never
// becomes 100,000 widgets: the rows of the cache table in memory (TDataFilesTableModel), grouped
// by one column (TDataFilesGroupModel), filtered (TDataFilesFilterProxy) and shown by a QTreeView.

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace quv {

// Grid columns in display order.
enum TDataFilesColumn : int {
    dfcSerialNumber = 0,
    dfcLoggerName,
    dfcChannel,
    dfcChannelUnit,
    dfcModel,
    dfcRecordedValues,
    dfcChannelStartTime,
    dfcChannelEndTime,
    dfcRecordStartTime,
    dfcRecordEndTime,
    dfcDataFilePath,
    dfcId,
    dfcColumnCount,
};

// A stored time that cannot be read.
constexpr std::int64_t kNoCacheTime = std::numeric_limits<std::int64_t>::min();

// One row of the cache table; times in ns since 2000 UTC.
struct TDataFilesRecord {
    std::int64_t id = 0;
    QString serial_number;
    QString logger_name;
    QString model;
    QString channel;
    QString channel_unit;
    QString data_file_path;
    std::int64_t recorded_values = 0;
    std::int64_t record_start_time = kNoCacheTime;
    std::int64_t record_end_time = kNoCacheTime;
    std::int64_t channel_start_time = kNoCacheTime;
    std::int64_t channel_end_time = kNoCacheTime;

    std::int64_t time(TDataFilesColumn column) const;
};

// The table field of a grid column ("serial_number", ...).
QString DataFilesColumnField(int column);
QString DataFilesColumnCaption(int column);
// A stored UTC time in local time, formatted as the grid shows it; empty for kNoCacheTime.
QString DataFilesTimeText(std::int64_t ns2000);

class TDataFilesTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Reads every row of the table; false with the error when the query fails (the rows then
    // stay as they were).
    bool load(const QSqlDatabase& db, QString* error = nullptr);
    void clear();
    // Whether the rows are still those of the cache: no other connection wrote since they were
    // read (the connection's own writes are not seen).
    bool isCurrent(const QSqlDatabase& db) const;

    const std::vector<TDataFilesRecord>& records() const { return FRecords; }
    const TDataFilesRecord& record(int row) const { return FRecords[static_cast<size_t>(row)]; }

    void setMissingFiles(const QStringList& paths);
    bool isMissing(const QString& path) const { return FMissing.contains(path); }
    void setShowFullPath(bool on);
    bool showFullPath() const { return FShowFullPath; }

    // The cell text of a record as the grid shows it.
    QString displayText(const TDataFilesRecord& r, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The cell data of a record (shared with the grouping model).
    QVariant recordData(const TDataFilesRecord& r, int column, int role) const;

private:
    // The error text, empty on success.
    static QString readRecords(const QSqlDatabase& db, std::vector<TDataFilesRecord>& records);
    // SQLite's count of the writes other connections made; nothing when it cannot be asked.
    static std::optional<std::int64_t> dataVersion(const QSqlDatabase& db);
    const QString& timeText(std::int64_t ns2000) const;

    std::vector<TDataFilesRecord> FRecords;
    // Formatted times by value: the channels of a file share theirs, and a search formats every
    // row's times again at each change of its text.
    mutable QHash<std::int64_t, QString> FTimeTexts;
    QSet<QString> FMissing;
    bool FShowFullPath = false;
    std::optional<std::int64_t> FVersion;
};

// Group rows (one per distinct value of the grouping column, in ascending order) with the data
// rows below them; without a grouping column the data rows stand alone.
class TDataFilesGroupModel : public QAbstractItemModel {
public:
    explicit TDataFilesGroupModel(TDataFilesTableModel* source, QObject* parent = nullptr);

    // -1 groups by nothing.
    void setGroupColumn(int column);
    int groupColumn() const { return FGroupColumn; }

    // The source row of an index; -1 for a group row.
    int sourceRow(const QModelIndex& index) const;
    bool isGroup(const QModelIndex& index) const;
    // The caption of a group row with a count of its rows ("File name: a.qrec (3)").
    QString groupCaption(const QModelIndex& group, qsizetype rows) const;
    const TDataFilesTableModel* source() const { return FSource; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Group {
        QString key;
        std::vector<int> rows;
    };
    void rebuild();
    // Groups by the rows' texts, one group per distinct text in ascending order.
    void groupByText(const std::function<const QString&(int row)>& keyOf, int rows);
    void repaintAll(const QList<int>& roles);

    TDataFilesTableModel* FSource;
    int FGroupColumn = -1;
    std::vector<Group> FGroups;
};

// A condition of the filter builder on one column.
enum TFilterOperator : int { foEquals = 0, foNotEquals, foContains, foBeginsWith, foLess, foGreater };
struct TFilterCondition {
    int column = dfcSerialNumber;
    TFilterOperator op = foEquals;
    QString value;
};
struct TFilterConditions {
    std::vector<TFilterCondition> items;
    bool matchAll = true; // all conditions must hold; else any
    bool isEmpty() const { return items.empty(); }
};

// The time filter: the chosen time of a row within [begin, end], both UTC.
struct TDataFilesTimeFilter {
    bool active = false;
    int column = 0; // 0 recording start, 1 first measurement, 2 last measurement
    std::int64_t begin = 0;
    std::int64_t end = 0;
};

// Accepts the data rows that pass the record filter ("New files", time filter), the filter
// builder's conditions and the search text; a group row shows while any of its rows does. The
// rows shown are kept as arrays of the grouping model's rows, taken anew at each change of the
// filter or of the rows: a grid of 50,000 groups is laid out at once instead of group by group.
class TDataFilesFilterProxy : public QAbstractItemModel {
public:
    explicit TDataFilesFilterProxy(QObject* parent = nullptr);

    void setGroupModel(TDataFilesGroupModel* model);
    TDataFilesGroupModel* groupModel() const { return FGroups; }

    void setOnlyCurrent(bool on, const QSet<QString>& currentFiles);
    // The files new since the start, taken at the next filtering (the table is about to be read).
    void setCurrentFiles(const QSet<QString>& currentFiles) { FCurrentFiles = currentFiles; }
    const QSet<QString>& currentFiles() const { return FCurrentFiles; }
    void setTimeFilter(const TDataFilesTimeFilter& filter);
    const TDataFilesTimeFilter& timeFilter() const { return FTime; }
    void setConditions(const TFilterConditions& conditions);
    const TFilterConditions& conditions() const { return FConditions; }
    void setSearchText(const QString& text);
    void setSearchColumns(const std::vector<int>& columns);

    // The record filter alone ("New files" and the time filter).
    bool passesRecordFilter(const TDataFilesRecord& r) const;
    bool passes(const TDataFilesRecord& r) const;

    // The grouping model's index of a shown one.
    QModelIndex mapToSource(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // A group row's caption counts the rows the filter leaves it.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // A group row shown, with its rows that pass (rows of the group in the grouping model).
    struct ShownGroup {
        int group = 0;
        std::vector<int> rows;
    };
    bool matches(const TDataFilesRecord& r, const TFilterCondition& c) const;
    bool passesRow(int groupModelRow, const QModelIndex& parent) const;
    bool filtersNothing() const;
    void refilter();
    void filterRows();
    void forwardDataChanged(const QModelIndex& topLeft, const QList<int>& roles);

    TDataFilesGroupModel* FGroups = nullptr;
    // Without grouping, the rows shown; with it, the groups shown and each group's place among them.
    std::vector<int> FRows;
    std::vector<ShownGroup> FShown;
    std::vector<int> FShownPlace;
    bool FOnlyCurrent = false;
    QSet<QString> FCurrentFiles;
    TDataFilesTimeFilter FTime;
    TFilterConditions FConditions;
    QString FSearch;
    std::vector<int> FSearchColumns;
};

} // namespace quv
