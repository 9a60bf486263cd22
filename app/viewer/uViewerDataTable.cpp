#include "app/viewer/uViewerDataTable.h"

#include "app/viewer/uViewerChart.h"
#include "app/viewer/uViewerSensorList.h"
#include "app/viewer/ucViewerFormat.h"
#include "core/uLangText.h"
#include "core/ucQuvDateTime.h"

#include <QLineSeries>
#include <algorithm>
#include <limits>

namespace quv {

void TViewerDataTableModel::setSources(const std::vector<TViewerChartSource>* sources, const QString& timeTitle)
{
    beginResetModel();
    FSources = sources;
    FTimeTitle = timeTitle;
    std::int64_t rows = 0;
    if (FSources)
        for (const auto& s : *FSources)
            rows = std::max(rows, s.Sensor->Points.size());
    FRows = static_cast<int>(std::min<std::int64_t>(rows, std::numeric_limits<int>::max()));
    endResetModel();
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
    const TQuvViewerSensor& sensor = *(*FSources)[static_cast<size_t>(section / 2)].Sensor;
    // The series' value lists: the time list and the value list named by the unit.
    const QString title = sensor.Name;
    return section % 2 == 0 ? title + QStringLiteral(" - ") + FTimeTitle
                            : title + QStringLiteral(" - ") + (sensor.ValueUnit.isEmpty() ? QStringLiteral("Y") : sensor.ValueUnit);
}

} // namespace quv
