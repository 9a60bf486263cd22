// The two threshold pages of the first family's recording wizard: whether thresholds are used,
// and the table of each listed channel's thresholds and conditions with the alarm output.
#include "setup/uWizardSettingsRecordQUVT2.h"

#include "control/uQUVT2.h"
#include "core/uLangText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace quv {

namespace {

// Both roles are written together by thresholdItem. thresholdOfItem compares the cell's text with
// the second to decide whether the first still holds.
constexpr int kLoadedValueRole = Qt::UserRole;     // the threshold as read
constexpr int kLoadedTextRole = Qt::UserRole + 1;  // the text it was shown as
// Bit 0 of LIMIT_CFG0. Set, it selects entry 1 of the alarm output list, clear entry 0; the other
// bits are left alone here.
constexpr std::uint16_t kAlarmOutputOpen = 0x0001;

// Takes an optional sign and digits with a point or a comma, so "-2.5", "3," and ",5" pass, while
// an empty text and "1e5" do not. The pattern has no anchors of its own: ThresholdOf adds them,
// and the validator matches the whole input anyway.
const QRegularExpression& thresholdMask()
{
    static const QRegularExpression mask(QStringLiteral(R"([+-]?((\d+([.,]\d*)?)|([.,]\d+)))"));
    return mask;
}

// In-place editors of the table: a masked line for T1 and T2, a fixed list for the conditions.
class TLimitsDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The column decides the editor: a list for the two condition columns, a masked line for T1
    // and T2, the default editor for the rest. The view asks for an editor only where the item's
    // flags allow editing, so the cells from readOnlyItem never get here.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList items = itemsOf(index.column());
        if (!items.isEmpty()) {
            auto* combo = new QComboBox(parent);
            combo->addItems(items);
            return combo;
        }
        if (index.column() == TWizardSettingsRecordQUVT2::tcLimitL1
            || index.column() == TWizardSettingsRecordQUVT2::tcLimitL2) {
            auto* edit = new QLineEdit(parent);
            edit->setValidator(new QRegularExpressionValidator(thresholdMask(), edit));
            return edit;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The cell holds text, not a code, so the entry is looked up by its words. A text that
            // is not in the list opens on entry 0.
            combo->setCurrentIndex(ComboIndexOfText(itemsOf(index.column()), index.data().toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The text is written back rather than the index, because storeLimits later turns the
            // text into a code.
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // An empty list means that the column has no fixed choices; createEditor relies on this to go
    // on to the other kinds of editor.
    static QStringList itemsOf(int column)
    {
        if (column == TWizardSettingsRecordQUVT2::tcLimitCondRecord)
            return TWizardSettingsRecordQUVT2::recordConditionItems();
        if (column == TWizardSettingsRecordQUVT2::tcLimitCondAlarm)
            return TWizardSettingsRecordQUVT2::alarmConditionItems();
        return {};
    }
};

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Leaving out Qt::ItemIsEditable is what keeps these cells closed, since the table itself
    // reacts to all edit triggers.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QTableWidgetItem* thresholdItem(double value)
{
    auto* item = new QTableWidgetItem(ThresholdText(value));
    item->setData(kLoadedValueRole, value);
    // Takes the text from the item itself, so the later comparison is with exactly what the cell
    // showed.
    item->setData(kLoadedTextRole, item->text());
    return item;
}

// A threshold as the table holds it: the loaded value while its text is untouched (a value the
// cell cannot show exactly, or a value no number, stays as read), else the typed number.
std::optional<double> thresholdOfItem(const QTableWidgetItem* item)
{
    if (!item)
        return std::nullopt;
    // A loaded 1/3 is shown as 0.333333333333333; untouched, it comes back as the full 1/3 and not
    // as the shortened number. Typing the same text again counts as untouched too. A cell without
    // a loaded text is always parsed.
    if (item->data(kLoadedTextRole).isValid() && item->text() == item->data(kLoadedTextRole).toString())
        return item->data(kLoadedValueRole).toDouble();
    return ThresholdOf(item->text());
}

// Listed: an enabled fixed channel whose task is not hidden. A task number outside the task
// list hides nothing.
bool isLimitListed(const TQUVT2& model, const TChannelQUV& channel)
{
    // Both tests come before the task lookup, so a disabled or flexible channel is left out
    // whatever its task says.
    if (!channel.Enabled || channel.FlexChannelType != 0)
        return false;
    const int task = channel.MTaskNo;
    // The two range tests must stay in front: they end the expression before getItem is called
    // with an index such as -1.
    return task < 0 || task >= model.Tasks().Count() || !model.Tasks().getItem(task)->isHidden();
}

} // namespace

// Finds the first entry equal to the value, ignoring case and outer spaces. An unknown value gives
// 0, the same as a match on the first entry, so a caller cannot tell the two apart. storeLimits
// uses the result as the stored code.
int ComboIndexOfText(const QStringList& items, const QString& value)
{
    const QString wanted = value.trimmed();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// Turns typed text into a number, or nothing if it is not one. For example " -2,5 " is trimmed,
// passes the mask, becomes "-2.5" and gives -2.5. The decimal sign may be a point or a comma
// whatever the format settings say.
std::optional<double> ThresholdOf(const QString& text)
{
    // Anchored because a bare match would also accept text that merely contains a number, such as
    // "12abc".
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(thresholdMask().pattern()));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    QString normal = trimmed;
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    // The mask allows a trailing decimal sign: "5," has become "5." here and is cut to "5" before
    // the conversion.
    if (normal.endsWith(QLatin1Char('.')))
        normal.chop(1);
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    // The mask sets no limit on the digits, so a long row of them can exceed what a float holds,
    // about 3.4e38. Such a number is refused like text that is no number.
    if (!ok || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return value;
}

QString ThresholdText(double value)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return text;
}

// The text must equal one of recordConditionItems apart from case and outer spaces, and at the
// position given by the code. Otherwise storing an unedited row would write another code.
QString TWizardSettingsRecordQUVT2::recordConditionText(int code)
{
    return TQUV::getLimitRecConditionText(code);
}

QString TWizardSettingsRecordQUVT2::alarmConditionText(int code)
{
    return TQUV::getLimitAlarmConditionText(code);
}

// The position of an entry is the code that storeLimits writes to rec_condition, so a translation
// must keep the order of the choices. Two equal texts would both be stored as the first.
QStringList TWizardSettingsRecordQUVT2::recordConditionItems()
{
    return LangTextItems(LoadLangText(ltAlwaysLtT2GtT2));
}

// As with the recording conditions, the position in this list becomes the stored alarm_condition.
QStringList TWizardSettingsRecordQUVT2::alarmConditionItems()
{
    return LangTextItems(LoadLangText(ltOffLtT1GtT1));
}

void TWizardSettingsRecordQUVT2::buildLimitsUsePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpLimitsUse"));
    auto* layout = new QVBoxLayout(page);
    lblUseLimits = new QLabel(page);
    lblUseLimits->setObjectName(QStringLiteral("lblUseLimits"));
    layout->addWidget(lblUseLimits);
    // The radio buttons get a parent of their own: Qt makes buttons with the same parent
    // exclusive, so this pair cannot interfere with others on the page. The left margin of 16 sets
    // them in below the question.
    auto* choice = new QWidget(page);
    auto* radios = new QVBoxLayout(choice);
    radios->setContentsMargins(16, 0, 0, 0);
    rbtnUseLimitsEdit = new QRadioButton(choice);
    rbtnUseLimitsEdit->setObjectName(QStringLiteral("rbtnUseLimitsEdit"));
    rbtnUseLimitsNoAll = new QRadioButton(choice);
    rbtnUseLimitsNoAll->setObjectName(QStringLiteral("rbtnUseLimitsNoAll"));
    radios->addWidget(rbtnUseLimitsEdit);
    radios->addWidget(rbtnUseLimitsNoAll);
    // One button is checked from the start, so the pair always has an answer, and that is to use
    // no thresholds.
    rbtnUseLimitsNoAll->setChecked(true);
    layout->addWidget(choice);
    layout->addStretch(1);
    addPage(page);
}

// Builds the table above a white panel that holds the alarm output choice and the info text. The
// table starts without rows and both lists without texts; fillLimitsGrid and loadLimitsLanguageRes
// supply them.
void TWizardSettingsRecordQUVT2::buildLimitsEditPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpLimitsEdit"));
    auto* layout = new QVBoxLayout(page);
    qgTableLimits = new QTableWidget(0, kLimitColumns, page);
    qgTableLimits->setObjectName(QStringLiteral("qgTableLimits"));
    // A view does not take ownership of its delegate, so the table is also made its parent and
    // deletes it.
    qgTableLimits->setItemDelegate(new TLimitsDelegate(qgTableLimits));
    qgTableLimits->setEditTriggers(QAbstractItemView::AllEditTriggers);
    qgTableLimits->setSelectionMode(QAbstractItemView::SingleSelection);
    qgTableLimits->verticalHeader()->hide();
    // Columns fit their content (the thresholds at least 50 pixels); the name takes the rest.
    qgTableLimits->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call above, which sets the mode of all the sections and would undo this
    // one.
    qgTableLimits->horizontalHeader()->setSectionResizeMode(tcChannelName, QHeaderView::Stretch);
    qgTableLimits->horizontalHeader()->setMinimumSectionSize(50);
    qgTableLimits->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(qgTableLimits, 1);

