/*
 * Moves a logger's settings between the controller's work model and the wizard's pages. setValues
 * fills the pages and hides those the model has no use for; at Finish, ApplyWizzard checks the
 * entries, stores them in the model and commits. The channel grid works differently: its edit
 * buttons write to the work model as soon as the format dialog is accepted, and the row is then
 * drawn again from the model. The model is fetched through work(), which can give null, so its
 * callers test the result first.
 */
#include "setup/quvn4/uWizardSettingsDeviceQUVN4.h"

#include "control/uQUVN4.h"
#include "control/ubController.h"
#include "core/uApplicationSettings.h"
#include "core/uLangText.h"
#include "core/ucConvert.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quv {

namespace {

// The grid leaves out some channels, so a row number is not a channel index. The index travels in
// the row's ID cell under this role, and the edit buttons read it back from there.
constexpr int kChannelRole = Qt::UserRole + 1; // the channel index of a grid row
constexpr int kChannelTableWidth = 820;        // the channel grid's least width

// Opens a menu of `values` below the edit's right end; the chosen value, empty when none.
QString chooseFromMenu(QLineEdit* edit, const QStringList& values, bool addresses)
{
    QMenu menu(edit);
    for (const QString& value : values) {
        // A "&" of the value is doubled so that the menu shows it and adds no accelerator.
        QAction* action = menu.addAction(QString(value).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The action's text has doubled ampersands, so the value to return is kept separately as
        // data. For an address list that is only what AddressOfMenuEntry takes from the entry, not
        // the entry with its description.
        action->setData(addresses ? AddressOfMenuEntry(value) : value);
    }
    const QAction* chosen = menu.exec(edit->mapToGlobal(edit->rect().bottomRight()));
    return chosen ? chosen->data().toString() : QString();
}

// Makes one row with a caption on the left and the control filling the rest, and returns the label
// through the reference so that its text can be set later. The row becomes the control's parent,
// which is why callers may create the control without one. The label's least width lines up the
// controls of neighbouring rows as long as no caption needs more than 180 pixels.
QWidget* captioned(QWidget* parent, QLabel*& label, QWidget* control)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(box);
    label->setMinimumWidth(180);
    layout->addWidget(label);
    control->setParent(box);
    layout->addWidget(control, 1);
    return box;
}

} // namespace

TWizardSettingsDeviceQUVN4::TWizardSettingsDeviceQUVN4(QWidget* AOwner, TBaseController* InController)
    : TBaseWizard(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSettingsDeviceQUVN4"));
    // The two lists and the host are defaults in public members, which a caller may replace before
    // the menus are opened. The host is copied here, so a later change of the registry setting
    // does not reach this wizard.
    wlanNetworkList = VisibleWlanNetworks;
    adapterAddresses = PcAdapterAddresses;
    cloudHost = RegistryConfig.sRegCloudHost;
    FStartPage = MakeWizardStartPage(*this);
    memWizardInfo = FStartPage.memo;
    chkSkipFirstPage = FStartPage.skip;
    // addPage is given no page number, while headers and visibility are set by the values of the
    // Page enum. The pages therefore have to be added in exactly the enum's order, and a new page
    // needs its place in both.
    addPage(FStartPage.page);
    addPage(buildBasicPage());
    addPage(buildChannelPage());
    addPage(buildDisplayGeneralPage());
    addPage(buildDisplayListPage());
    addPage(buildDisplayGraphicPage(0));
    addPage(buildDisplayGraphicPage(1));
    addPage(buildWlanPage());
    FFinishPage = MakeWizardFinishPage(*this, false);
    chkApplySettings = FFinishPage.apply;
    chkSaveSettings = FFinishPage.save;
    lblFinishInfo = FFinishPage.info;
    addPage(FFinishPage.page);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Ticks begin with construction, not with the display of a graph page, so Timer1Timer can run
    // while another page is shown.
    Timer1->start();
}

TWizardSettingsDeviceQUVN4::~TWizardSettingsDeviceQUVN4() = default;

QWidget* TWizardSettingsDeviceQUVN4::buildBasicPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    txtEdtDeviceName = new QLineEdit;
    txtEdtDeviceName->setObjectName(QStringLiteral("txtEdtDeviceName"));
    // Typing stops at 24 characters; a longer loaded name stays whole (the logger cuts it).
    txtEdtDeviceName->setValidator(MaxCharsValidator(24, txtEdtDeviceName));
    pnlQUVName = captioned(page, lblDeviceName, txtEdtDeviceName);
    cbxRtcRule = new QComboBox;
    cbxRtcRule->setObjectName(QStringLiteral("cbxRtcRule"));
    layout->addWidget(pnlQUVName);
    layout->addWidget(captioned(page, lblSummerTimeScheme, cbxRtcRule));
    layout->addStretch(1);
    return page;
}

