/*
 * Shows data files as a tree whose check boxes are drawn from the selection model, with no check
 * state stored elsewhere. A change of selection reaches carrySelection(), which extends it from
 * group rows to their children, repaints the boxes and calls OnSelectionChanged; FCarrying keeps
 * that step from answering its own changes. Over a model reset the selection survives as record
 * ids. Long lists are expanded in two passes, the first covering the screen and the rest run by a
 * timer that paintEvent() starts. setFilterModel() has to come before the calls that select or
 * expand rows.
 */
#include "app/datafiles/uDataFilesGrid.h"

#include "app/datafiles/uDataFilesModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <utility>

namespace quv {

TDataFilesGrid::TDataFilesGrid(QWidget* parent) : QTreeView(parent)
{
    setHeader(new TDataFilesHeader(this));
    FDelegate = new TDataFilesDelegate(this);
    FCheckDelegate = new TDataFilesCheckDelegate(this);
    setItemDelegate(FDelegate);
    setItemDelegateForColumn(0, FCheckDelegate);
    // In this mode a click toggles its row and leaves the others selected, which makes a row
    // behave like a check box.
    setSelectionMode(QAbstractItemView::MultiSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view take one row's height for all of them, which matters with very many rows.
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(240, 244, 250));
    p.setColor(QPalette::AlternateBase, QColor(Qt::white));
    setPalette(p);
    header()->setStretchLastSection(true);
    header()->setSectionsClickable(true);
    // A collapsed group makes the flag untrue, so the next expandAllGroups() does its work again.
    QObject::connect(this, &QTreeView::collapsed, this, [this] { FAllExpanded = false; });
    FPendingLayout = new QTimer(this);
    FPendingLayout->setSingleShot(true);
    // An interval of zero fires once control is back in the event loop, after the paint that
    // started the timer has ended.
    FPendingLayout->setInterval(0);
    QObject::connect(FPendingLayout, &QTimer::timeout, this, [this] { layOutPendingGroups(); });
}

void TDataFilesGrid::setFilterModel(TDataFilesFilterProxy* proxy)
{
    FProxy = proxy;
    // setModel() makes a new selection model, so the connection to it must follow. Slots run in
    // the order they were connected, so the view's own handling of a reset also comes before
    // restoreSelection().
    setModel(proxy);
    QObject::connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this](const QItemSelection& s, const QItemSelection& d) { carrySelection(s, d); });
    QObject::connect(proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        FAllExpanded = false;
        rememberSelection();
    });
    QObject::connect(proxy, &QAbstractItemModel::modelReset, this, [this] { restoreSelection(); });
}

// Row numbers do not hold over a reset, record ids do. Group rows are left out, because
// selectedSourceRows() yields data rows only.
void TDataFilesGrid::rememberSelection()
{
    FSelectedIds.clear();
    for (const int row : selectedSourceRows())
        FSelectedIds.insert(FProxy->groupModel()->source()->record(row).id);
}