    pnlLimitsExtraInfo = new QFrame(page);
    pnlLimitsExtraInfo->setObjectName(QStringLiteral("pnlLimitsExtraInfo"));
    // A plain frame does not paint its background by itself; without this the white set in the
    // palette would not show.
    pnlLimitsExtraInfo->setAutoFillBackground(true);
    QPalette white = pnlLimitsExtraInfo->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlLimitsExtraInfo->setPalette(white);
    auto* extra = new QVBoxLayout(pnlLimitsExtraInfo);
    pnlLimitsExtraOptions = new QWidget(pnlLimitsExtraInfo);
    pnlLimitsExtraOptions->setObjectName(QStringLiteral("pnlLimitsExtraOptions"));
    auto* options = new QHBoxLayout(pnlLimitsExtraOptions);
    options->setContentsMargins(0, 0, 0, 0);
    cbgLimitAlarmOutput = new QGroupBox(pnlLimitsExtraOptions);
    cbgLimitAlarmOutput->setObjectName(QStringLiteral("cbgLimitAlarmOutput"));
    auto* output = new QHBoxLayout(cbgLimitAlarmOutput);
    cbxLimitAlarmOutput = new QComboBox(cbgLimitAlarmOutput);
    cbxLimitAlarmOutput->setObjectName(QStringLiteral("cbxLimitAlarmOutput"));
    lblLimitAlarmOutput = new QLabel(cbgLimitAlarmOutput);
    lblLimitAlarmOutput->setObjectName(QStringLiteral("lblLimitAlarmOutput"));
    output->addWidget(cbxLimitAlarmOutput);
    output->addWidget(lblLimitAlarmOutput);
    output->addStretch(1);
    options->addWidget(cbgLimitAlarmOutput);
    options->addStretch(1);
    extra->addWidget(pnlLimitsExtraOptions);
    auto* info = new QHBoxLayout;
    auto* picture = new QLabel(pnlLimitsExtraInfo);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    info->addWidget(picture);
    auto* memoColumn = new QVBoxLayout;
    // AddInfoMemo copies the window colour of the panel for the memo's background, so the white
    // palette must already be set at this point.
    memLimitsInfo = AddInfoMemo(*pnlLimitsExtraInfo, *memoColumn, "memLimitsInfo");
    info->addLayout(memoColumn, 1);
    extra->addLayout(info, 1);
    layout->addWidget(pnlLimitsExtraInfo);
    addPage(page);
}

