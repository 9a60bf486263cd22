/*
 * Lets the user pick the enabled channels to show live. The tree is built anew on each show, and
 * its ticks are the only record of the choice until ApplyWizzard copies them into the live models.
 * Rows hold no pointers but a controller ID, a serial number and a channel index in hidden
 * columns, so a logger may go while the wizard is open. Each change of a tick lets updateFinish
 * decide whether Finish is available.
 */
#include "setup/wizards/uWizardSelectRealTimeChannels.h"

#include "comm/ubQuvPorts.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubQUV.h"
#include "core/ubQUVChannel.h"
#include "core/ubQuvID.h"
#include "setup/wizards/ucSelectionTree.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

namespace quv {

TWizardSelectRealTimeChannels::TWizardSelectRealTimeChannels(QWidget* AOwner, TBaseController* InController)
    : TBaseWizard(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSelectRealTimeChannels"));
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    trlChannelSelection = CreateSelectionTree(page, 5);
    trlChannelSelection->setObjectName(QStringLiteral("trlChannelSelection"));
    // These columns identify a row for ApplyWizzard and mean nothing to the user. The 5 columns
    // created above must match the Column enum.
    for (const int hidden : {int(colControllerID), int(colSN), int(colTag)})
        trlChannelSelection->setColumnHidden(hidden, true);
    layout->addWidget(trlChannelSelection, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnUnselectAll = new QPushButton(page);
    btnUnselectAll->setObjectName(QStringLiteral("btnUnselectAll"));
    btnSelectAll = new QPushButton(page);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    for (QPushButton* b : {btnUnselectAll, btnSelectAll}) {
        b->setMinimumWidth(100);
        // Keeps Enter from pressing one of these buttons as the dialog's default and changing all
        // ticks at once.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    addPage(page);

    QObject::connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    QObject::connect(btnUnselectAll, &QPushButton::clicked, this, [this] { btnUnselectAllClick(); });
    QObject::connect(trlChannelSelection, &QTreeWidget::itemChanged, this, [this] { updateFinish(); });
}

void TWizardSelectRealTimeChannels::loadLanguageRes()
{
    TBaseWizard::loadLanguageRes();
    setWindowTitle(LoadLangText(ltSelectChannels));
    setPageHeader(0, LoadLangText(ltSelectChannelsForLiveData), LoadLangText(ltSelectTheChannelsYouWant));
    trlChannelSelection->setHeaderLabels({QStringLiteral("Controller ID"), LoadLangText(ltName_536),
                                          LoadLangText(ltUnit_532), QStringLiteral("SN"), QString()});
    btnUnselectAll->setText(LoadLangText(ltUnselectAll));
    btnSelectAll->setText(LoadLangText(ltSelectAll));
}

void TWizardSelectRealTimeChannels::FormShow()
{
    TBaseWizard::FormShow();
    // Filling on every show matches the rows to the controller list of that moment and drops
    // earlier ticks.
    fillTree();
}

void TWizardSelectRealTimeChannels::fillTree()
{
    // Every text, icon and tick set below would otherwise emit itemChanged and run updateFinish on
    // a half-built tree. The one call at the end takes their place.
    const QSignalBlocker blocker(trlChannelSelection);
    trlChannelSelection->clear();
    TControllerList& list = ControllerList();
    for (int i = 0; i < list.Count(); ++i) {
        TController* controller = list.getItem(i);
        // The cast gives null both for a controller without a model and for a model of another
        // type, so the single test below covers both.
        const auto* model = dynamic_cast<const TQUV*>(controller->QUV());
        if (!controller->RTSelected() || !model)
            continue;
        // Added before the channels are looked at, so a logger without enabled channels still
        // appears, with no rows beneath it.
        QTreeWidgetItem* logger
            = AddLoggerRow(trlChannelSelection, colName, controller->ControllerID(), model->SN);
        const TChannelListQUV& channels = model->Channels();
        for (int j = 0; j < channels.Count(); ++j) {
            const TChannelQUV* channel = channels.getItem(j);
            if (!channel->Enabled)
                continue;
            auto* row = new QTreeWidgetItem(logger);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setData(colControllerID, Qt::DisplayRole, controller->ControllerID());
            row->setText(colName, channel->getName());
            row->setText(colUnit, channel->GetUnit());
            row->setText(colSN, QString::number(model->SN));
            // The index in the full channel list, not the row's position: with channel 1 disabled,
            // the second row carries 2.
            row->setData(colTag, Qt::DisplayRole, j);
            row->setIcon(colName, ChannelRowIcon(j));
            // Setting a state is also what makes Qt draw the check box. The channel's present
            // RTSelected is not consulted.
            row->setCheckState(colName, Qt::Unchecked);
        }
        logger->setExpanded(true);
    }
    FitSelectionColumns(trlChannelSelection);
    // A fitted width of 40 becomes 75 and one of 300 becomes 250.
    trlChannelSelection->setColumnWidth(colUnit, std::clamp(trlChannelSelection->columnWidth(colUnit), 75, 250));
    updateFinish();
}

void TWizardSelectRealTimeChannels::btnSelectAllClick()
{
    SetAllLoggersChecked(trlChannelSelection, colName, true);
    // Called directly, so Finish is right whether or not the helper lets itemChanged through.
    updateFinish();
}

void TWizardSelectRealTimeChannels::btnUnselectAllClick()
{
    SetAllLoggersChecked(trlChannelSelection, colName, false);
    updateFinish();
}

void TWizardSelectRealTimeChannels::updateFinish()
{
    btnFinish->setEnabled(AnyChildChecked(trlChannelSelection, colName));
}

// Ticked and unticked rows are both written, so a channel left unticked loses an earlier mark.
// Disabled channels have no row and keep their flag.
int TWizardSelectRealTimeChannels::ApplyWizzard()
{
    for (int i = 0; i < trlChannelSelection->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* logger = trlChannelSelection->topLevelItem(i);
        TController* controller = ControllerOfRow(*logger, colControllerID);
        // A logger that went while the wizard was open, and loggers of other known device
        // classes, are not written.
        if (!controller || IsKnownClass(controller->QuvPort().id_class))
            continue;
        // Serial number, channel index and choice of each row, for the live copy to match.
        struct Choice {
            QString serial;
            int channel;
            bool selected;
        };
        std::vector<Choice> choices;
        for (int k = 0; k < logger->childCount(); ++k) {
            const QTreeWidgetItem* row = logger->child(k);
            choices.push_back({row->text(colSN), row->data(colTag, Qt::DisplayRole).toInt(),
                               row->checkState(colName) == Qt::Checked});
        }
        // The choice goes to the live copy so that a refresh under way keeps it.
        controller->Copies().editLive([choices](TQUV& model) {
            // The lambda works on its own copy of the choices and needs no tree row. The live
            // model may differ from the one the tree was built from, so a row counts only if the
            // serial number still matches and the index exists: with 4 channels, index 4 is passed
            // over.
            for (const Choice& c : choices)
                if (c.serial == QString::number(model.SN) && c.channel >= 0 && c.channel < model.Channels().Count())
                    model.Channels().getItem(c.channel)->RTSelected = c.selected;
        });
    }
    return wrKeptInMemory;
}

} // namespace quv
