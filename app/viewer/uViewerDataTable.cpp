#include "app/viewer/uViewerDataTable.h"

#include "app/viewer/uViewerChart.h"
#include "app/viewer/uViewerSensorList.h"
#include "app/viewer/ucViewerFormat.h"
#include "core/uLangText.h"
#include "core/ucQuvDateTime.h"

#include <QEvent>
#include <QHeaderView>
#include <QLineSeries>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>
#include <limits>

namespace quv {

void TViewerDataTableModel::setSources(const std::vector<TViewerChartSource>* sources, const QString& timeTitle)
{
    beginResetModel();
    FSources = sources;
    FTimeTitle = timeTitle;
    FRows = pointRows();
    noteShown();
    endResetModel();
}

int TViewerDataTableModel::pointRows() const
{
    std::int64_t rows = 0;
    if (FSources)
        for (const auto& s : *FSources)
            rows = std::max(rows, s.Sensor->Points.size());
    return static_cast<int>(std::min<std::int64_t>(rows, std::numeric_limits<int>::max()));
}

// Points are only ever appended, so only the new rows are announced: a reset would have the view
// measure and draw every row again.
void TViewerDataTableModel::pointsAdded()
{
    if (!FSources)
        return;
    // A column shorter than the table gets its new values in rows that are there already.
    for (size_t i = 0; i < FSources->size() && i < FShown.size(); ++i) {
        const int column = static_cast<int>(i) * 2;
        const int from = static_cast<int>(FShown[i]);
        const int to = static_cast<int>(std::min<std::int64_t>((*FSources)[i].Sensor->Points.size(), FRows)) - 1;
        if (to >= from)
            Q_EMIT dataChanged(index(from, column), index(to, column + 1), {Qt::DisplayRole});
    }
    const int rows = pointRows();
    if (rows > FRows) {
        beginInsertRows({}, FRows, rows - 1);
        FRows = rows;
        endInsertRows();
    }
    noteShown();
}

void TViewerDataTableModel::noteShown()
{
    FShown.clear();
    if (FSources)
        for (const auto& s : *FSources)
            FShown.push_back(s.Sensor->Points.size());
}

int TViewerDataTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int TViewerDataTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FSources ? 0 : static_cast<int>(FSources->size()) * 2;
}

QVariant TViewerDataTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !FSources || index.column() / 2 >= static_cast<int>(FSources->size()))
        return {};
    const TViewerChartSource& s = (*FSources)[static_cast<size_t>(index.column() / 2)];
    if (index.row() >= s.Sensor->Points.size())
        return {};
    if (index.column() % 2 == 1)
        return FormatFloat(s.Sensor->NumberFormat, s.Sensor->Points.value(index.row()));
    const double x = s.List->ChartX(s.Sensor->Points.time(index.row()));
    return FormatDateTime(FormatSettings().ShortDateFormat + QStringLiteral(" hh:nn:ss.zzz"), ChartWallTime(x));
}

QVariant TViewerDataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!FSources || section / 2 >= static_cast<int>(FSources->size()))
        return {};
    const TViewerChartSource& source = (*FSources)[static_cast<size_t>(section / 2)];
    const TQuvViewerSensor& sensor = *source.Sensor;
    // The series' value lists: the time list and the value list named by the unit. A live
    // series' title names its logger, as channels of several loggers share the table.
    const QString title = source.List->IsRealTime() && sensor.LineSeries ? sensor.LineSeries->name() : sensor.Name;
    return section % 2 == 0 ? title + QStringLiteral(" - ") + FTimeTitle
                            : title + QStringLiteral(" - ") + (sensor.ValueUnit.isEmpty() ? QStringLiteral("Y") : sensor.ValueUnit);
}

namespace {

// The row numbers a table is laid out for at once: a live hour is a few thousand rows, a loaded
// file up to some millions.
constexpr int kReservedRowDigits = 7;

// The width the vertical header asks for when it numbers rows up to kReservedRowDigits digits,
// measured as the header measures a section (its font made bold, as a highlighted section is).
int reservedRowNumberWidth(const QHeaderView& header)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.section = 0;
    option.orientation = Qt::Vertical;
    option.text = QString(kReservedRowDigits, QLatin1Char('8'));
    QFont bold = header.font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    return header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header).width();
}

} // namespace

TViewerDataTable::TViewerDataTable(QWidget* parent)
    : QTableView(parent)
{
    // The cells keep their place while rows come: the scroll bar's room is always there and the
    // row numbers' column is as wide as large numbers need, so neither the bar appearing nor a
    // tenth row, a hundredth or a thousandth lays the table out and paints it again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reserveRowNumberWidth();
    // The table view connects its header by the slot's name: only that name undoes it.
    disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int,int)), this, SLOT(rowCountChanged(int,int)));
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, &TViewerDataTable::rowsCounted);
}

void TViewerDataTable::reserveRowNumberWidth()
{
    verticalHeader()->setMinimumWidth(reservedRowNumberWidth(*verticalHeader()));
}

void TViewerDataTable::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        reserveRowNumberWidth();
}

// The rows there already stay as they are; fewer rows (a new table) are laid out anew.
void TViewerDataTable::rowsCounted(int oldCount, int newCount)
{
    if (newCount < oldCount || oldCount == 0) {
        QTableView::rowCountChanged(oldCount, newCount);
        return;
    }
    updateGeometries();
    const int top = rowViewportPosition(oldCount);
    if (top >= 0 && top < viewport()->height())
        viewport()->update(0, top, viewport()->width(), viewport()->height() - top);
}

} // namespace quv