QWidget* TWizardSettingsDeviceQUVN4::buildChannelPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    btvChannels = new QTableWidget(0, ColumnCount, page);
    btvChannels->setObjectName(QStringLiteral("btvChannels"));
    btvChannels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btvChannels->setSelectionBehavior(QAbstractItemView::SelectRows);
    btvChannels->setSelectionMode(QAbstractItemView::SingleSelection);
    btvChannels->verticalHeader()->hide();
    btvChannels->horizontalHeader()->setSectionsMovable(false);
    btvChannels->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The call without a column sets the mode of all columns, so this exception for the name
    // column has to follow it. The name column takes the width the others leave over.
    btvChannels->horizontalHeader()->setSectionResizeMode(tbcChannelName, QHeaderView::Stretch);
    btvChannels->setMinimumSize(kChannelTableWidth, 280);
    layout->addWidget(btvChannels);
    return page;
}

QWidget* TWizardSettingsDeviceQUVN4::buildWlanPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* network = new QGroupBox(page);
    chbSetupNetwork = network;
    auto* networkForm = new QFormLayout(network);
    edtWLAN_CFG_SSID = new QLineEdit(network);
    edtWLAN_CFG_SSID->setObjectName(QStringLiteral("edtWLAN_CFG_SSID"));
    // Typing stops at the limits; a longer text set from the logger or a list stays whole and
    // is refused at Finish.
    edtWLAN_CFG_SSID->setValidator(MaxCharsValidator(kSsidMaxChars, edtWLAN_CFG_SSID));
    actSsidList = edtWLAN_CFG_SSID->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    actSsidList->setText(QStringLiteral("SSID"));
    QObject::connect(actSsidList, &QAction::triggered, this, [this] { edtWLAN_CFG_SSIDPropertiesButtonClick(); });
    lblWLAN_CFG_SSID = new QLabel(network);
    lblWifiSetupHintSSID = new QLabel(network);
    networkForm->addRow(lblWLAN_CFG_SSID, edtWLAN_CFG_SSID);
    networkForm->addRow(QString(), lblWifiSetupHintSSID);

    const TWlanKeyField key = MakeWlanKeyField(network, [this](int button) { edtWLAN_CFG_PWDPropertiesButtonClick(button); });
    edtWLAN_CFG_PWD = key.edit;
    actWriteKey = key.writeKey;
    actLockKey = key.lockKey;
    lblWLAN_CFG_PWD = new QLabel(network);
    lblPWDNotice = new QLabel(network);
    networkForm->addRow(lblWLAN_CFG_PWD, edtWLAN_CFG_PWD);
    networkForm->addRow(QString(), lblPWDNotice);
    layout->addWidget(network);

    auto* destination = new QGroupBox(page);
    chbSetupDestination = destination;
    auto* destinationForm = new QFormLayout(destination);
    edtWLAN_CFG_HOST = new QLineEdit(destination);
    edtWLAN_CFG_HOST->setObjectName(QStringLiteral("edtWLAN_CFG_HOST"));
    edtWLAN_CFG_HOST->setValidator(MaxCharsValidator(kHostMaxChars, edtWLAN_CFG_HOST));
    actHostUrl = edtWLAN_CFG_HOST->addAction(style()->standardIcon(QStyle::SP_DriveNetIcon), QLineEdit::TrailingPosition);
    actHostLocal = edtWLAN_CFG_HOST->addAction(style()->standardIcon(QStyle::SP_ComputerIcon),
                                               QLineEdit::TrailingPosition);
    QObject::connect(actHostUrl, &QAction::triggered, this, [this] { edtWLAN_CFG_HOSTPropertiesButtonClick(0); });
    QObject::connect(actHostLocal, &QAction::triggered, this, [this] { edtWLAN_CFG_HOSTPropertiesButtonClick(1); });
    lblWLAN_DESTINATION = new QLabel(destination);
    lblWifiSetupHintHost = new QLabel(destination);
    destinationForm->addRow(lblWLAN_DESTINATION, edtWLAN_CFG_HOST);
    destinationForm->addRow(QString(), lblWifiSetupHintHost);
    layout->addWidget(destination);
    layout->addStretch(1);
    return page;
}

