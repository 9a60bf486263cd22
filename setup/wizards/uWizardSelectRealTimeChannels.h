#pragma once
// The choice of the channels the live view shows: every logger marked for live data with its
// enabled channels, none ticked at first. Finish writes the ticks into the channels' RTSelected
// flags of the live models. Rows keep the controller's ID and the channel's index, both checked
// again at Finish.

#include "gui/ubWizard.h"

class QPushButton;
class QTreeWidget;

namespace quv {

class TWizardSelectRealTimeChannels : public TBaseWizard {
public:
    TWizardSelectRealTimeChannels(QWidget* AOwner, TBaseController* InController);

    enum Column { colControllerID = 0, colName = 1, colUnit = 2, colSN = 3, colTag = 4 };

    QTreeWidget* trlChannelSelection = nullptr;
    QPushButton* btnUnselectAll = nullptr;
    QPushButton* btnSelectAll = nullptr;

    void btnSelectAllClick();
    void btnUnselectAllClick();

protected:
    void FormShow() override;
    int ApplyWizzard() override;
    void loadLanguageRes() override;
    bool setValues() override { return true; }

private:
    void fillTree();
    void updateFinish();
};

} // namespace quv
