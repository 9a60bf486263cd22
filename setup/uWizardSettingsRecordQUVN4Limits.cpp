// The two threshold pages of the second family's recording wizard: whether thresholds are used,
// and the table of each listed channel's thresholds with its recording, alarm and BLE condition,
// the alarm output and the reset to the values the wizard opened with.
#include "setup/uWizardSettingsRecordQUVN4.h"

#include "control/uQUVN4.h"
#include "core/uLangText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quv {

namespace {

using W = TWizardSettingsRecordQUVN4;

constexpr int kLoadedValueRole = Qt::UserRole;     // the threshold as read
constexpr int kLoadedTextRole = Qt::UserRole + 1;  // the text it was shown as
// Bit of LIMIT_CFG0 that holds the alarm output choice: set for the second entry of
// cbxLimitAlarmOutput, clear for the first.
constexpr std::uint16_t kAlarmOutputOpen = 0x0001;

// An optional minus, digits, and optionally the program's decimal separator with more digits.
QRegularExpression thresholdMask()
{
    // With a comma as separator, "-12,5" and "7" fit, while "12," and ",5" do not, because digits
    // are required on both sides. The separator is escaped so that it stands for itself. The
    // pattern has no anchors; a caller that matches by hand must add them.
    return QRegularExpression(QStringLiteral("-?\\d+([%1]\\d+)?")
                                  .arg(QRegularExpression::escape(QString(FormatSettings().DecimalSeparator))));
}

QStringList itemsOfColumn(int column)
{
    // An empty list tells the delegate that the column has no fixed choices.
    switch (column) {
    case W::tcLimitCondRecord: return W::recordConditionItems();
    case W::tcLimitCondAlarm: return W::alarmConditionItems();
    case W::tcLimitBLELimit: return W::bleConditionItems();
    default: return {};
    }
}

// In-place editors of the table: a masked line for T1 and T2, a fixed list for the conditions.
class TLimitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList items = itemsOfColumn(index.column());
        if (!items.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->addItems(items);
            return combo;
        }
        if (index.column() == W::tcLimitL1 || index.column() == W::tcLimitL2) {
            auto* edit = new QLineEdit(parent);
            edit->setValidator(new QRegularExpressionValidator(thresholdMask(), edit));
            return edit;
        }
        // The remaining columns hold items without the editable flag, so the view normally asks
        // for no editor there.
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The cell keeps the condition as text, so the matching entry is looked up by its
            // wording.
            combo->setCurrentIndex(ComboIndexOfText(itemsOfColumn(index.column()), index.data().toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // Written as text, not as an index; storeLimits turns the text back into a code.
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Leaving out Qt::ItemIsEditable keeps the cell closed although the table reacts to every edit
    // trigger.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* thresholdItem(double value)
{
    auto* item = new QTableWidgetItem(ThresholdText(value));
    // The exact number and its displayed text are kept beside the cell text, so thresholdOfItem
    // can later tell an untouched cell from an edited one.
    item->setData(kLoadedValueRole, value);
    item->setData(kLoadedTextRole, item->text());
    return item;
}

// A threshold as the table holds it: the loaded value while its text is untouched (a value the
// cell cannot show exactly stays as read), else the typed number when the mask takes it.
std::optional<double> thresholdOfItem(const QTableWidgetItem* item)
{
    if (!item)
        return std::nullopt;
    // If 0.126 were shown as "0.13", an untouched cell would still give 0.126 and not the rounded
    // number. Typing the same text again counts as untouched too. The validity check keeps a cell
    // without the stored text from matching by accident.
    if (item->data(kLoadedTextRole).isValid() && item->text() == item->data(kLoadedTextRole).toString())
        return item->data(kLoadedValueRole).toDouble();
    const QRegularExpression whole(QRegularExpression::anchoredPattern(thresholdMask().pattern()));
    // The whole text must fit, apart from spaces around it: an empty cell or a lone minus gives no
    // value, which limitsProblem reports.
    if (!whole.match(item->text().trimmed()).hasMatch())
        return std::nullopt;
    return ThresholdOf(item->text());
}

// Listed: an enabled fixed channel whose task is not the fixed-interval task. A task number
// outside the task list excludes nothing.
bool isLimitListed(const TQUVN4& model, const TChannelQUV& channel)
{
    if (!channel.Enabled || channel.FlexChannelType != 0)
        return false;
    const int task = channel.MTaskNo;
    // The range checks come first because getItem must not see a bad index. With three tasks,
    // numbers 0 to 2 are looked up, while -1 or 3 leaves the channel listed.
    return task < 0 || task >= model.Tasks().Count() || model.Tasks().getItem(task)->ID != 29;
}

} // namespace

QString TWizardSettingsRecordQUVN4::recordConditionText(int code)
{
    // storeLimits searches for this text in recordConditionItems, so both must use the same
    // wording for a code. The alarm and BLE pairs depend on the same rule.
    return TQUV::getLimitRecConditionText(code);
}

QString TWizardSettingsRecordQUVN4::alarmConditionText(int code)
{
    return TQUV::getLimitAlarmConditionText(code);
}

QString TWizardSettingsRecordQUVN4::bleConditionText(int code)
{
    return TQUV::getLimitBleConditionText(code);
}

QStringList TWizardSettingsRecordQUVN4::recordConditionItems()
{
    // The position of an entry is the code that gets stored: the first is 0, the second 1. A
    // translation must therefore keep the order of the entries.
    return LangTextItems(LoadLangText(ltAlwaysLtT2GtT2));
}

QStringList TWizardSettingsRecordQUVN4::alarmConditionItems()
{
    return LangTextItems(LoadLangText(ltOffLtT1GtT1));
}

QStringList TWizardSettingsRecordQUVN4::bleConditionItems()
{
    return LangTextItems(LoadLangText(ltNeverLikeAlarmLikeRecording));
}

void TWizardSettingsRecordQUVN4::buildLimitsUsePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpLimitsUse"));
    auto* layout = new QVBoxLayout(page);
    lblUseLimits = new QLabel(page);
    lblUseLimits->setObjectName(QStringLiteral("lblUseLimits"));
    layout->addWidget(lblUseLimits);
    auto* choice = new QWidget(page);
    auto* radios = new QVBoxLayout(choice);
    radios->setContentsMargins(16, 0, 0, 0);
    // Both radio buttons have the same parent widget, which is what makes Qt treat them as
    // mutually exclusive.
    rbtnUseLimitsEdit = new QRadioButton(choice);
    rbtnUseLimitsEdit->setObjectName(QStringLiteral("rbtnUseLimitsEdit"));
    rbtnUseLimitsNoAll = new QRadioButton(choice);
    rbtnUseLimitsNoAll->setObjectName(QStringLiteral("rbtnUseLimitsNoAll"));
    radios->addWidget(rbtnUseLimitsEdit);
    radios->addWidget(rbtnUseLimitsNoAll);
    rbtnUseLimitsNoAll->setChecked(true);
    layout->addWidget(choice);
    layout->addStretch(1);
    addPage(page);
}

void TWizardSettingsRecordQUVN4::buildLimitsEditPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpLimitsEdit"));
    auto* layout = new QVBoxLayout(page);
    qgTableLimits = new QTableWidget(0, kLimitColumns, page);
    qgTableLimits->setObjectName(QStringLiteral("qgTableLimits"));
    // The table does not take ownership of a delegate set this way; having the table as parent is
    // what frees it.
    qgTableLimits->setItemDelegate(new TLimitsDelegate(qgTableLimits));
    qgTableLimits->setEditTriggers(QAbstractItemView::AllEditTriggers);
    qgTableLimits->setSelectionMode(QAbstractItemView::SingleSelection);
    qgTableLimits->verticalHeader()->hide();
    // Columns fit their content (the thresholds at least 50 pixels); the name takes the rest.
    qgTableLimits->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets the mode of every column and would undo the stretch.
    qgTableLimits->horizontalHeader()->setSectionResizeMode(tcChannelName, QHeaderView::Stretch);
    qgTableLimits->horizontalHeader()->setMinimumSectionSize(50);
    layout->addWidget(qgTableLimits, 1);