void TDataFilesGrid::restoreSelection()
{
    if (FSelectedIds.isEmpty())
        return;
    const TDataFilesTableModel* source = FProxy->groupModel()->source();
    QItemSelection keep;
    const int columns = model()->columnCount();
    // Runs once for the top level and once below each top row, so it finds data rows whether or
    // not the list is grouped. A remembered record that is no longer shown drops out of the
    // selection.
    const auto take = [&](const QModelIndex& parent) {
        const int n = model()->rowCount(parent);
        for (int r = 0; r < n; ++r) {
            const QModelIndex index = model()->index(r, 0, parent);
            const int row = FProxy->groupModel()->sourceRow(FProxy->mapToSource(index));
            if (row >= 0 && FSelectedIds.contains(source->record(row).id))
                keep.select(index, model()->index(r, columns - 1, parent));
        }
    };
    take(QModelIndex());
    const int top = model()->rowCount();
    for (int g = 0; g < top; ++g)
        take(model()->index(g, 0));
    FSelectedIds.clear();
    FCarrying = true;
    selectionModel()->select(keep, QItemSelectionModel::Select);
    FCarrying = false;
    // When no remembered row is left, the empty select above emits no signal, and this call is
    // what tells the listener that the selection has gone.
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TDataFilesGrid::carrySelection(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Selecting the children below emits selectionChanged again and re-enters this method. The
    // flag makes the inner call skip the carrying and only repaint and notify.
    if (!FCarrying) {
        FCarrying = true;
        const auto carry = [this](const QItemSelection& range, QItemSelectionModel::SelectionFlags flag) {
            for (const QModelIndex& index : range.indexes()) {
                // A selected row brings one index per column; column 0 stands for the row, so each
                // group is carried once.
                if (index.column() != 0 || !FProxy->groupModel()->isGroup(FProxy->mapToSource(index)))
                    continue;
                const int n = model()->rowCount(index);
                // Names only column 0 of the children, and the Rows flag widens the range to whole
                // rows.
                if (n > 0)
                    selectionModel()->select(QItemSelection(model()->index(0, 0, index), model()->index(n - 1, 0, index)),
                                             flag | QItemSelectionModel::Rows);
            }
        };
        carry(selected, QItemSelectionModel::Select);
        carry(deselected, QItemSelectionModel::Deselect);
        FCarrying = false;
    }
    // The box of a group and the one in the header depend on rows elsewhere, so repainting just
    // the changed rows would leave them stale.
    viewport()->update();
    header()->viewport()->update();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

std::vector<int> TDataFilesGrid::selectedSourceRows() const
{
    std::vector<int> rows;
    if (!FProxy)
        return rows;
    QModelIndexList selected = selectionModel()->selectedRows();
    // The selection model lists rows in the order of its ranges, so they are sorted by top-level
    // row and then by child row. A top-level row counts as child -1: group 2 sorts as (2, -1),
    // ahead of its first row (2, 0).
    std::sort(selected.begin(), selected.end(), [](const QModelIndex& a, const QModelIndex& b) {
        const QModelIndex pa = a.parent(), pb = b.parent();
        const int ga = pa.isValid() ? pa.row() : a.row(), gb = pb.isValid() ? pb.row() : b.row();
        if (ga != gb)
            return ga < gb;
        return (pa.isValid() ? a.row() : -1) < (pb.isValid() ? b.row() : -1);
    });
    for (const QModelIndex& index : selected) {
        const int row = FProxy->groupModel()->sourceRow(FProxy->mapToSource(index));
        if (row >= 0)
            rows.push_back(row);
    }
    return rows;
}

// Stops at the first data row found, without the sorting of selectedSourceRows(). A selection of
// group rows alone gives false.
bool TDataFilesGrid::hasSelectedRows() const
{
    if (!FProxy)
        return false;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (FProxy->groupModel()->sourceRow(FProxy->mapToSource(index)) >= 0)
            return true;
    return false;
}

void TDataFilesGrid::selectAllRows(bool on)
{
    if (!on) {
        // The signal this emits leads to carrySelection(), which does the repainting and the
        // notifying, so nothing more is needed here.
        selectionModel()->clearSelection();
        return;
    }
    QItemSelection all;
    const int top = model()->rowCount();
    if (top > 0)
        all.select(model()->index(0, 0), model()->index(top - 1, model()->columnCount() - 1));
    // A selection range has a single parent, so the children of each group need a range of their
    // own beside the one for the top level.
    for (int g = 0; g < top; ++g) {
        const QModelIndex parent = model()->index(g, 0);
        const int n = model()->rowCount(parent);
        if (n > 0)
            all.select(model()->index(0, 0, parent), model()->index(n - 1, model()->columnCount() - 1, parent));
    }
    // The ranges already hold the children, so carrying each group's selection down again would be
    // wasted work.
    FCarrying = true;
    selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    FCarrying = false;
    viewport()->update();
    header()->viewport()->update();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

bool TDataFilesGrid::isGroupRow(int row) const
{
    return FProxy->groupModel()->isGroup(FProxy->mapToSource(model()->index(row, 0)));
}

// Ends at the first row that is not a group, so an ungrouped list is left as it is.
void TDataFilesGrid::spanGroups(int groups, bool on)
{
    for (int g = 0; g < groups && isGroupRow(g); ++g)
        setFirstColumnSpanned(g, QModelIndex(), on);
}

// With a precision of 1000, a screen 1080 high and no scrolling, 1080 + 2000 + 2 = 3082 rows are
// needed. Groups of 99 rows count 100 each with their caption, so 31 groups are returned. A
// negative precision means that fitting reads all rows, so all groups are needed.
int TDataFilesGrid::groupsLaidOutFirst(int groups) const
{
    const int precision = header()->resizeContentsPrecision();
    if (precision < 0)
        return groups;
    // Counted in view rows, with a pixel for a row's height: the screen may still grow to its full
    // height. The fitting reads `precision` data rows; at worst every other view row is a group.
    const int screenHeight = screen() ? screen()->geometry().height() : 0;
    const qint64 needed = qint64(verticalScrollBar()->value()) + std::max(viewport()->height(), screenHeight)
        + 2 * qint64(precision) + 2;
    qint64 rows = 0;
    for (int g = 0; g < groups; ++g) {
        rows += 1 + model()->rowCount(model()->index(g, 0));
        if (rows >= needed)
            return g + 1;
    }
    return groups;
}

void TDataFilesGrid::expandAllGroups()
{
    // Laying out 100,000 rows again would change nothing.
    if (FAllExpanded)
        return;
    // A second pass still due from an earlier call is dropped, since this call decides anew how
    // many groups to lay out first.
    FPendingGroups = false;
    FPendingLayout->stop();
    const int top = model() ? model()->rowCount() : 0;
    // The first row stands for the whole top level. Without groups everything is expanded in one
    // pass and no expanders are drawn at the root.
    const bool grouped = top > 0 && isGroupRow(0);
    setRootIsDecorated(grouped);
    const int first = grouped ? groupsLaidOutFirst(top) : top;
    if (first < top) {
        // Expanding while a layout is due only notes the group, and the one layout that follows
        // walks the rows of these groups alone.
        scheduleDelayedItemsLayout();
        for (int g = 0; g < first; ++g)
            expand(model()->index(g, 0));
        // Lays the noted groups out now instead of when control returns to the event loop, so that
        // spanning can follow at once.
        executeDelayedItemsLayout();
        spanGroups(first, true);
        FFirstGroups = first;
        // FAllExpanded stays false here; layOutPendingGroups() sets it once the remaining groups
        // are done.
        FPendingGroups = true;
        return;
    }
    // Laid out before the captions span their rows: a layout with spanning rows looks each of
    // its rows up among them, while a span set afterwards changes only its own row.
    expandAll();
    spanGroups(top, true);
    FAllExpanded = true;
}

void TDataFilesGrid::layOutPendingGroups()
{
    // Takes the flag and clears it in one step, so a late timer finds nothing to do.
    if (!std::exchange(FPendingGroups, false))
        return;
    // The first groups span already, and the layout in expandAll() is slow with spanning rows, so
    // their spans are lifted and set again for all groups afterwards.
    spanGroups(FFirstGroups, false);
    expandAll();
    spanGroups(model()->rowCount(), true);
    FAllExpanded = true;
}

void TDataFilesGrid::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    // Starting only after the paint puts the first screen in front of the user before the long
    // layout. A timer already running is left alone, since start() would begin its wait again.
    if (FPendingGroups && !FPendingLayout->isActive())
        FPendingLayout->start();
}

void TDataFilesGrid::focusFirstRow()
{
    // NoUpdate moves the keyboard position without selecting the row, so no box becomes checked.
    if (model() && model()->rowCount() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void TDataFilesGrid::fitColumnsToContents()
{
    // Both delegates keep measured sizes for this one run only; switching off empties them, so
    // later changes of text or font are not met with old sizes.
    FDelegate->setMeasuringOnce(true);
    FCheckDelegate->setMeasuringOnce(true);
    for (int c = 0; c < header()->count(); ++c)
        if (!header()->isSectionHidden(c))
            resizeColumnToContents(c);
    FDelegate->setMeasuringOnce(false);
    FCheckDelegate->setMeasuringOnce(false);
}

// A row that is selected itself is checked without counting. For a group that is not, two selected
// rows of five give partly checked and all five give checked; a data row has no children and falls
// to unchecked.
Qt::CheckState TDataFilesGrid::rowCheckState(const QModelIndex& index) const
{
    const QModelIndex first = index.sibling(index.row(), 0);
    if (selectionModel()->isSelected(first))
        return Qt::Checked;
    const int n = model()->rowCount(first);
    int selected = 0;
    for (int i = 0; i < n; ++i)
        if (selectionModel()->isSelected(model()->index(i, 0, first)))
            ++selected;
    if (selected == 0)
        return Qt::Unchecked;
    return selected == n ? Qt::Checked : Qt::PartiallyChecked;
}

Qt::CheckState TDataFilesGrid::headerCheckState() const
{
    // Answers the common case of no selection at once; otherwise the loop ends at the first
    // top-level row that is not selected.
    if (!model() || !selectionModel()->hasSelection())
        return Qt::Unchecked;
    const int top = model()->rowCount();
    for (int g = 0; g < top; ++g)
        if (!selectionModel()->isRowSelected(g, QModelIndex()))
            return Qt::PartiallyChecked;
    return top > 0 ? Qt::Checked : Qt::Unchecked;
}

// ---------------------------------------------------------------------------------------------

void TDataFilesDelegate::setMeasuringOnce(bool on)
{
    FMeasuringOnce = on;
    FSizes.clear();
}

QSize TDataFilesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!FMeasuringOnce)
        return QStyledItemDelegate::sizeHint(option, index);
    // One delegate may serve several columns.
    const QString key = QString::number(index.column()) + QLatin1Char('|') + index.data().toString();
    auto it = FSizes.constFind(key);
    if (it == FSizes.cend())
        it = FSizes.insert(key, QStyledItemDelegate::sizeHint(option, index));
    return it.value();
}

TDataFilesCheckDelegate::TDataFilesCheckDelegate(TDataFilesGrid* grid) : TDataFilesDelegate(grid), FGrid(grid) {}

void TDataFilesCheckDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base call fills the option from the model, so the check state has to be set after it to
    // hold.
    QStyledItemDelegate::initStyleOption(option, index);
    option->features |= QStyleOptionViewItem::HasCheckIndicator;
    option->checkState = FGrid->rowCheckState(index);
}

// ---------------------------------------------------------------------------------------------

TDataFilesHeader::TDataFilesHeader(TDataFilesGrid* grid) : QHeaderView(Qt::Horizontal, grid), FGrid(grid) {}

// Painting, width and mouse handling all take the box from here, so the place that reacts to a
// click matches the one drawn.
QRect TDataFilesHeader::checkRect(const QRect& section) const
{
    QStyleOptionButton option;
    const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    return QRect(section.left() + 4, section.center().y() - box.height() / 2, box.width(), box.height());
}

void TDataFilesHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (logicalIndex != 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The caption moves right of the box.
    painter->save();
    QStyleOptionHeader header;
    initStyleOption(&header);
    header.rect = rect;
    header.section = logicalIndex;
    header.text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const QRect box = checkRect(rect);
    style()->drawControl(QStyle::CE_HeaderSection, &header, painter, this);
    // The label starts 8 pixels plus the box width from the left: 4 before the box and 4 behind
    // it. A 16 pixel box puts it at 24.
    header.rect = rect.adjusted(box.width() + 8, 0, 0, 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &header, painter, this);
    QStyleOptionButton check;
    check.rect = box;
    check.state = QStyle::State_Enabled;
    switch (FGrid->headerCheckState()) {
    case Qt::Checked: check.state |= QStyle::State_On; break;
    case Qt::PartiallyChecked: check.state |= QStyle::State_NoChange; break;
    default: check.state |= QStyle::State_Off; break;
    }
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, this);
    painter->restore();
}

// Adds the same box width plus 8 that paintSection() takes from the caption; if the two differed,
// a fitted first column would cut its caption or leave a gap.
QSize TDataFilesHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Room for the check box in front of the caption.
    if (logicalIndex == 0)
        size.rwidth() += checkRect(QRect(0, 0, 0, size.height())).width() + 8;
    return size;
}

void TDataFilesHeader::mousePressEvent(QMouseEvent* event)
{
    const int logical = logicalIndexAt(event->position().toPoint());
    if (logical == 0) {
        const QRect section(sectionViewportPosition(0), 0, sectionSize(0), height());
        // The box reacts 3 pixels beyond its edge on each side. A partly checked box selects
        // everything, and only a fully checked one clears.
        if (checkRect(section).adjusted(-3, -3, 3, 3).contains(event->position().toPoint())) {
            FGrid->selectAllRows(FGrid->headerCheckState() != Qt::Checked);
            // The base class does not see this press, so it starts no click or resize of the
            // section.
            return;
        }
    }
    QHeaderView::mousePressEvent(event);
}

} // namespace quv
