/*
 * Builds and reads check trees of two levels, with logger rows at the top and their rows directly
 * below. A logger row carries its controller's ID as data in column 0, and ControllerOfRow looks
 * that ID up in the controller list on each call. The ticks live in the items alone: setting and
 * testing them walks the top-level rows and their direct children and goes no deeper.
 */
#include "setup/wizards/ucSelectionTree.h"

#include "control/ubController.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>

namespace quv {

QTreeWidget* CreateSelectionTree(QWidget* parent, int columns)
{
    // The parent owns the tree and deletes it with itself.
    auto* tree = new QTreeWidget(parent);
    tree->setColumnCount(columns);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setUniformRowHeights(true);
    tree->setMinimumSize(520, 300);
    return tree;
}

QTreeWidgetItem* AddLoggerRow(QTreeWidget* tree, int nameColumn, std::int32_t controllerID, std::uint32_t serial)
{
    auto* row = new QTreeWidgetItem(tree);
    // With the automatic third state a logger's box follows its rows and shows partly ticked when
    // they differ.
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    // Stored as a number, not as text, so that ControllerOfRow gets it back with toInt.
    row->setData(0, Qt::DisplayRole, controllerID);
    row->setText(nameColumn, QStringLiteral("SN") + QString::number(serial));
    row->setIcon(nameColumn, LoggerRowIcon());
    // Qt draws a check box only once the item has a check state, so the unticked state has to be
    // set as well.
    row->setCheckState(nameColumn, Qt::Unchecked);
    return row;
}

TController* ControllerOfRow(const QTreeWidgetItem& row, int idColumn)
{
    const int index = ControllerList().findID(row.data(idColumn, Qt::DisplayRole).toInt());
    return index >= 0 ? ControllerList().getItem(index) : nullptr;
}

void SetAllLoggersChecked(QTreeWidget* tree, int checkColumn, bool checked)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* logger = tree->topLevelItem(i);
        logger->setCheckState(checkColumn, checked ? Qt::Checked : Qt::Unchecked);
        // A logger without rows below keeps no tick of its own.
        for (int k = 0; k < logger->childCount(); ++k)
            logger->child(k)->setCheckState(checkColumn, checked ? Qt::Checked : Qt::Unchecked);
    }
}

// A logger without rows below does not count, even if its own box is ticked.
bool AnyChildChecked(const QTreeWidget* tree, int checkColumn)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* logger = tree->topLevelItem(i);
        for (int k = 0; k < logger->childCount(); ++k)
            if (logger->child(k)->checkState(checkColumn) == Qt::Checked)
                return true;
    }
    return false;
}

void FitSelectionColumns(QTreeWidget* tree)
{
    for (int c = 0; c < tree->columnCount(); ++c)
        if (!tree->isColumnHidden(c))
            tree->resizeColumnToContents(c);
}

QIcon LoggerRowIcon()
{
    return QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon);
}

QIcon ChannelRowIcon(int index)
{
    static const QColor colours[6] = {QColor(0x2b, 0x57, 0x9a), QColor(0xc0, 0x39, 0x2b), QColor(0x27, 0xae, 0x60),
                                      QColor(0xe6, 0x7e, 0x22), QColor(0x8e, 0x44, 0xad), QColor(0x16, 0xa0, 0x85)};
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content; without the fill, the area around the dot could show
    // anything.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The double remainder keeps negative indexes inside the table: 7 gives 1, and -1 gives 5
    // where a plain % would give -1.
    painter.setBrush(colours[((index % 6) + 6) % 6]);
    painter.drawEllipse(3, 3, 10, 10);
    return QIcon(pixmap);
}

} // namespace quv