    auto* strip = new QHBoxLayout;
    cbgLimitAlarmOutput = new QGroupBox(page);
    cbgLimitAlarmOutput->setObjectName(QStringLiteral("cbgLimitAlarmOutput"));
    auto* output = new QHBoxLayout(cbgLimitAlarmOutput);
    cbxLimitAlarmOutput = new QComboBox(cbgLimitAlarmOutput);
    cbxLimitAlarmOutput->setObjectName(QStringLiteral("cbxLimitAlarmOutput"));
    lblLimitAlarmOutput = new QLabel(cbgLimitAlarmOutput);
    lblLimitAlarmOutput->setObjectName(QStringLiteral("lblLimitAlarmOutput"));
    output->addWidget(cbxLimitAlarmOutput);
    output->addWidget(lblLimitAlarmOutput);
    strip->addWidget(cbgLimitAlarmOutput);
    strip->addStretch(1);
    btnResetLimitsToDefault = new QPushButton(page);
    btnResetLimitsToDefault->setObjectName(QStringLiteral("btnResetLimitsToDefault"));
    strip->addWidget(btnResetLimitsToDefault, 0, Qt::AlignBottom);
    layout->addLayout(strip);

    auto* info = new QHBoxLayout;
    auto* picture = new QLabel(page);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    info->addWidget(picture);
    auto* memoColumn = new QVBoxLayout;
    memLimitsInfo = AddInfoMemo(*page, *memoColumn, "memLimitsInfo");
    memLimitsInfo->setMinimumHeight(140);
    info->addLayout(memoColumn, 1);
    layout->addLayout(info);
    addPage(page);
    QObject::connect(btnResetLimitsToDefault, &QPushButton::clicked, this, [this] { btnResetLimitsToDefaultClick(); });
}