void TWizardSettingsDeviceQUVN4::loadLanguageRes()
{
    TBaseWizard::loadLanguageRes();
    setWindowTitle(LoadLangText(ltDeviceConfigurationWizard));
    QString title;
    QString description;
    LoadStartPageTexts(FStartPage, title, description);
    setPageHeader(wzpWizardStart, title, description);
    setPageHeader(wzpBasicSettingsGeneral, LoadLangText(ltBasicSettings_2), LoadLangText(ltSetTheDataLoggersBasic));
    lblDeviceName->setText(LoadLangText(ltLoggerName));
    lblSummerTimeScheme->setText(LoadLangText(ltDaylightSavingTimeScheme));
    // Clearing first keeps a repeated call from doubling the items. It also loses the current
    // choice, which setValues takes from the model.
    cbxRtcRule->clear();
    cbxRtcRule->addItems(LangTextItems(LoadLangText(ltOff200084EG)));
    setPageHeader(wzpChannelSettings, LoadLangText(ltMeasurementChannelSettings), LoadLangText(ltSetTheCustomBaseQuantity));
    // The bands stand above their columns in the header's first line.
    const QString effective = LoadLangText(ltEffectiveQuantitySettings) + QLatin1Char('\n');
    const QString base = LoadLangText(ltCustomBaseQuantity) + QLatin1Char('\n');
    const QString output = LoadLangText(ltCustomOutputQuantity) + QLatin1Char('\n');
    // One label per column, in the order of the Column enum. Captions without a band begin with an
    // empty line so that they stand level with those below a band; the two columns of edit buttons
    // have no text.
    btvChannels->setHorizontalHeaderLabels(
        {QStringLiteral("\n") + LoadLangText(ltID_101), effective + LoadLangText(ltName_102),
         QStringLiteral("\n") + LoadLangText(ltUnit_103), QStringLiteral("\n") + LoadLangText(ltFormat_104),
         QStringLiteral("\n") + LoadLangText(ltCalibrated), base + LoadLangText(ltActive_397), QString(),
         output + LoadLangText(ltActive_397), QString()});
    // The stretched name column must not cut its band's caption (the German ones are long): the
    // table is at least as wide as all its captions.
    int captions = 2 * btvChannels->frameWidth();
    // Measured after the labels are set, because the size hints depend on them. With a frame width
    // of 1 and nine captions of 100 pixels the sum is 902, which replaces 820; with captions of 80
    // it is 722 and 820 stays.
    for (int column = 0; column < ColumnCount; ++column)
        captions += btvChannels->horizontalHeader()->sectionSizeHint(column);
    btvChannels->setMinimumWidth(std::max(kChannelTableWidth, captions));
    loadDisplayLanguageRes();
    setPageHeader(wzpWiFiSettings, LoadLangText(ltWiFiNetworkSettings), LoadLangText(ltConfigureTheWiFiModules));
    // The member is declared as a plain QWidget, but buildWlanPage puts a QGroupBox there. The
    // cast is not checked at run time, so the two places must be changed together.
    static_cast<QGroupBox*>(chbSetupNetwork)->setTitle(LoadLangText(ltNetwork));
    lblWLAN_CFG_SSID->setText(LoadLangText(ltNetworkSSID));
    lblWifiSetupHintSSID->setText(TextWithLimit(ltMaxCharacters, kSsidMaxChars));
    lblWLAN_CFG_PWD->setText(LoadLangText(ltNetworkKeyWPA2));
    // A text without a number, since the key's limit depends on the model. loadWlanValues replaces
    // it with the one that names the limit.
    lblPWDNotice->setText(LoadLangText(ltWriteOnly));
    static_cast<QGroupBox*>(chbSetupDestination)->setTitle(LoadLangText(ltDestination));
    lblWLAN_DESTINATION->setText(LoadLangText(ltServerNameIP));
    lblWifiSetupHintHost->setText(TextWithLimit(ltMaxCharacters, kHostMaxChars));
    actHostUrl->setText(LoadLangText(ltURL));
    actHostUrl->setToolTip(LoadLangText(ltURL));
    actHostLocal->setText(LoadLangText(ltLocalIPs));
    actHostLocal->setToolTip(LoadLangText(ltLocalIPs));
    actSsidList->setToolTip(QStringLiteral("SSID"));
    LoadFinishPageTexts(FFinishPage, title, description);
    setPageHeader(wzpWizardFinish, title, description);
}