// Sets all texts of the two pages and can run again for another language. Condition texts already
// in table rows are not translated here; fillLimitsGrid writes them.
void TWizardSettingsRecordQUVT2::loadLimitsLanguageRes()
{
    setPageHeader(wzpLimitsUse, LoadLangText(ltUseThresholds), LoadLangText(ltUsingThresholdsCanTriggerAlarms));
    lblUseLimits->setText(LoadLangText(ltWouldYouLikeToDefine));
    rbtnUseLimitsNoAll->setText(LoadLangText(ltDoNotUseThresholds));
    rbtnUseLimitsEdit->setText(LoadLangText(ltSetThresholds));
    setPageHeader(wzpLimitsEdit, LoadLangText(ltThresholds_375), LoadLangText(ltDefineTheThresholdsS1And));
    memLimitsInfo->setPlainText(LoadLangText(ltYouCanDefineAChannels));
    cbgLimitAlarmOutput->setTitle(LoadLangText(ltAlarmOutput));
    lblLimitAlarmOutput->setText(LoadLangText(ltOnAlarm));
    // Emptying and refilling the list puts the selection back on entry 0, so fillLimitsGrid has to
    // run afterwards to show the model's setting.
    cbxLimitAlarmOutput->clear();
    // Entry 1 must stay the open state, because fillLimitsGrid and storeLimits tie index 1 to
    // kAlarmOutputOpen.
    cbxLimitAlarmOutput->addItems({LoadLangText(ltClosed0V), LoadLangText(ltOpen3V)});
    // The labels follow the order of the column constants. limitsProblem reads them back to name
    // the column at fault.
    qgTableLimits->setHorizontalHeaderLabels({LoadLangText(ltID_306), LoadLangText(ltName_536), LoadLangText(ltT1),
                                              LoadLangText(ltT2), LoadLangText(ltUnit_532),
                                              LoadLangText(ltCrossChannel), LoadLangText(ltRecordingCondition),
                                              LoadLangText(ltAlarmCondition)});
}