void TWizardSettingsRecordQUVN4::loadLimitsLanguageRes()
{
    setPageHeader(wzpLimitsUse, LoadLangText(ltUseThresholds), LoadLangText(ltUsingThresholdsCanTriggerAlarms));
    lblUseLimits->setText(LoadLangText(ltWouldYouLikeToDefine));
    rbtnUseLimitsNoAll->setText(LoadLangText(ltDoNotUseThresholds));
    rbtnUseLimitsEdit->setText(LoadLangText(ltSetThresholds));
    setPageHeader(wzpLimitsEdit, LoadLangText(ltThresholds_375), LoadLangText(ltDefineTheThresholdsS1And));
    memLimitsInfo->setPlainText(LoadLangText(ltYouCanDefineAChannels));
    cbgLimitAlarmOutput->setTitle(LoadLangText(ltAlarmOutput));
    lblLimitAlarmOutput->setText(LoadLangText(ltOnAlarm));
    // Emptied first so that loading the texts again does not double the entries. This also loses
    // the selection, so fillLimitsGrid has to set it afterwards.
    cbxLimitAlarmOutput->clear();
    // The order is fixed by the bit: index 0 means clear and index 1 means set, both when filling
    // and when storing.
    cbxLimitAlarmOutput->addItems({LoadLangText(ltClosed0V), LoadLangText(ltOpen3V)});
    btnResetLimitsToDefault->setText(LoadLangText(ltResetToDefaultValues));
    // The labels must stand in the order of the column constants; limitsProblem also quotes them
    // to name the faulty cell.
    qgTableLimits->setHorizontalHeaderLabels(
        {LoadLangText(ltID_306), LoadLangText(ltName_536), LoadLangText(ltT1), LoadLangText(ltT2),
         LoadLangText(ltUnit_532), LoadLangText(ltCrossChannel), LoadLangText(ltRecordingCondition),
         LoadLangText(ltAlarmCondition), LoadLangText(ltBLECondition)});
}

