#pragma once
// The tree view of the data files grid: whole rows, a selection that persists from click to
// click and shows as check boxes on the data rows, the group rows and the column header, and a
// group row's selection carried to its rows.

#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <vector>

namespace quv {

class TDataFilesCheckDelegate;
class TDataFilesDelegate;
class TDataFilesFilterProxy;

class TDataFilesGrid : public QTreeView {
public:
    explicit TDataFilesGrid(QWidget* parent = nullptr);

    void setFilterModel(TDataFilesFilterProxy* proxy);
    TDataFilesFilterProxy* filterModel() const { return FProxy; }

    // Source rows of the selected data rows that the filter shows, in display order.
    std::vector<int> selectedSourceRows() const;
    bool hasSelectedRows() const;
    // Selects or clears every row the filter shows.
    void selectAllRows(bool on);
    // Expands every group and lets its caption span the row. Of many groups, those the first
    // screen shows and the columns are fitted to are laid out at once, the others right after that
    // screen is painted.
    void expandAllGroups();
    // Whether groups still wait to be laid out after the next paint.
    bool groupsPending() const { return FPendingGroups; }
    void focusFirstRow();
    // Fits every shown column to its contents.
    void fitColumnsToContents();

    // The check state of a row as its box shows it (a group: partly when some rows are selected).
    Qt::CheckState rowCheckState(const QModelIndex& index) const;
    Qt::CheckState headerCheckState() const;

    std::function<void()> OnSelectionChanged;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool isGroupRow(int row) const;
    // How many groups from the top cover the screen and, below it, the rows the column fitting
    // reads, from where the grid is scrolled to.
    int groupsLaidOutFirst(int groups) const;
    void spanGroups(int groups, bool on);
    void layOutPendingGroups();
    void carrySelection(const QItemSelection& selected, const QItemSelection& deselected);
    // The selection by record, kept over a reset of the rows.
    void rememberSelection();
    void restoreSelection();

    TDataFilesFilterProxy* FProxy = nullptr;
    bool FCarrying = false;
    QSet<qint64> FSelectedIds;
    int FFirstGroups = 0;
    bool FPendingGroups = false;
    // Every group expanded and spanning since the rows last changed, none collapsed since.
    bool FAllExpanded = false;
    QTimer* FPendingLayout = nullptr;
    TDataFilesDelegate* FDelegate = nullptr;
    TDataFilesCheckDelegate* FCheckDelegate = nullptr;
};

// The cells' delegate. While a fitting runs, a cell's size is measured once per column and text:
// the rows of a column share few texts, and every cell looks alike but for its text.
class TDataFilesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setMeasuringOnce(bool on);
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool FMeasuringOnce = false;
    mutable QHash<QString, QSize> FSizes;
};

// Draws the check box of the first column.
class TDataFilesCheckDelegate : public TDataFilesDelegate {
public:
    explicit TDataFilesCheckDelegate(TDataFilesGrid* grid);
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    TDataFilesGrid* FGrid;
};

// The header with the check box that selects every row.
class TDataFilesHeader : public QHeaderView {
public:
    explicit TDataFilesHeader(TDataFilesGrid* grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect checkRect(const QRect& section) const;

    TDataFilesGrid* FGrid;
};

} // namespace quv
