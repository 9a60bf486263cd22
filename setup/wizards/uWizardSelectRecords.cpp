/*
 * Lets the user pick the recordings to read out from the loggers marked for it. The tree is
 * rebuilt on each show, and ApplyWizzard writes its ticks into the bSelected flags of the
 * controllers' record lists. The button and the context menu for equal start times both end in
 * selectSameStartAs, which replaces the selection across all loggers. The button works from
 * FFocusedNode, a pointer into the tree that follows the current row and must not outlive it.
 */
#include "setup/wizards/uWizardSelectRecords.h"

#include "control/ubController.h"
#include "control/ubRecordInfo.h"
#include "core/uLangText.h"
#include "core/ubQUV.h"
#include "core/ucQuvDateTime.h"
#include "setup/wizards/ucSelectionTree.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quv {

namespace {

constexpr int kStartRole = Qt::UserRole + 1; // the start time as ns since 2000

} // namespace

TWizardSelectRecords::TWizardSelectRecords(QWidget* AOwner, TBaseController* InController)
    : TBaseWizard(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSelectRecords"));
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    trlRecordSelection = CreateSelectionTree(page, 4);
    trlRecordSelection->setObjectName(QStringLiteral("trlRecordSelection"));
    trlRecordSelection->setColumnHidden(colControllerID, true);
    // Without this policy the tree does not emit customContextMenuRequested, and the menu below
    // would not open.
    trlRecordSelection->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(trlRecordSelection, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSelectAllWithSameStart = new QPushButton(page);
    btnSelectAllWithSameStart->setObjectName(QStringLiteral("btnSelectAllWithSameStart"));
    btnSelectAllWithSameStart->setMinimumWidth(200);
    // Stays off until focusChanged sees a recording become the current row.
    btnSelectAllWithSameStart->setEnabled(false);
    btnUnselectAll = new QPushButton(page);
    btnUnselectAll->setObjectName(QStringLiteral("btnUnselectAll"));
    btnUnselectAll->setMinimumWidth(100);
    btnSelectAll = new QPushButton(page);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnSelectAll->setMinimumWidth(100);
    for (QPushButton* b : {btnSelectAllWithSameStart, btnUnselectAll, btnSelectAll}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    addPage(page);

    PopupMenu1 = new QMenu(this);
    // The action has no slot of its own: exec returns it when it is chosen, and the handler below
    // takes any result but null as that choice.
    QAction* pmItemOptions = PopupMenu1->addAction(QStringLiteral("Select All With Same Start Time"));
    pmItemOptions->setObjectName(QStringLiteral("pmItemOptions"));

    QObject::connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    QObject::connect(btnUnselectAll, &QPushButton::clicked, this, [this] { btnUnselectAllClick(); });
    QObject::connect(btnSelectAllWithSameStart, &QPushButton::clicked, this,
                     [this] { btnSelectAllWithSameStartClick(); });
    QObject::connect(trlRecordSelection, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* current) { focusChanged(current); });
    QObject::connect(trlRecordSelection, &QTreeWidget::itemChanged, this, [this] { updateFinish(); });
    QObject::connect(trlRecordSelection, &QWidget::customContextMenuRequested, this, [this](QPoint pos) {
        const QTreeWidgetItem* row = trlRecordSelection->itemAt(pos);
        // Only record rows have the menu; the request is handled over every other place too.
        if (!row || !row->parent())
            return;
        // A scroll area reports the position in viewport coordinates, so it is mapped through the
        // viewport; mapping through the tree itself would be off by the header's height. The row
        // is looked up again from the position once the menu has closed.
        if (PopupMenu1->exec(trlRecordSelection->viewport()->mapToGlobal(pos)) != nullptr)
            selectSameStartAt(pos);
    });
}

void TWizardSelectRecords::loadLanguageRes()
{
    TBaseWizard::loadLanguageRes();
    setWindowTitle(LoadLangText(ltReadoutRecordings));
    setPageHeader(0, LoadLangText(ltSelectRecordingsToReadOut), LoadLangText(ltUseTheTableBelowTo));
    trlRecordSelection->setHeaderLabels({QStringLiteral("Controller ID"), LoadLangText(ltName_536),
                                         LoadLangText(ltStartTimestamp), LoadLangText(ltPages)});
    btnSelectAllWithSameStart->setText(LoadLangText(ltSelectAllWithSameStart));
    btnUnselectAll->setText(LoadLangText(ltUnselectAll));
    btnSelectAll->setText(LoadLangText(ltSelectAll));
}

void TWizardSelectRecords::FormShow()
{
    TBaseWizard::FormShow();
    fillTree();
}

void TWizardSelectRecords::fillTree()
{
    // The rows are about to be deleted, and with the tree's signals blocked no currentItemChanged
    // arrives to reset the pointer, which would be left dangling.
    FFocusedNode = nullptr;
    const QSignalBlocker blocker(trlRecordSelection);
    trlRecordSelection->clear();
    TControllerList& list = ControllerList();
    for (int i = 0; i < list.Count(); ++i) {
        TController* controller = list.getItem(i);
        // The model is needed for the serial number in the logger row, so a controller without one
        // is left out.
        if (!controller->RecordSelected() || !controller->QUV())
            continue;
        QTreeWidgetItem* logger = AddLoggerRow(trlRecordSelection, colRecord, controller->ControllerID(),
                                               controller->QUV()->SN);
        const TRecordInfoList* records = controller->RecordInfoList();
        // A missing record list leaves the logger row without recordings.
        for (int r = 0; records && r < records->Count(); ++r) {
            const TBaseRecordInfo* record = records->GetItem(r);
            auto* row = new QTreeWidgetItem(logger);
            row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
            row->setData(colControllerID, Qt::DisplayRole, controller->ControllerID());
            // The index from 0 is kept beside the number shown: the row reading 3 stands for
            // GetItem(2), and ApplyWizzard relies on this value.
            row->setData(colRecord, Qt::UserRole, r);
            // Records are counted from 1 for the user.
            row->setText(colRecord, QString::number(r + 1));
            // The raw value is kept for comparing, since local times can repeat. When German
            // clocks go back, starts at 00:30 and 01:30 UTC both read 02:30, yet they are
            // different starts.
            row->setData(colStartTime, kStartRole, QVariant::fromValue<qint64>(record->getStartTime()));
            row->setText(colStartTime,
                         FormatDateTimeByIndex(0, UtcToLocal(Ns2000ToDateTime(record->getStartTime()))));
            row->setData(colPages, Qt::DisplayRole, static_cast<qulonglong>(record->getPageCount()));
            // The first recording of each logger starts ticked, so Finish is available at once if
            // there is any recording.
            row->setCheckState(colRecord, r == 0 ? Qt::Checked : Qt::Unchecked);
        }
        logger->setExpanded(true);
    }
    FitSelectionColumns(trlRecordSelection);
    updateFinish();
}

void TWizardSelectRecords::setAllChecked(bool checked)
{
    SetAllLoggersChecked(trlRecordSelection, colRecord, checked);
    updateFinish();
}

void TWizardSelectRecords::btnSelectAllClick()
{
    setAllChecked(true);
}

void TWizardSelectRecords::btnUnselectAllClick()
{
    setAllChecked(false);
}

// Replaces the selection and does not add to it: rows with exactly the same start are ticked and
// all others unticked, in every logger. Starts of 1000 and 1001 ns do not match. Null and logger
// rows are ignored, as a logger row carries no start time.
void TWizardSelectRecords::selectSameStartAs(const QTreeWidgetItem* record)
{
    if (!record || !record->parent())
        return;
    const qint64 start = record->data(colStartTime, kStartRole).toLongLong();
    {
        // The blocker ends with this inner block, so the ticks do not run updateFinish row by row
        // and the single call after it sees the final state.
        const QSignalBlocker blocker(trlRecordSelection);
        for (int i = 0; i < trlRecordSelection->topLevelItemCount(); ++i) {
            QTreeWidgetItem* logger = trlRecordSelection->topLevelItem(i);
            for (int k = 0; k < logger->childCount(); ++k) {
                QTreeWidgetItem* row = logger->child(k);
                const bool same = row->data(colStartTime, kStartRole).toLongLong() == start;
                row->setCheckState(colRecord, same ? Qt::Checked : Qt::Unchecked);
            }
        }
    }
    updateFinish();
}

void TWizardSelectRecords::btnSelectAllWithSameStartClick()
{
    selectSameStartAs(FFocusedNode);
    // Comes back on when another recording becomes current; a click on the row that is already
    // current emits no change.
    btnSelectAllWithSameStart->setEnabled(false);
}

void TWizardSelectRecords::selectSameStartAt(QPoint viewportPos)
{
    // A position over no row gives null, which selectSameStartAs ignores.
    selectSameStartAs(trlRecordSelection->itemAt(viewportPos));
}

void TWizardSelectRecords::focusChanged(QTreeWidgetItem* current)
{
    // Recordings are child rows and loggers top-level ones, so a parent marks a recording. The
    // current row is null when the tree has none.
    const bool isRecord = current && current->parent();
    FFocusedNode = isRecord ? current : nullptr;
    btnSelectAllWithSameStart->setEnabled(isRecord);
}

void TWizardSelectRecords::updateFinish()
{
    btnFinish->setEnabled(AnyChildChecked(trlRecordSelection, colRecord));
}

int TWizardSelectRecords::ApplyWizzard()
{
    // Taken once, so all loggers handled in this run get the same readout time.
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < trlRecordSelection->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* logger = trlRecordSelection->topLevelItem(i);
        TController* controller = ControllerOfRow(*logger, colControllerID);
        TRecordInfoList* records = controller ? controller->RecordInfoList() : nullptr;
        // A logger that went while the wizard was open is skipped.
        if (!records)
            continue;
        for (int k = 0; k < logger->childCount(); ++k) {
            const QTreeWidgetItem* row = logger->child(k);
            const int r = row->data(colRecord, Qt::UserRole).toInt();
            // The list may have become shorter since the tree was filled: with 3 records left, a
            // row that holds index 3 is passed over.
            if (r < 0 || r >= records->Count())
                continue;
            // Unticked rows are written too, which clears a mark from an earlier choice.
            records->GetItem(r)->bSelected = row->checkState(colRecord) == Qt::Checked;
            // The list is stamped once, at its first row, whether or not that row is ticked; a
            // logger without rows gets no new time.
            if (k == 0)
                records->setReadoutTime(now);
        }
    }
    return wrKeptInMemory;
}

} // namespace quv