// Rebuilds the table from the model, dropping earlier edits. Rows are not channel numbers: with
// channels 0 to 3 and channel 1 not listed, the rows stand for 0, 2 and 3, and FLimitChannels
// keeps that mapping for storeLimits.
void TWizardSettingsRecordQUVT2::fillLimitsGrid(const TQUVT2& model)
{
    pnlLimitsExtraOptions->setVisible(model.hasExternalControl());
    cbxLimitAlarmOutput->setCurrentIndex((model.LIMIT_CFG0 & kAlarmOutputOpen) != 0 ? 1 : 0);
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
        const TQuvChannelLimit& limit = stored ? model.Limits()[i] : defaults;
        const int row = qgTableLimits->rowCount();
        qgTableLimits->insertRow(row);
        auto* id = readOnlyItem(QString());
        // Set as a number rather than as text, and counted from 1, while FLimitChannels keeps the
        // index counted from 0.
        id->setData(Qt::DisplayRole, i + 1);
        qgTableLimits->setItem(row, tcChannelID, id);
        qgTableLimits->setItem(row, tcChannelName, readOnlyItem(channel.getName()));
        qgTableLimits->setItem(row, tcLimitL1, thresholdItem(limit.limit_L1));
        qgTableLimits->setItem(row, tcLimitL2, thresholdItem(limit.limit_L2));
        qgTableLimits->setItem(row, tcChannelUnit, readOnlyItem(channel.GetUnit()));
        auto* global = new QTableWidgetItem;
        // Checkable but not editable: a click toggles the box and opens no text editor.
        global->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        global->setCheckState(limit.global_trigger_enabled ? Qt::Checked : Qt::Unchecked);
        qgTableLimits->setItem(row, tcLimitGlobalLimit, global);
        qgTableLimits->setItem(row, tcLimitCondRecord, new QTableWidgetItem(recordConditionText(limit.rec_condition)));
        qgTableLimits->setItem(row, tcLimitCondAlarm, new QTableWidgetItem(alarmConditionText(limit.alarm_condition)));
        // Both lists grow by one for each inserted row and must stay in step with the table, as
        // storeLimits indexes them by row.
        FLimitChannels.push_back(i);
        FLimitStored.push_back(stored);
    }
}