void TWizardSettingsRecordQUVN4::fillLimitsGrid(const TQUVN4& model)
{
    cbgLimitAlarmOutput->setVisible(model.hasExternalControl());
    const bool ble = model.hasBleLimits();
    qgTableLimits->setColumnHidden(tcLimitBLELimit, !ble);
    cbxLimitAlarmOutput->setCurrentIndex((model.LIMIT_CFG0 & kAlarmOutputOpen) != 0 ? 1 : 0);
    // Removes the rows but keeps columns and headers. The two lists below run parallel to the rows
    // and must be emptied together with them, or row numbers would point to the wrong channels.
    qgTableLimits->setRowCount(0);
    FLimitChannels.clear();
    FLimitStored.clear();
    const TQuvChannelLimit defaults;
    for (int i = 0; i < model.Channels().Count(); ++i) {
        const TChannelQUV& channel = model.Channels()[i];
        if (!isLimitListed(model, channel))
            continue;
        // A limit list shorter than the channel list: the channel shows the defaults.
        const bool stored = i < model.Limits().Count();
        // The limit is found by the channel's index in the full channel list, not by its row,
        // since unlisted channels leave gaps.
        const TQuvChannelLimit& limit = stored ? model.Limits()[i] : defaults;
        const int row = qgTableLimits->rowCount();
        qgTableLimits->insertRow(row);
        auto* id = readOnlyItem(QString());
        // Stored as a number and counted from 1, so the channel with index 0 appears as 1.
        id->setData(Qt::DisplayRole, i + 1);
        qgTableLimits->setItem(row, tcChannelID, id);
        qgTableLimits->setItem(row, tcChannelName, readOnlyItem(channel.getName()));
        qgTableLimits->setItem(row, tcLimitL1, thresholdItem(limit.limit_L1));
        qgTableLimits->setItem(row, tcLimitL2, thresholdItem(limit.limit_L2));
        qgTableLimits->setItem(row, tcChannelUnit, readOnlyItem(channel.GetUnit()));
        auto* global = new QTableWidgetItem;
        // The cell can be ticked but not edited as text, so no editor opens over the check box.
        global->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        global->setCheckState(limit.global_trigger_enabled ? Qt::Checked : Qt::Unchecked);
        qgTableLimits->setItem(row, tcLimitGlobalLimit, global);
        qgTableLimits->setItem(row, tcLimitCondRecord, new QTableWidgetItem(recordConditionText(limit.rec_condition)));
        qgTableLimits->setItem(row, tcLimitCondAlarm, new QTableWidgetItem(alarmConditionText(limit.alarm_condition)));
        // The cell is created even when the column is hidden, because resetLimits writes to it in
        // every row.
        qgTableLimits->setItem(row, tcLimitBLELimit,
                               new QTableWidgetItem(ble ? bleConditionText(limit.ble_condition) : QString()));
        // Maps the row back to its channel: if channel 1 of 0, 1 and 2 is disabled, rows 0 and 1
        // hold channels 0 and 2.
        FLimitChannels.push_back(i);
        FLimitStored.push_back(stored);
    }
}

void TWizardSettingsRecordQUVN4::btnResetLimitsToDefaultClick()
{
    if (const TQUVN4* model = work())
        fillLimitsGrid(*model);
}

void TWizardSettingsRecordQUVN4::resetLimits()
{
    // Sets the alarm output to its first entry and each row to condition code 0 without
    // cross-channel trigger. The T1 and T2 numbers stay as they are, and only the table changes;
    // the model follows in storeLimits.
    cbxLimitAlarmOutput->setCurrentIndex(0);
    for (int row = 0; row < qgTableLimits->rowCount(); ++row) {
        qgTableLimits->item(row, tcLimitCondRecord)->setText(recordConditionText(0));
        qgTableLimits->item(row, tcLimitCondAlarm)->setText(alarmConditionText(0));
        qgTableLimits->item(row, tcLimitGlobalLimit)->setCheckState(Qt::Unchecked);
        qgTableLimits->item(row, tcLimitBLELimit)->setText(bleConditionText(0));
    }
}