// Null without a controller, without a work model, or when the work model is of another type.
TQUVN4* TWizardSettingsDeviceQUVN4::work() const
{
    return FController ? dynamic_cast<TQUVN4*>(FController->QUVWork()) : nullptr;
}

bool TWizardSettingsDeviceQUVN4::setValues()
{
    const TQUVN4* model = work();
    if (!model)
        return false;
    pnlQUVName->setVisible(model->isQuvNameAvaliable());
    txtEdtDeviceName->setText(model->QUVNAME);
    // A rule beyond the list's end selects nothing: with two items, 1 selects the second and 2
    // gives -1.
    cbxRtcRule->setCurrentIndex(model->RTC_RULE < cbxRtcRule->count() ? model->RTC_RULE : -1);
    fillChannelGrid(*model);
    // A display that cannot be loaded ends the filling here, before the WLAN page and the skip box
    // get their values.
    if (!loadDisplayValues(*model))
        return false;
    loadWlanValues(*model);
    const bool skip = AppSettings && AppSettings->DeviceSettingsSkipFirstPage();
    FSkipFirstPage = skip;
    chkSkipFirstPage->setChecked(skip);
    return true;
}

// ---- channel grid

namespace {

// The Enabled flag counts only for models that have hidden channels; on others a disabled channel
// is listed too. The type must be 0 or 2 in either case, so an enabled channel of type 1 is left
// out.
bool isListedChannel(const TQUVN4& model, const TChannelQUV& channel)
{
    return (!model.hasHiddenChannels() || channel.Enabled) &&
           (channel.FlexChannelType == 0 || channel.FlexChannelType == 2);
}

// Decides by the translated cell text, so callers must pass a text loaded with the same language
// keys. A yes gets the apply icon, or the warning icon when another quantity overrides it; a no
// gets none.
QIcon stateIcon(const QString& state, bool suppressed)
{
    QStyle* style = QApplication::style();
    if (state == LoadLangText(ltNotEditable))
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    if (state != LoadLangText(ltYes_106))
        return {};
    return style->standardIcon(suppressed ? QStyle::SP_MessageBoxWarning : QStyle::SP_DialogApplyButton);
}

} // namespace

void TWizardSettingsDeviceQUVN4::fillChannelGrid(const TQUVN4& model)
{
    // Removes the old rows with their buttons, so a refill starts from nothing even when the page
    // is then hidden.
    btvChannels->setRowCount(0);
    if (!model.areChannelsConfigurable()) {
        setPageVisible(wzpChannelSettings, false);
        return;
    }
    setPageVisible(wzpChannelSettings, true);
    for (int i = 0; i < model.Channels().Count(); ++i) {
        if (!isListedChannel(model, model.Channels()[i]))
            continue;
        const int row = btvChannels->rowCount();
        btvChannels->insertRow(row);
        auto* id = new QTableWidgetItem(QString::number(i + 1));
        id->setData(kChannelRole, i);
        btvChannels->setItem(row, tbcChannelID, id);
        for (const bool output : {false, true}) {
            auto* edit = new QToolButton(btvChannels);
            edit->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
            edit->setObjectName(QStringLiteral("btnEdit%1%2").arg(output ? "Output" : "Base").arg(i + 1));
            // The button remembers its row number. That holds because rows are only appended here
            // and go away all together, taking their buttons with them; sorting the grid or
            // removing a single row would break it.
            QObject::connect(edit, &QToolButton::clicked, this, [this, row, output] { rEdtParameterButtonClick(row, output); });
            btvChannels->setCellWidget(row, output ? tbcDisplayParameterEdit : tbcUserParameterEdit, edit);
        }
        refreshChannelRow(i, row);
    }
}