// Puts the output, both conditions and the cross-channel box back to code 0 or unchecked, in the
// widgets only. T1 and T2 keep their numbers. The model changes when storeLimits runs.
void TWizardSettingsRecordQUVT2::resetLimits()
{
    cbxLimitAlarmOutput->setCurrentIndex(0);
    for (int row = 0; row < qgTableLimits->rowCount(); ++row) {
        qgTableLimits->item(row, tcLimitCondRecord)->setText(recordConditionText(0));
        qgTableLimits->item(row, tcLimitCondAlarm)->setText(alarmConditionText(0));
        qgTableLimits->item(row, tcLimitGlobalLimit)->setCheckState(Qt::Unchecked);
    }
}

// Reports the first T1 or T2 cell that holds no number, going row by row with T1 first; an empty
// result means that all can be stored. Cells still showing their loaded text pass whatever the
// value.
QString TWizardSettingsRecordQUVT2::limitsProblem() const
{
    for (int row = 0; row < qgTableLimits->rowCount(); ++row) {
        for (const int column : {int(tcLimitL1), int(tcLimitL2)}) {
            const QTableWidgetItem* cell = qgTableLimits->item(row, column);
            if (thresholdOfItem(cell))
                continue;
            // The five texts go into a single arg call, which fills all places at once, so a
            // channel name containing "%4" is not taken for a placeholder.
            return QStringLiteral("%1: %2 %3, %4 \"%5\"")
                .arg(LoadLangText(ltMissingNumber), qgTableLimits->item(row, tcChannelID)->text(),
                     qgTableLimits->item(row, tcChannelName)->text(),
                     qgTableLimits->horizontalHeaderItem(column)->text(), cell ? cell->text() : QString());
        }
    }
    return {};
}

// Writes the table back to the model. It reports no errors, so limitsProblem has to be asked
// first.
void TWizardSettingsRecordQUVT2::storeLimits(TQUVT2& model) const
{
    if (model.hasExternalControl()) {
        // Clears the bit before setting it again, so the other bits survive: 0x0005 becomes 0x0004
        // for the first entry and 0x0005 again for the second. Without external control the choice
        // is hidden and the word stays as read.
        model.LIMIT_CFG0 &= static_cast<std::uint16_t>(~kAlarmOutputOpen);
        if (cbxLimitAlarmOutput->currentIndex() == 1)
            model.LIMIT_CFG0 |= kAlarmOutputOpen;
    }
    const QStringList recordItems = recordConditionItems();
    const QStringList alarmItems = alarmConditionItems();
    const int rows = std::min(qgTableLimits->rowCount(), static_cast<int>(FLimitChannels.size()));
    for (int row = 0; row < rows; ++row) {
        const int i = FLimitChannels[static_cast<std::size_t>(row)];
        // Rows that only showed defaults have no limit in the model to write to. The second test
        // guards against a limit list that has become shorter since the table was filled.
        if (!FLimitStored[static_cast<std::size_t>(row)] || i >= model.Limits().Count())
            continue;
        TQuvChannelLimit& limit = model.Limits()[i];
        // The list position is the code. A text that matches no entry is stored as 0.
        limit.rec_condition =
            static_cast<std::uint8_t>(ComboIndexOfText(recordItems, qgTableLimits->item(row, tcLimitCondRecord)->text()));
        limit.alarm_condition =
            static_cast<std::uint8_t>(ComboIndexOfText(alarmItems, qgTableLimits->item(row, tcLimitCondAlarm)->text()));
        // Checked before anything was stored: both cells are numbers here.
        limit.limit_L1 = thresholdOfItem(qgTableLimits->item(row, tcLimitL1)).value_or(limit.limit_L1);
        // value_or keeps the model's number if the cell cannot be read.
        limit.limit_L2 = thresholdOfItem(qgTableLimits->item(row, tcLimitL2)).value_or(limit.limit_L2);
        limit.global_trigger_enabled = qgTableLimits->item(row, tcLimitGlobalLimit)->checkState() == Qt::Checked;
    }
}

} // namespace quv
