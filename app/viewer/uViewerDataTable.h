#pragma once
// The table of the chart's values: two columns per series (time and value), read straight from
// the points, so that a table of millions of rows costs no copy; and the view that shows it.

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

namespace quv {

struct TViewerChartSource;

class TViewerDataTableModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The sources must stay until the next call (or a call with none).
    void setSources(const std::vector<TViewerChartSource>* sources, const QString& timeTitle);
    // The sources' points have grown (a live refresh): the new rows appear.
    void pointsAdded();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int pointRows() const;
    void noteShown();
    const std::vector<TViewerChartSource>* FSources = nullptr;
    QString FTimeTitle;
    int FRows = 0;
    std::vector<std::int64_t> FShown;  // each source's points when the view last heard of them
};

// A live table grows by a row each refresh. A plain table view lays out and repaints every row
// it shows for each new one; this one sets its scroll range and paints only the rows that came.
class TViewerDataTable final : public QTableView {
public:
    explicit TViewerDataTable(QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void reserveRowNumberWidth();
    void rowsCounted(int oldCount, int newCount);
};

} // namespace quv