void TWizardSettingsDeviceQUVN4::refreshChannelRow(int channel, int row)
{
    const TQUVN4* model = work();
    if (!model || row < 0 || row >= btvChannels->rowCount() || channel < 0 || channel >= model->Channels().Count())
        return;
    // A channel that is not of this type keeps its number and buttons, but its other cells stay
    // empty.
    const auto* c = dynamic_cast<const TChannelQUVLevels*>(model->Channels().getItem(channel));
    if (!c)
        return;
    // Creates the cell's item on the first call and reuses it afterwards, so the same code serves
    // filling and refreshing. The item is returned so that the caller can add an icon.
    const auto setCell = [this, row](int column, const QString& text) {
        auto* item = btvChannels->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            btvChannels->setItem(row, column, item);
        }
        item->setText(text);
        return item;
    };
    const QString yes = LoadLangText(ltYes_106);
    const QString no = LoadLangText(ltNo_107);
    // The effective quantity: the output quantity on top of the base on top of the device's.
    const TQuvChannelInfo& shown = c->DispInfo.bEnabled ? c->DispInfo : c->BaseInfo.bEnabled ? c->BaseInfo : c->DeviceInfo;
    const int format = c->DispInfo.bEnabled ? c->Info.nDispFmt : shown.nDispFmt;
    setCell(tbcChannelName, shown.sName);
    setCell(tbcUnit, shown.sUnit);
    setCell(tbcFormat, DecimalFormatString(format));
    // A device option other than 0 comes first: such a channel is shown as not editable even when
    // its calibration is enabled.
    const QString calibrated = c->DeviceInfo.nOption != 0 ? LoadLangText(ltNotEditable) : c->Cal.bEnabled ? yes : no;
    setCell(tbcCalibration, calibrated)->setIcon(stateIcon(calibrated, false));
    const QString baseActive = c->BaseInfo.bEnabled ? yes : no;
    const QString outputActive = c->DispInfo.bEnabled ? yes : no;
    // When both quantities are active, the base cell still says yes but gets the warning icon,
    // because the output quantity is the one in effect.
    setCell(tbcUserParameter, baseActive)->setIcon(stateIcon(baseActive, c->DispInfo.bEnabled));
    setCell(tbcDisplayParameter, outputActive)->setIcon(stateIcon(outputActive, false));
    btvChannels->setFocus();
}

void TWizardSettingsDeviceQUVN4::rEdtParameterButtonClick(int row, bool output)
{
    TQUVN4* model = work();
    const QTableWidgetItem* id = row >= 0 && row < btvChannels->rowCount() ? btvChannels->item(row, tbcChannelID) : nullptr;
    if (!model || !id)
        return;
    const int i = id->data(kChannelRole).toInt();
    auto* c = dynamic_cast<TChannelQUVLevels*>(model->Channels().getItem(i));
    if (!c)
        return;
    // A calibrated channel's base unit is what its calibration was made in.
    if (!output && btvChannels->item(row, tbcCalibration)->text() == LoadLangText(ltYes_106)) {
        // Only the base quantity is refused; the output quantity of a calibrated channel can still
        // be edited, as it is built on top of the base.
        QuvDlg().ShowWrnMsg(LoadLangText(ltThisChannelHasBeenAdjusted));
        return;
    }
    if (!channelFormatDialog)
        return;
    TQuvChannelInfo& target = output ? c->DispInfo : c->BaseInfo;
    // Picks the quantity the edited one is built on. Editing the base quantity starts from
    // DeviceInfo; editing the output quantity starts from BaseInfo if that is active, else from
    // DeviceInfo too.
    TQuantityEdit edit{output ? 1 : 0, i, output && c->BaseInfo.bEnabled ? c->BaseInfo : c->DeviceInfo, target};
    if (!channelFormatDialog(edit))
        return;
    const TQuvChannelInfo& edited = edit.user;
    // Copied field by field, so members not named here, such as nOption, keep their values in the
    // model.
    target.bEnabled = edited.bEnabled;
    target.sName = edited.sName;
    target.sUnit = edited.sUnit;
    target.dGain = edited.dGain;
    target.dOfs = edited.dOfs;
    // Keeps the three lowest bits, which limits the value to 0 to 7: 4 stays 4, and 9 would become
    // 1.
    target.nDispFmt = edited.nDispFmt & 7;
    refreshChannelRow(i, row);
}

// ---- WLAN page

void TWizardSettingsDeviceQUVN4::loadWlanValues(const TQUVN4& model)
{
    setPageVisible(wzpWiFiSettings, model.hasWLAN());
    if (!model.hasWLAN())
        return;
    edtWLAN_CFG_HOST->setText(model.WLAN_CFG_HOST);
    edtWLAN_CFG_SSID->setText(model.WLAN_CFG_SSID);
    // The limit is kept because checkEntries needs the same number at Finish.
    FKeyLimit = WlanKeyLimit(model.WLAN_CFG_PWD63);
    lblPWDNotice->setText(TextWithLimit(ltWriteOnlyMaxCharacters, FKeyLimit));
    // Locks the key field on each load, so the key is marked for writing only if the user unlocks
    // it. The model's own key is not put into the field.
    edtWLAN_CFG_PWDPropertiesButtonClick(1);
}

