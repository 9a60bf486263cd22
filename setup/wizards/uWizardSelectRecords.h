#pragma once
// The choice of the recordings to read out: every logger marked for readout with its recordings,
// the first recording of each ticked. Finish writes the ticks into the loggers' record lists.
// Rows keep the controller's ID, not a pointer: a logger that went while the wizard was open is
// skipped at Finish.

#include "gui/ubWizard.h"

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quv {

class TWizardSelectRecords : public TBaseWizard {
public:
    TWizardSelectRecords(QWidget* AOwner, TBaseController* InController);

    // Columns of the tree.
    enum Column { colControllerID = 0, colRecord = 1, colStartTime = 2, colPages = 3 };

    QTreeWidget* trlRecordSelection = nullptr;
    QPushButton* btnSelectAllWithSameStart = nullptr;
    QPushButton* btnUnselectAll = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QMenu* PopupMenu1 = nullptr;

    void btnSelectAllClick();
    void btnUnselectAllClick();
    void btnSelectAllWithSameStartClick();
    // The menu's "same start time" on the record row under a point of the tree's viewport.
    void selectSameStartAt(QPoint viewportPos);

protected:
    void FormShow() override;
    int ApplyWizzard() override;
    void loadLanguageRes() override;
    bool setValues() override { return true; }

private:
    void fillTree();
    void setAllChecked(bool checked);
    void selectSameStartAs(const QTreeWidgetItem* record);
    void updateFinish();
    void focusChanged(QTreeWidgetItem* current);

    QTreeWidgetItem* FFocusedNode = nullptr;
};

} // namespace quv
