/*
 * Shows the calibration points of the work model's channels in a table and has them edited one
 * channel at a time. setValues builds the rows and stores in each the index of its channel; an
 * edit button finds its row, the dialog is run for that channel, and when it reports success the
 * row is filled again from the model. The table is display only: no value is ever parsed back from
 * its cells.
 */
#include "setup/wizards/ubWizardSettingsCalibration.h"

#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "core/uLangText.h"
#include "core/ubQUV.h"
#include "core/ubSections.h"
#include "core/ucQuvDateTime.h"
#include "setup/dialogs/ufChannelCal.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quv {

namespace {

constexpr int kChannelRole = Qt::UserRole + 1; // the channel index of a row

// The state is recognised by its text, so it must come from the same language entries that
// fillRowCells uses. Any other text, such as the one for "no", gives an empty icon, which also
// removes the mark of a row that was calibrated before.
QIcon calibratedIcon(const QString& state)
{
    QStyle* style = QApplication::style();
    if (state == LoadLangText(ltNotEditable))
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    if (state == LoadLangText(ltYes_106))
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    return {};
}

} // namespace

QString CalibrationPointText(float value)
{
    // QString::number writes a point whatever the locale, so the replacement finds at most one.
    // The widening shows the single's real value: 0.5 stays 0.5, while 0.1 appears as
    // 0.100000001490116, with the separator set in FormatSettings.
    QString text = QString::number(static_cast<double>(value), 'g', 15);
    return text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

TWizardSettingsCalibration::TWizardSettingsCalibration(QWidget* AOwner, TBaseController* InController)
    : TBaseWizard(AOwner, InController)
{
    // The order of the addPage calls fixes the page numbers: start is 0, grid 1 and finish 2.
    // loadLanguageRes sets the headers by these numbers, so a page put in between has to be
    // followed there.
    auto* start = new QWidget(this);
    auto* startLayout = new QVBoxLayout(start);
    memWizardInfo = new QPlainTextEdit(start);
    memWizardInfo->setReadOnly(true);
    startLayout->addWidget(memWizardInfo);
    addPage(start);

    auto* gridPage = new QWidget(this);
    auto* gridLayout = new QVBoxLayout(gridPage);
    btvChannels = new QTableWidget(0, ColumnCount, gridPage);
    btvChannels->setObjectName(QStringLiteral("btvChannels"));
    btvChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btvChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    btvChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    btvChannels->verticalHeader()->hide();
    btvChannels->horizontalHeader()->setSectionsMovable(false);
    btvChannels->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to come after the call above, which sets the mode of all columns and would undo the
    // stretch of this one.
    btvChannels->horizontalHeader()->setSectionResizeMode(tbcChannelName, QHeaderView::Stretch);
    btvChannels->setMinimumSize(760, 280);
    gridLayout->addWidget(btvChannels);
    addPage(gridPage);

    auto* finish = new QWidget(this);
    auto* finishLayout = new QVBoxLayout(finish);
    chkApplySettings = new QCheckBox(finish);
    chkSaveSettings = new QCheckBox(finish);
    lblFinishInfo = new QLabel(finish);
    lblFinishInfo->setWordWrap(true);
    finishLayout->addWidget(chkApplySettings);
    finishLayout->addWidget(chkSaveSettings);
    finishLayout->addWidget(lblFinishInfo);
    finishLayout->addStretch(1);
    addPage(finish);
}

void TWizardSettingsCalibration::loadLanguageRes()
{
    TBaseWizard::loadLanguageRes();
    setWindowTitle(LoadLangText(ltCalibrationWizard));
    setPageHeader(0, LoadLangText(ltBeforeYouBegin), LoadLangText(ltInformationAboutThisConfigurationWizard));
    memWizardInfo->setPlainText(LoadLangText(ltTheSettingsYouDefineIn));
    setPageHeader(1, LoadLangText(ltTwoPointCalibration), LoadLangText(ltCaptureTwoReferencePointsP1));
    // The bands "P1" and "P2" are the same in every language; they stand above their columns.
    const QString target = LoadLangText(ltTargetValue).trimmed();
    const QString actual = LoadLangText(ltActualValue_149);
    btvChannels->setHorizontalHeaderLabels({LoadLangText(ltID_101), LoadLangText(ltName_102),
                                            QStringLiteral("P1\n") + target, QStringLiteral("P1\n") + actual,
                                            QStringLiteral("P2\n") + target, QStringLiteral("P2\n") + actual,
                                            LoadLangText(ltUnit_103), LoadLangText(ltCalibrated), QString()});
    setPageHeader(2, LoadLangText(ltApplyConfiguration), LoadLangText(ltChooseAnActionWriteTo));
    chkApplySettings->setText(LoadLangText(ltWriteConfigurationToTheData));
    chkSaveSettings->setText(LoadLangText(ltSaveConfigurationToAFile));
    lblFinishInfo->setText(LoadLangText(ltIfYouDoNotChoose));
}

// Null without a controller, and also when the controller's work model is of another type; callers
// test for both at once.
TQUV* TWizardSettingsCalibration::work() const
{
    return FController ? dynamic_cast<TQUV*>(FController->QUVWork()) : nullptr;
}

// Serves the first fill and every refresh: a missing cell is created, an existing one gets new
// text. It covers the points, the state and the edit button only; ID, name and unit are set once
// by setValues.
void TWizardSettingsCalibration::fillRowCells(int row, const TChannelQUVLevels& channel)
{
    const auto setCell = [this, row](int column, const QString& text) {
        auto* item = btvChannels->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            btvChannels->setItem(row, column, item);
        }
        item->setText(text);
        return item;
    };
    const bool editable = channel.DeviceInfo.nOption == 0;
    const QString state = !editable           ? LoadLangText(ltNotEditable)
                          : channel.Cal.bEnabled ? LoadLangText(ltYes_106)
                                                 : LoadLangText(ltNo_107);
    const QString none = QStringLiteral("---");
    setCell(tbcP1S, editable ? CalibrationPointText(channel.Cal.P1S) : none);
    setCell(tbcP1I, editable ? CalibrationPointText(channel.Cal.P1I) : none);
    setCell(tbcP2S, editable ? CalibrationPointText(channel.Cal.P2S) : none);
    setCell(tbcP2I, editable ? CalibrationPointText(channel.Cal.P2I) : none);
    setCell(tbcCalibration, state)->setIcon(calibratedIcon(state));
    // Rows of channels that cannot be calibrated are filtered out of the grid.
    btvChannels->setRowHidden(row, !editable);
    if (auto* edit = qobject_cast<QToolButton*>(btvChannels->cellWidget(row, tbcEdit)))
        edit->setEnabled(editable);
}