void TWizardSettingsDeviceQUVN4::edtWLAN_CFG_PWDPropertiesButtonClick(int button)
{
    // Button 0 unlocks the field; any other index locks it.
    SetWlanKeyUnlocked(*edtWLAN_CFG_PWD, *actWriteKey, *actLockKey, button == 0);
}

void TWizardSettingsDeviceQUVN4::edtWLAN_CFG_SSIDPropertiesButtonClick()
{
    // The menu is opened from the callback, which receives the finished list. Dismissing it yields
    // an empty string, and the typed SSID stays.
    LoadNetworkListAside(this, wlanNetworkList, [this](const QStringList& networks) {
        const QString ssid = chooseFromMenu(edtWLAN_CFG_SSID, networks, false);
        if (!ssid.isEmpty())
            edtWLAN_CFG_SSID->setText(ssid);
    });
}

void TWizardSettingsDeviceQUVN4::edtWLAN_CFG_HOSTPropertiesButtonClick(int button)
{
    QStringList values;
    // Button 0 offers at most the one cloud host, button 1 a list queried anew on each click.
    // Other indexes, and button 1 without a function, return before a menu is opened.
    if (button == 0 && !cloudHost.isEmpty())
        values << cloudHost;
    else if (button == 1 && adapterAddresses)
        values = adapterAddresses();
    else if (button != 0)
        return;
    const QString host = chooseFromMenu(edtWLAN_CFG_HOST, values, button == 1);
    if (!host.isEmpty())
        edtWLAN_CFG_HOST->setText(host);
}

void TWizardSettingsDeviceQUVN4::storeWlanValues(TQUVN4& model) const
{
    model.WLAN_CFG_SSID = edtWLAN_CFG_SSID->text();
    model.WLAN_CFG_PWD = edtWLAN_CFG_PWD->text();
    model.WLAN_CFG_HOST = edtWLAN_CFG_HOST->text();
    // The text of the key field is stored in either state; this flag tells whether it is meant to
    // be written, and it follows the field's lock.
    model.WLAN_CFG_PWD_WRITE = !edtWLAN_CFG_PWD->isReadOnly();
}

// ---- Finish

QString TWizardSettingsDeviceQUVN4::checkEntries() const
{
    const QString name = LoggerTextProblem(txtEdtDeviceName->text(), lblDeviceName->text());
    if (!name.isEmpty())
        return name;
    const QString display = checkDisplayEntries();
    if (!display.isEmpty())
        return display;
    // Without a WLAN module the page is hidden and storeDeviceValues skips its fields, so their
    // contents must not block Finish.
    const TQUVN4* model = work();
    if (!model || !model->hasWLAN())
        return {};
    return WlanEntriesProblem(edtWLAN_CFG_SSID->text(), edtWLAN_CFG_PWD->text(), FKeyLimit, edtWLAN_CFG_HOST->text());
}

void TWizardSettingsDeviceQUVN4::storeDeviceValues(TQUVN4& model)
{
    model.QUVNAME = txtEdtDeviceName->text();
    // Only the second item is stored as 1; the first item and an empty selection both give 0.
    model.RTC_RULE = cbxRtcRule->currentIndex() == 1 ? 1 : 0;
    storeDisplayValues(model);
    if (model.hasWLAN())
        storeWlanValues(model);
    // This choice belongs to the program and not to the logger, so it is kept in the application
    // settings, whatever the two boxes on the last page say.
    if (AppSettings)
        AppSettings->setDeviceSettingsSkipFirstPage(chkSkipFirstPage->isChecked());
}

int TWizardSettingsDeviceQUVN4::ApplyWizzard()
{
    TQUVN4* model = work();
    if (!model)
        return wrCancelled;
    // Every entry is checked before anything is stored, so a refused entry changes nothing.
    const QString refused = checkEntries();
    if (!refused.isEmpty()) {
        QuvDlg().ShowErrMsg(refused);
        return 0;
    }
    storeDeviceValues(*model);
    // Receives only the two choices of the last page and no values, so the model has to be filled
    // before this call. Its result is passed on as the wizard's.
    return commitConfiguration(chkApplySettings->isChecked(), chkSaveSettings->isChecked());
}

// The returned reference holds no wizard, only the way to make one: each call creates a new wizard
// without a parent for the given controller, runs it modally and returns its result.
TCfgWizardRef DeviceWizardQUVN4Ref()
{
    return [](TController& controller, TSection& section) {
        const auto wizard = TBaseWizard::create<TWizardSettingsDeviceQUVN4>(nullptr, &controller);
        return wizard->ShowModalQuvCfg(&controller, &section);
    };
}

} // namespace quv
