/*
 * Builds the wizard's pages once, then fills them from the controller's work model, which is
 * fetched anew through work() in each step. Disabled channels and those of hidden tasks get no
 * grid row, so row and channel index differ, and the ID cell carries the index back to the edit
 * handler. The yes and no texts of a row are its state: refreshChannelRow writes them first, and
 * cellPicture then reads them to choose pictures and to decide whether the base quantity may be
 * edited. The name and the scheme stay in their controls until ApplyWizzard has checked the name.
 */
#include "setup/quvt2/uWizardSettingsDeviceQUVT2.h"

#include "control/uControllerQUVT2.h"
#include "control/uQUVT2.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ubSections.h"
#include "core/ucConvert.h"
#include "core/ucQuvDlg.h"
#include "setup/wizards/ucModuleEntries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quv {

namespace {

// The pictures of the state and button cells, painted once: a filled dot for an active state,
// a ring for an inactive one, a dimmed dot for a state another overrides, a dash where nothing
// can be set.
QIcon pictureOf(TWizardSettingsDeviceQUVT2::TCellPicture picture)
{
    using W = TWizardSettingsDeviceQUVT2;
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before painting. Pictures without a
    // case of their own below stay fully transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor on(0x30, 0x90, 0x48);
    const QColor off(0x72, 0x72, 0x72);
    switch (picture) {
    case W::rEdtParameterEnabled:
    case W::rEdtCalibrationEnabled:
        p.setPen(Qt::NoPen);
        p.setBrush(on);
        p.drawEllipse(2, 2, 12, 12);
        break;
    case W::rEdtParameterEnabledSupressed:
        p.setPen(QPen(on, 2));
        p.setBrush(on.lighter(170));
        p.drawEllipse(3, 3, 10, 10);
        break;
    case W::rEdtParameterDisabled:
    case W::rEdtCalibrationDisabled:
        p.setPen(QPen(off, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(3, 3, 10, 10);
        break;
    case W::rEdtCalibrationNotPossible:
        p.setPen(QPen(off, 2));
        p.drawLine(3, 8, 13, 8);
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

QTableWidgetItem* readOnlyItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // Setting the flags outright leaves out ItemIsEditable, so the cell can be selected but not
    // typed into.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// A run of neighbouring grid columns under one caption; first and last both belong to it.
struct TBand {
    int first;
    int last;
    const TLangRes* caption;  // none: the band has no caption
};

// The order counts: the constructor makes one label per entry, and loadLanguageRes and
// placeBandCaptions pair label b with entry b. The bands cover columns 0 to 8 without gap or
// overlap, so a new column has to be fitted in here too.
const TBand kBands[] = {
    {TWizardSettingsDeviceQUVT2::tbcChannelID, TWizardSettingsDeviceQUVT2::tbcChannelID, nullptr},
    {TWizardSettingsDeviceQUVT2::tbcChannelName, TWizardSettingsDeviceQUVT2::tbcFormat, &ltEffectiveQuantitySettings},
    {TWizardSettingsDeviceQUVT2::tbcCalibration, TWizardSettingsDeviceQUVT2::tbcCalibration, nullptr},
    {TWizardSettingsDeviceQUVT2::tbcUserParameter, TWizardSettingsDeviceQUVT2::tbcUserParameterEdit,
     &ltCustomBaseQuantity},
    {TWizardSettingsDeviceQUVT2::tbcDisplayParameter, TWizardSettingsDeviceQUVT2::tbcDisplayParameterEdit,
     &ltCustomOutputQuantity},
};

// These two columns hold a tool button as cell widget and no item, which is why painting and
// clicking treat them apart.
bool isEditColumn(int column)
{
    return column == TWizardSettingsDeviceQUVT2::tbcUserParameterEdit
           || column == TWizardSettingsDeviceQUVT2::tbcDisplayParameterEdit;
}

} // namespace

// Pages are added in the order of the Page enum, because loadLanguageRes addresses their headers
// by those numbers.
TWizardSettingsDeviceQUVT2::TWizardSettingsDeviceQUVT2(QWidget* AOwner, TBaseController* InController)
    : TBaseWizard(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSettingsDeviceQUVT2"));
    FStartPage = MakeWizardStartPage(*this);
    memWizardInfo = FStartPage.memo;
    chkSkipFirstPage = FStartPage.skip;
    addPage(FStartPage.page);

    auto* general = new QWidget(this);
    general->setObjectName(QStringLiteral("wzpBasicSettingsGeneral"));
    auto* generalLayout = new QVBoxLayout(general);
    // Makes one captioned row. The label comes back through the reference because it is created
    // here, and the control is handed over without a parent and gets the row as its parent.
    const auto line = [general, generalLayout](const char* panel, QLabel*& label, QWidget* control) {
        auto* row = new QWidget(general);
        row->setObjectName(QString::fromLatin1(panel));
        auto* form = new QFormLayout(row);
        form->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(row);
        label->setMinimumWidth(200);
        control->setParent(row);
        control->setMaximumWidth(260);
        form->addRow(label, control);
        generalLayout->addWidget(row);
        return row;
    };
    txtEdtDeviceName = new QLineEdit;
    txtEdtDeviceName->setObjectName(QStringLiteral("txtEdtDeviceName"));
    // The logger keeps twelve characters: more cannot be typed, so none is cut unseen. A longer
    // name read from the logger is shown whole (setValues).
    txtEdtDeviceName->setMaxLength(kNameLength);
    pnlQUVName = line("pnlQUVName", lblDeviceName, txtEdtDeviceName);
    lblDeviceName->setObjectName(QStringLiteral("lblDeviceName"));
    cbxRtcRule = new QComboBox;
    cbxRtcRule->setObjectName(QStringLiteral("cbxRtcRule"));
    pnlRtcRule = line("pnlRtcRule", lblSummerTimeScheme, cbxRtcRule);
    lblSummerTimeScheme->setObjectName(QStringLiteral("lblSummerTimeScheme"));
    generalLayout->addStretch(1);
    addPage(general);

    auto* channels = new QWidget(this);
    channels->setObjectName(QStringLiteral("wzpChannelSettings"));
    auto* channelsLayout = new QVBoxLayout(channels);
    channelsLayout->setSpacing(0);
    FBandBar = new QWidget(channels);
    FBandBar->setObjectName(QStringLiteral("btvChannelsBands"));
    // Room for two lines of text plus 6 pixels, since the captions wrap. The bar has no layout;
    // placeBandCaptions positions the labels by hand.
    FBandBar->setMinimumHeight(2 * fontMetrics().height() + 6);
    for (const TBand& band : kBands) {
        auto* caption = new QLabel(FBandBar);
        caption->setAlignment(Qt::AlignCenter);
        caption->setWordWrap(true);
        caption->setFrameShape(QFrame::StyledPanel);
        // A band without caption still gets a label, hidden, so that the label index keeps
        // matching the table index.
        caption->setVisible(band.caption != nullptr);
        FBandCaptions.push_back(caption);
    }
    channelsLayout->addWidget(FBandBar);
    btvChannels = new QTableWidget(0, kColumns, channels);
    btvChannels->setObjectName(QStringLiteral("btvChannels"));
    btvChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btvChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    btvChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    btvChannels->verticalHeader()->hide();
    btvChannels->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    btvChannels->horizontalHeader()->setSectionsMovable(false);
    // Stretch was set for the whole header above, so the narrow columns are fixed afterwards; in
    // the other order the general call would undo them.
    for (const int column : {int(tbcChannelID), int(tbcUserParameterEdit), int(tbcDisplayParameterEdit)}) {
        btvChannels->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Fixed);
        btvChannels->setColumnWidth(column, 50);
    }
    channelsLayout->addWidget(btvChannels, 1);
    // The captions are not part of the header, so they have to be moved whenever a column width or
    // the header's geometry changes.
    QObject::connect(btvChannels->horizontalHeader(), &QHeaderView::sectionResized, this,
                     [this] { placeBandCaptions(); });
    QObject::connect(btvChannels->horizontalHeader(), &QHeaderView::geometriesChanged, this,
                     [this] { placeBandCaptions(); });
    addPage(channels);

    FFinishPage = MakeWizardFinishPage(*this, false);
    chkApplySettings = FFinishPage.apply;
    chkSaveSettings = FFinishPage.save;
    lblFinishInfo = FFinishPage.info;
    addPage(FFinishPage.page);
    resize(820, 520);
}

TQUVT2* TWizardSettingsDeviceQUVT2::work() const
{
    return WorkModelQUVT2(FController);
}

// Gives null without a work model, for an index outside the list and for a channel of another
// class, so callers test the result instead of the index.
TChannelQUVT2* TWizardSettingsDeviceQUVT2::channelAt(int i) const
{
    TQUVT2* model = work();
    if (!model || i < 0 || i >= model->Channels().Count())
        return nullptr;
    return dynamic_cast<TChannelQUVT2*>(model->Channels().getItem(i));
}

void TWizardSettingsDeviceQUVT2::loadLanguageRes()
{
    TBaseWizard::loadLanguageRes();
    setWindowTitle(LoadLangText(ltDeviceConfigurationWizard));
    QString title;
    QString description;
    LoadStartPageTexts(FStartPage, title, description);
    setPageHeader(wzpWizardStart, title, description);
    setPageHeader(wzpBasicSettingsGeneral, LoadLangText(ltBasicSettings_145), LoadLangText(ltSetTheDataLoggersBasic));
    lblDeviceName->setText(LoadLangText(ltLoggerName));
    lblSummerTimeScheme->setText(LoadLangText(ltDaylightSavingTimeScheme));
    cbxRtcRule->clear();
    // The position in the list is the scheme number: setValues selects by RTC_RULE, and
    // storeDeviceValues writes 1 for the second item.
    cbxRtcRule->addItems(LangTextItems(LoadLangText(ltOff200084EG)));
    setPageHeader(wzpChannelSettings, LoadLangText(ltMeasurementChannelSettings),
                  LoadLangText(ltSetTheCustomBaseQuantity));
    btvChannels->setHorizontalHeaderLabels({LoadLangText(ltID_306), LoadLangText(ltName_536), LoadLangText(ltUnit_532),
                                            LoadLangText(ltFormat_474), LoadLangText(ltCalibrated),
                                            LoadLangText(ltActive_491), QString(), LoadLangText(ltActive_491),
                                            QString()});
    for (std::size_t b = 0; b < FBandCaptions.size(); ++b)
        FBandCaptions[b]->setText(kBands[b].caption ? LoadLangText(*kBands[b].caption) : QString());
    LoadFinishPageTexts(FFinishPage, title, description);
    setPageHeader(wzpWizardFinish, title, description);
}

void TWizardSettingsDeviceQUVT2::placeBandCaptions()
{
    const QHeaderView* header = btvChannels->horizontalHeader();
    // Section positions count from the header's viewport, which lies inside the table's frame, so
    // the frame width is added. With a frame of 1, a first column at 50 and a last one at 250 that
    // is 100 wide, the caption starts at 51 and is 350 - 50 = 300 wide.
    const int offset = btvChannels->frameWidth();
    for (std::size_t b = 0; b < FBandCaptions.size(); ++b) {
        const int left = header->sectionViewportPosition(kBands[b].first);
        const int right = header->sectionViewportPosition(kBands[b].last) + header->sectionSize(kBands[b].last);
        FBandCaptions[b]->setGeometry(offset + left, 0, right - left, FBandBar->height());
    }
}

bool TWizardSettingsDeviceQUVT2::setValues()
{
    const TQUVT2* model = work();
    if (!model)
        return false;
    pnlQUVName->show();
    // Kept to tell an untouched name from a typed one in ApplyWizzard and storeDeviceValues.
    FLoadedName = model->QUVNAME;
    // The limit is raised before the text is set, because QLineEdit cuts a text to its maximum
    // length. A name of 15 characters gives a limit of 15, one of 5 keeps the limit at 12.
    txtEdtDeviceName->setMaxLength(std::max<int>(kNameLength, FLoadedName.size()));
    txtEdtDeviceName->setText(FLoadedName);
    // A scheme the list does not know shows no item.
    cbxRtcRule->setCurrentIndex(model->RTC_RULE < cbxRtcRule->count() ? model->RTC_RULE : -1);
    fillChannelGrid();
    const bool skip = AppSettings && AppSettings->DeviceSettingsSkipFirstPage();
    FSkipFirstPage = skip;
    chkSkipFirstPage->setChecked(skip);
    return true;
}

void TWizardSettingsDeviceQUVT2::fillChannelGrid()
{
    const TQUVT2* model = work();
    // Drops all rows with their items and buttons, so a repeated fill starts empty and a missing
    // model leaves an empty grid.
    btvChannels->setRowCount(0);
    if (!model)
        return;
    for (int i = 0; i < model->Channels().Count(); ++i) {
        const TChannelQUV& channel = model->Channels()[i];
        const int task = channel.MTaskNo;
        // A task number outside the task list hides nothing.
        const bool hidden = task >= 0 && task < model->Tasks().Count() && model->Tasks()[task].isHidden();
        if (!channel.Enabled || hidden)
            continue;
        const int row = btvChannels->rowCount();
        btvChannels->insertRow(row);
        // Shown from 1; rEdtParameterButtonClick takes the 1 off again. If channel 0 is disabled,
        // row 0 shows 2 and leads back to index 1.
        btvChannels->setItem(row, tbcChannelID, readOnlyItem(QString::number(i + 1)));
        for (const int column : {int(tbcUserParameterEdit), int(tbcDisplayParameterEdit)}) {
            auto* button = new QToolButton(btvChannels);
            button->setObjectName(QStringLiteral("btnEdit%1_%2").arg(row).arg(column));
            button->setText(QStringLiteral("…"));
            button->setAutoRaise(true);
            // The row is captured by value. That holds because rows are only appended and the grid
            // is only rebuilt whole; sorting it or removing a single row would send a click to the
            // wrong channel.
            QObject::connect(button, &QToolButton::clicked, this, [this, row, column] {
                btvChannels->setCurrentCell(row, column);
                rEdtParameterButtonClick(row, column);
            });
            btvChannels->setCellWidget(row, column, button);
        }
        // Comes after the buttons are in place, since painting the row also sets their icons.
        refreshChannelRow(i, row);
    }
}

// Rewrites the texts and pictures of row r from channel i, both when the grid is filled and after
// an accepted edit. The ID cell and the buttons are left alone.
void TWizardSettingsDeviceQUVT2::refreshChannelRow(int i, int r)
{
    const TChannelQUVT2* c = channelAt(i);
    if (!c || r < 0 || r >= btvChannels->rowCount())
        return;
    const QString yes = LoadLangText(ltYes_345);
    const QString no = LoadLangText(ltNo_346);
    btvChannels->setUpdatesEnabled(false);
    // Name and unit are those of the quantity in effect: the output quantity if active, else the
    // base quantity if active, else the logger's own.
    const TQuvChannelInfo* shown = &c->DeviceInfo;
    std::uint8_t format = c->DeviceInfo.nDispFmt;
    if (c->DispInfo.bEnabled) {
        shown = &c->DispInfo;
        format = c->Info.nDispFmt;
    } else if (c->BaseInfo.bEnabled) {
        shown = &c->BaseInfo;
        format = c->BaseInfo.nDispFmt;
    }
    btvChannels->setItem(r, tbcChannelName, readOnlyItem(shown->sName.trimmed()));
    btvChannels->setItem(r, tbcUnit, readOnlyItem(shown->sUnit.trimmed()));
    btvChannels->setItem(r, tbcFormat, readOnlyItem(DecimalFormatString(format)));
    QString calibrated = c->Cal.bEnabled ? yes : no;
    // A nonzero option outranks the calibration flag: the cell then reads as not editable even if
    // Cal.bEnabled is set, and cellPicture answers with the dash.
    if (c->DeviceInfo.nOption != 0)
        calibrated = LoadLangText(ltNotEditable);
    btvChannels->setItem(r, tbcCalibration, readOnlyItem(calibrated));
    btvChannels->setItem(r, tbcUserParameter, readOnlyItem(c->BaseInfo.bEnabled ? yes : no));
    btvChannels->setItem(r, tbcDisplayParameter, readOnlyItem(c->DispInfo.bEnabled ? yes : no));
    // Painted only after all texts are written, because a picture can depend on another column:
    // the base state looks at the output text, and the base button at the calibration text.
    for (const int column : {int(tbcCalibration), int(tbcUserParameter), int(tbcDisplayParameter),
                             int(tbcUserParameterEdit), int(tbcDisplayParameterEdit)})
        paintCell(r, column);
    btvChannels->setUpdatesEnabled(true);
    btvChannels->setFocus();
}

// Judges by the cell texts and not by the channel, so they must be in the language that
// LoadLangText gives at the time of the call. A missing item counts as an empty text. With base
// and output both on yes, the base cell gets the dimmed dot and the output cell the filled one.
TWizardSettingsDeviceQUVT2::TCellPicture TWizardSettingsDeviceQUVT2::cellPicture(int row, int column) const
{
    const auto text = [this, row](int c) {
        const QTableWidgetItem* item = btvChannels->item(row, c);
        return item ? item->text() : QString();
    };
    const QString yes = LoadLangText(ltYes_345);
    switch (column) {
    case tbcCalibration:
        if (text(tbcCalibration) == LoadLangText(ltNotEditable))
            return rEdtCalibrationNotPossible;
        return text(tbcCalibration) == yes ? rEdtCalibrationEnabled : rEdtCalibrationDisabled;
    case tbcUserParameter:
        if (text(tbcUserParameter) != yes)
            return rEdtParameterDisabled;
        return text(tbcDisplayParameter) == yes ? rEdtParameterEnabledSupressed : rEdtParameterEnabled;
    case tbcDisplayParameter:
        return text(tbcDisplayParameter) == yes ? rEdtParameterEnabled : rEdtParameterDisabled;
    case tbcUserParameterEdit:
        // Only the base button is barred by a calibration; the output button below stays usable.
        return text(tbcCalibration) == yes ? rEdtParameterEditSupressed : rEdtParameterEdit;
    case tbcDisplayParameterEdit:
        return rEdtParameterEdit;
    default:
        return rEdtNone;
    }
}

void TWizardSettingsDeviceQUVT2::paintCell(int row, int column)
{
    const TCellPicture picture = cellPicture(row, column);
    if (isEditColumn(column)) {
        // The empty icon matters as well: it takes away a warning left from an earlier state.
        if (auto* button = qobject_cast<QToolButton*>(btvChannels->cellWidget(row, column)))
            button->setIcon(picture == rEdtParameterEditSupressed
                                ? style()->standardIcon(QStyle::SP_MessageBoxWarning)
                                : QIcon());
        return;
    }
    if (QTableWidgetItem* item = btvChannels->item(row, column))
        item->setIcon(pictureOf(picture));
}

void TWizardSettingsDeviceQUVT2::rEdtParameterButtonClick(int row, int column)
{
    if (!isEditColumn(column) || row < 0 || row >= btvChannels->rowCount())
        return;
    // The click handler asks the same function that set the warning icon, so the icon and the
    // refusal cannot disagree.
    if (cellPicture(row, column) == rEdtParameterEditSupressed) {
        rEdtParameterEditSupressedPropertiesButtonClick();
        return;
    }
    const QTableWidgetItem* id = btvChannels->item(row, tbcChannelID);
    // A missing ID gives -1, and a text that is no number gives 0 - 1 = -1 too; channelAt turns
    // both into null.
    const int i = id ? id->text().toInt() - 1 : -1;
    TChannelQUVT2* c = channelAt(i);
    if (!c || !FQuantityEditor)
        return;
    const bool output = column == tbcDisplayParameterEdit;
    TQuvChannelInfo& user = output ? c->DispInfo : c->BaseInfo;
    TQuantityEdit edit;
    edit.mode = output ? 1 : 0;
    edit.channel = i;
    // The output quantity is built on the base quantity while that is active.
    edit.base = output && c->BaseInfo.bEnabled ? c->BaseInfo : c->DeviceInfo;
    // The editor works on a copy, so a cancelled dialog leaves the channel untouched.
    edit.user = user;
    if (!FQuantityEditor(edit))
        return;
    // Only the low three bits are kept, so the format stays within 0 to 7; 9 would become 1. The
    // fields are copied singly, and a member not named here keeps its value.
    user.nDispFmt = edit.user.nDispFmt & 7;
    user.bEnabled = edit.user.bEnabled;
    user.sName = edit.user.sName;
    user.sUnit = edit.user.sUnit;
    user.dGain = edit.user.dGain;
    user.dOfs = edit.user.dOfs;
    refreshChannelRow(i, row);
}

void TWizardSettingsDeviceQUVT2::rEdtParameterEditSupressedPropertiesButtonClick()
{
    QuvDlg().ShowMsgBox(LoadLangText(ltThisChannelHasBeenAdjusted), mtWarning, {mbOK}, mbOK);
}

void TWizardSettingsDeviceQUVT2::storeDeviceValues(TQUVT2& model) const
{
    // An untouched name stays as read, also one longer than the logger takes from us.
    if (txtEdtDeviceName->text() != FLoadedName)
        model.QUVNAME = txtEdtDeviceName->text();
    model.RTC_RULE = cbxRtcRule->currentIndex() == 1 ? 1 : 0;
    // The skip choice belongs to the application and not to the logger, so it is kept even if both
    // boxes on the finish page are clear.
    if (AppSettings)
        AppSettings->setDeviceSettingsSkipFirstPage(chkSkipFirstPage->isChecked());
}

int TWizardSettingsDeviceQUVT2::ApplyWizzard()
{
    TQUVT2* model = work();
    if (!model || !FSection)
        return wrCancelled;
    const QString name = txtEdtDeviceName->text();
    // The length is checked only for a changed name. A loaded name of 15 characters passes this
    // test as it is, but shortened to 14 it is refused, since the field's raised limit lets it be
    // typed. A name that passes still goes through LoggerTextProblem.
    const QString problem = name.size() > kNameLength && name != FLoadedName
                                ? TextWithLimit(ltTheLoggerNameMayHaveAtMost, kNameLength)
                                : LoggerTextProblem(name, lblDeviceName->text());
    if (!problem.isEmpty()) {
        QuvDlg().ShowErrMsg(problem);
        // Leaves before the name, the scheme and the skip choice are stored.
        return 0;
    }
    storeDeviceValues(*model);
    return commitConfiguration(chkApplySettings->isChecked(), chkSaveSettings->isChecked());
}

TCfgWizardRef DeviceWizardQUVT2Ref(TQuantityEditor editor)
{
    // The closure owns the editor and gives each new wizard a copy, so one reference can open the
    // wizard repeatedly. The editor is set before the dialog runs, because without it the edit
    // buttons do nothing.
    return [editor = std::move(editor)](TController& controller, TSection& section) {
        const auto wizard = TBaseWizard::create<TWizardSettingsDeviceQUVT2>(nullptr, &controller);
        wizard->setQuantityEditor(editor);
        return wizard->ShowModalQuvCfg(&controller, &section);
    };
}

} // namespace quv