bool TWizardSettingsCalibration::setValues()
{
    TBaseWizard::setValues();
    // Starts from an empty table, so a repeated call does not list the channels twice. Without a
    // model it stays empty and the result is still true.
    btvChannels->setRowCount(0);
    const TQUV* model = work();
    if (!model)
        return true;
    for (int i = 0; i < model->Channels().Count(); ++i) {
        const auto* channel = dynamic_cast<const TChannelQUVLevels*>(model->Channels().getItem(i));
        if (!channel || !isListed(*model, i))
            continue;
        const int row = btvChannels->rowCount();
        btvChannels->insertRow(row);
        auto* id = new QTableWidgetItem(QString::number(i + 1));
        // Row and channel numbers part as soon as a channel is left out: if channel 0 is not
        // listed, row 0 holds channel 1 and shows the ID 2. Whatever needs the channel must read
        // this role, not the row.
        id->setData(kChannelRole, i);
        btvChannels->setItem(row, tbcChannelID, id);
        // The points are in the base quantity: a custom output quantity gives its name only.
        const TQuvChannelInfo& unitSource = channel->BaseInfo.bEnabled ? channel->BaseInfo : channel->DeviceInfo;
        // Name and unit may come from different sources: with DispInfo enabled and BaseInfo not,
        // the name is DispInfo's and the unit DeviceInfo's.
        const QString name = channel->DispInfo.bEnabled  ? channel->DispInfo.sName
                             : channel->BaseInfo.bEnabled ? channel->BaseInfo.sName
                                                          : channel->DeviceInfo.sName;
        btvChannels->setItem(row, tbcChannelName, new QTableWidgetItem(name));
        btvChannels->setItem(row, tbcUnit, new QTableWidgetItem(unitSource.sUnit));
        auto* edit = new QToolButton(btvChannels);
        edit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        edit->setObjectName(QStringLiteral("btnEdit%1").arg(i + 1));
        // The button captures itself, not its row number, and looks up the row at the time of the
        // click.
        QObject::connect(edit, &QToolButton::clicked, this, [this, edit] {
            for (int r = 0; r < btvChannels->rowCount(); ++r)
                if (btvChannels->cellWidget(r, tbcEdit) == edit)
                    rEdtParameterEditPropertiesButtonClick(r);
        });
        // Must precede fillRowCells, which fetches the button from this cell to enable or disable
        // it.
        btvChannels->setCellWidget(row, tbcEdit, edit);
        fillRowCells(row, *channel);
    }
    return true;
}

// Any row number may be passed: one outside the table, such as -1, leaves id null and ends the
// call. The same conditions as for the grid are tested again before the dialog opens, so a channel
// with a nonzero nOption is refused here as well.
void TWizardSettingsCalibration::rEdtParameterEditPropertiesButtonClick(int row)
{
    const TQUV* model = work();
    const QTableWidgetItem* id = row >= 0 && row < btvChannels->rowCount() ? btvChannels->item(row, tbcChannelID)
                                                                           : nullptr;
    auto* controller = dynamic_cast<TController*>(FController);
    if (!model || !id || !controller)
        return;
    const int i = id->data(kChannelRole).toInt();
    if (i < 0 || i >= model->Channels().Count())
        return;
    const auto* channel = dynamic_cast<const TChannelQUVLevels*>(model->Channels().getItem(i));
    if (!channel || channel->DeviceInfo.nOption != 0)
        return;
    btvChannels->setCurrentCell(row, tbcChannelID);
    // The dialog takes the channel index, not the row. When it returns false the row is left as it
    // stands.
    if (calibrationDialog().Execute(i, controller))
        refreshCalibrationRow(i, row);
}

void TWizardSettingsCalibration::refreshCalibrationRow(int channel, int row)
{
    const TQUV* model = work();
    // Both indexes are tested afresh, against the table and the model as they are after the
    // dialog.
    if (!model || row < 0 || row >= btvChannels->rowCount() || channel < 0 || channel >= model->Channels().Count())
        return;
    if (const auto* c = dynamic_cast<const TChannelQUVLevels*>(model->Channels().getItem(channel)))
        fillRowCells(row, *c);
    btvChannels->setFocus();
}

int TWizardSettingsCalibration::ApplyWizzard()
{
    // Nothing is collected from the grid here, since the dialog has put its edits into the work
    // model already; only the two independent choices are passed on.
    return commitConfiguration(chkApplySettings->isChecked(), chkSaveSettings->isChecked());
}

} // namespace quv