QString TWizardSettingsRecordQUVN4::limitsProblem() const
{
    // Stops at the first cell without a usable number, going row by row with T1 before T2. An
    // empty result means that every threshold can be stored.
    for (int row = 0; row < qgTableLimits->rowCount(); ++row) {
        for (const int column : {int(tcLimitL1), int(tcLimitL2)}) {
            const QTableWidgetItem* cell = qgTableLimits->item(row, column);
            if (thresholdOfItem(cell))
                continue;
            // All texts go into one arg call, which replaces the markers in a single pass; a
            // channel name containing "%1" is therefore left intact.
            return QStringLiteral("%1: %2 %3, %4 \"%5\"")
                .arg(LoadLangText(ltMissingNumber), qgTableLimits->item(row, tcChannelID)->text(),
                     qgTableLimits->item(row, tcChannelName)->text(),
                     qgTableLimits->horizontalHeaderItem(column)->text(), cell ? cell->text() : QString());
        }
    }
    return {};
}

void TWizardSettingsRecordQUVN4::storeLimits(TQUVN4& model) const
{
    if (model.hasExternalControl()) {
        // Only this bit is cleared and, if chosen, set again; the other bits of LIMIT_CFG0
        // survive. The cast brings the complement, which is computed as int, back to 16 bits as
        // 0xFFFE.
        model.LIMIT_CFG0 &= static_cast<std::uint16_t>(~kAlarmOutputOpen);
        if (cbxLimitAlarmOutput->currentIndex() == 1)
            model.LIMIT_CFG0 |= kAlarmOutputOpen;
    }
    const QStringList recordItems = recordConditionItems();
    const QStringList alarmItems = alarmConditionItems();
    const QStringList bleItems = bleConditionItems();
    const bool ble = model.hasBleLimits();
    // The smaller count bounds the loop, so a row without an entry in FLimitChannels is never
    // looked up.
    const int rows = std::min(qgTableLimits->rowCount(), static_cast<int>(FLimitChannels.size()));
    for (int row = 0; row < rows; ++row) {
        const int i = FLimitChannels[static_cast<std::size_t>(row)];
        // A row that showed defaults has no limit in the model to write to. The index is checked
        // again because the model passed in need not be the one that filled the table.
        if (!FLimitStored[static_cast<std::size_t>(row)] || i >= model.Limits().Count())
            continue;
        TQuvChannelLimit& limit = model.Limits()[i];
        const auto code = [this, row](const QStringList& items, int column) {
            // The position of the text is the code, so the third entry of a list is stored as 2.
            return static_cast<std::uint8_t>(ComboIndexOfText(items, qgTableLimits->item(row, column)->text()));
        };
        limit.rec_condition = code(recordItems, tcLimitCondRecord);
        limit.alarm_condition = code(alarmItems, tcLimitCondAlarm);
        // Checked before Finish stores anything; a prediction on a copy keeps a cell that is no
        // number as it was.
        limit.limit_L1 = thresholdOfItem(qgTableLimits->item(row, tcLimitL1)).value_or(limit.limit_L1);
        limit.limit_L2 = thresholdOfItem(qgTableLimits->item(row, tcLimitL2)).value_or(limit.limit_L2);
        limit.global_trigger_enabled = qgTableLimits->item(row, tcLimitGlobalLimit)->checkState() == Qt::Checked;
        // Without BLE limits the hidden cells were filled with empty text, which stands for no
        // condition, so the model keeps its own code.
        if (ble)
            limit.ble_condition = code(bleItems, tcLimitBLELimit);
    }
}

} // namespace quv
