#include "app/datafiles/uDataFilesModel.h"

#include "app/datafiles/uDataFilesCache.h"
#include "core/uLangText.h"
#include "core/ucFiles.h"
#include "core/ucQuvDateTime.h"

#include <QBrush>
#include <QColor>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <map>

namespace quv {

namespace {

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
    return column >= dfcChannelStartTime && column <= dfcRecordEndTime;
}

std::int64_t storedTime(const QVariant& v)
{
    std::int64_t ns = 0;
    return CacheTimeToNs2000(v.toString(), ns) ? ns : kNoCacheTime;
}

} // namespace

std::int64_t TDataFilesRecord::time(TDataFilesColumn column) const
{
    switch (column) {
    case dfcChannelStartTime: return channel_start_time;
    case dfcChannelEndTime: return channel_end_time;
    case dfcRecordStartTime: return record_start_time;
    case dfcRecordEndTime: return record_end_time;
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
    try {
        return FormatDateTimeByIndex(0, UtcToLocal(Ns2000ToDateTime(ns2000)));
    } catch (...) {
        return {};
    }
}

// ---------------------------------------------------------------------------------------------

bool TDataFilesTableModel::load(const QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select id, serial_number, logger_name, model, channel, channel_unit, data_file_path, "
                               "recorded_values, record_start_time, record_end_time, channel_start_time, "
                               "channel_end_time from quv_data_files order by id"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    std::vector<TDataFilesRecord> records;
    while (q.next()) {
        TDataFilesRecord r;
        r.id = q.value(0).toLongLong();
        r.serial_number = q.value(1).toString();
        r.logger_name = q.value(2).toString();
        r.model = q.value(3).toString();
        r.channel = q.value(4).toString();
        r.channel_unit = q.value(5).toString();
        r.data_file_path = q.value(6).toString();
        r.recorded_values = q.value(7).toLongLong();
        r.record_start_time = storedTime(q.value(8));
        r.record_end_time = storedTime(q.value(9));
        r.channel_start_time = storedTime(q.value(10));
        r.channel_end_time = storedTime(q.value(11));
        records.push_back(std::move(r));
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    beginResetModel();
    FRecords = std::move(records);
    FTimeTexts.clear();
    endResetModel();
    return true;
}

void TDataFilesTableModel::clear()
{
    beginResetModel();
    FRecords.clear();
    FTimeTexts.clear();
    endResetModel();
}

const QString& TDataFilesTableModel::timeText(std::int64_t ns2000) const
{
    auto it = FTimeTexts.find(ns2000);
    if (it == FTimeTexts.end())
        it = FTimeTexts.insert(ns2000, DataFilesTimeText(ns2000));
    return it.value();
}

void TDataFilesTableModel::setMissingFiles(const QStringList& paths)
{
    FMissing = QSet<QString>(paths.begin(), paths.end());
    if (!FRecords.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, dfcColumnCount - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

void TDataFilesTableModel::setShowFullPath(bool on)
{
    if (FShowFullPath == on)
        return;
    FShowFullPath = on;
    if (!FRecords.empty())
        Q_EMIT dataChanged(index(0, dfcDataFilePath), index(rowCount() - 1, dfcDataFilePath));
}

QString TDataFilesTableModel::displayText(const TDataFilesRecord& r, int column) const
{
    switch (column) {
    case dfcSerialNumber: return r.serial_number;
    case dfcLoggerName: return r.logger_name;
    case dfcChannel: return r.channel;
    case dfcChannelUnit: return r.channel_unit;
    case dfcModel: return r.model;
    case dfcRecordedValues: return QString::number(r.recorded_values);
    case dfcDataFilePath: return FShowFullPath ? r.data_file_path : ExtractFileName(r.data_file_path);
    case dfcId: return QString::number(r.id);
    default: break;
    }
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
    QObject::connect(FSource, &QAbstractItemModel::modelReset, this, [this] {
        rebuild();
        endResetModel();
    });
    QObject::connect(FSource, &QAbstractItemModel::dataChanged, this,
                     [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) { repaintAll(roles); });
}

void TDataFilesGroupModel::repaintAll(const QList<int>& roles)
{
    const int top = rowCount();
    if (top == 0)
        return;
    Q_EMIT dataChanged(index(0, 0), index(top - 1, dfcColumnCount - 1), roles);
    for (int g = 0; g < static_cast<int>(FGroups.size()); ++g) {
        const QModelIndex parent = index(g, 0);
        const int n = rowCount(parent);
        Q_EMIT dataChanged(index(0, 0, parent), index(n - 1, dfcColumnCount - 1, parent), roles);
    }
}

void TDataFilesGroupModel::setGroupColumn(int column)
{
    beginResetModel();
    FGroupColumn = column >= 0 && column < dfcColumnCount ? column : -1;
    rebuild();
    endResetModel();
}

void TDataFilesGroupModel::resetRows()
{
    beginResetModel();
    endResetModel();
}

void TDataFilesGroupModel::rebuild()
{
    FGroups.clear();
    if (FGroupColumn < 0)
        return;
    // Groups in ascending order of the stored value (times compare as times, counts as numbers).
    const auto& records = FSource->records();
    std::vector<int> order(records.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    const int column = FGroupColumn;
    const auto key = [&](int row) -> QString {
        const TDataFilesRecord& r = records[static_cast<size_t>(row)];
        if (column == dfcDataFilePath)
            return r.data_file_path;
        return FSource->displayText(r, column);
    };
    std::vector<QString> keys(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keys[i] = key(static_cast<int>(i));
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
        if (FGroups.empty() || FGroups.back().key != k)
            FGroups.push_back({k, {}});
        FGroups.back().rows.push_back(row);
    }
}

int TDataFilesGroupModel::sourceRow(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    if (FGroupColumn < 0)
        return index.row();
    const quintptr group = index.internalId();
    if (group == 0)
        return -1;
    return FGroups[group - 1].rows[static_cast<size_t>(index.row())];
}

bool TDataFilesGroupModel::isGroup(const QModelIndex& index) const
{
    return index.isValid() && FGroupColumn >= 0 && index.internalId() == 0;
}

QModelIndex TDataFilesGroupModel::index(int row, int column, const QModelIndex& parent) const
{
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

TDataFilesFilterProxy::TDataFilesFilterProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(true);
    setDynamicSortFilter(false);
}

void TDataFilesFilterProxy::setGroupModel(TDataFilesGroupModel* model)
{
    FGroups = model;
    setSourceModel(model);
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
    if (!FSearch.isEmpty())
        refilter();
}

void TDataFilesFilterProxy::refilter()
{
    // Filtered row by row, a grid of 50,000 groups takes seconds to follow; one reset is quick.
    if (FGroups)
        FGroups->resetRows();
    else
        invalidateFilter();
}

bool TDataFilesFilterProxy::passesRecordFilter(const TDataFilesRecord& r) const
{
    if (FOnlyCurrent && !FCurrentFiles.contains(r.data_file_path))
        return false;
    if (FTime.active) {
        static constexpr TDataFilesColumn columns[] = {dfcRecordStartTime, dfcChannelStartTime, dfcChannelEndTime};
        const std::int64_t t = r.time(columns[std::clamp(FTime.column, 0, 2)]);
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
    const TDateTime utc = LocalToUtc(*local, less ? TLocalPass::lpFirst : TLocalPass::lpSecond);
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
    for (const int column : FSearchColumns)
        if (source->displayText(r, column).contains(FSearch, Qt::CaseInsensitive))
            return true;
    return false;
}

QVariant TDataFilesFilterProxy::data(const QModelIndex& index, int role) const
{
    if (!FGroups || role != Qt::DisplayRole || index.column() != 0 || index.parent().isValid())
        return QSortFilterProxyModel::data(index, role);
    const QModelIndex group = mapToSource(index);
    if (!FGroups->isGroup(group))
        return QSortFilterProxyModel::data(index, role);
    return FGroups->groupCaption(group, rowCount(index));
}

bool TDataFilesFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!FGroups)
        return true;
    const QModelIndex index = FGroups->index(sourceRow, 0, sourceParent);
    const int row = FGroups->sourceRow(index);
    // A group row shows through its rows (recursive filtering).
    if (row < 0)
        return false;
    return passes(FGroups->source()->record(row));
}

} // namespace quv
