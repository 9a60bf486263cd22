#pragma once
// The check trees of the selection wizards: one row per logger ("SN" and its serial) with its
// records or channels below, a logger's box ticking all of its rows. Rows keep the controller's
// ID, never a pointer, so that a logger freed while a wizard is open is simply not found.

#include <QIcon>
#include <cstdint>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace quv {

class TController;

// A tree with `columns` columns, whole-row selection and check boxes.
QTreeWidget* CreateSelectionTree(QWidget* parent, int columns);
// A logger row; its check box ticks and unticks the rows below it. The controller ID goes into
// column 0 (hidden by the caller).
QTreeWidgetItem* AddLoggerRow(QTreeWidget* tree, int nameColumn, std::int32_t controllerID, std::uint32_t serial);
// The controller a row names by ID in idColumn; none when it is gone.
TController* ControllerOfRow(const QTreeWidgetItem& row, int idColumn);
void SetAllLoggersChecked(QTreeWidget* tree, int checkColumn, bool checked);
// True when any row below a logger row is ticked.
bool AnyChildChecked(const QTreeWidget* tree, int checkColumn);
void FitSelectionColumns(QTreeWidget* tree);
// The pictures of the rows: the logger's, and the channels' in turn (index mod 6).
QIcon LoggerRowIcon();
QIcon ChannelRowIcon(int index);

} // namespace quv
