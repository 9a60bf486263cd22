/*
 * Builds a one-page dialog that shows the WiFi module's state and edits the network name, key and
 * server it should use. The entries start from the working copy, except for the key, which is not
 * filled in; the state fields come from the live model. Applying checks the entries together,
 * copies them into the working copy and starts the write order. Networks are picked from a menu
 * filled on request, servers from a list holding the cloud host and the PC's adapter addresses.
 * FKeyLimit and FFirstAdapterItem carry results from the filling steps to the later handlers, so
 * filling has to come first.
 */
#include "setup/quvn4/uWizardSetupWiFiQUVN4.h"

#include "control/uControllerQUVN4.h"
#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ucQuvDlg.h"
#include "core/ucQuvReg.h"
#include "setup/wizards/ucModuleEntries.h"
#include "setup/ucTileStatus.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace quv {

TWizardSetupWiFiQUVN4::TWizardSetupWiFiQUVN4(QWidget* AOwner, TBaseController* InController)
    : TWizardSetupKE(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardSetupWiFiQUVN4"));
    // These three sources are held as members and read later: the network list on a button click,
    // the other two whenever fillHostList runs. Changing one after that affects the host list only
    // at the next fill.
    wlanNetworkList = VisibleWlanNetworks;
    adapterAddresses = PcAdapterAddresses;
    cloudHost = RegistryConfig.sRegCloudHost;
    addPage(buildPage());
    // Started before setValues has run, unlike in the BLE wizard. A Qt timer fires from the event
    // loop, so the page is complete before the first tick, but the fields may not be filled yet.
    tmrStateUpdateTimer->start();
}

QWidget* TWizardSetupWiFiQUVN4::buildPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpWiFiSettingsSetup"));
    auto* layout = new QVBoxLayout(page);
    auto* columns = new QHBoxLayout;
    // Both columns get stretch 1 and so share extra width equally.
    columns->addWidget(buildStatusColumn(page), 1);
    columns->addWidget(buildNetworkColumn(page), 1);
    layout->addLayout(columns);

    auto* notice = new QGroupBox(page);
    auto* noticeLayout = new QHBoxLayout(notice);
    auto* picture = new QLabel(notice);
    picture->setPixmap(WLANPicture(32));
    picture->setAlignment(Qt::AlignTop);
    memSetupNotice = new QPlainTextEdit(notice);
    memSetupNotice->setObjectName(QStringLiteral("memSetupNotice"));
    memSetupNotice->setReadOnly(true);
    memSetupNotice->setFixedHeight(100);
    noticeLayout->addWidget(picture);
    noticeLayout->addWidget(memSetupNotice, 1);
    layout->addWidget(notice);
    page->setMinimumWidth(760);
    return page;
}

QWidget* TWizardSetupWiFiQUVN4::buildStatusColumn(QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    // The array follows the order of the names passed to makeStatusGroup: state, result, code.
    // Reordering one side without the other would put texts in the wrong fields.
    std::array<QLineEdit*, 3> fields{};
    layout->addWidget(makeStatusGroup(column, {"edtKEStateState", "edtKEStateResult", "edtKEStateCode"}, fields));
    edtKEStateState = fields[0];
    edtKEStateResult = fields[1];
    edtKEStateCode = fields[2];

    chbSetupInfo = new QGroupBox(column);
    auto* infoForm = new QFormLayout(chbSetupInfo);
    lblWLAN_CFG_POR = new QLabel(chbSetupInfo);
    lblWLAN_CFG_MAC = new QLabel(chbSetupInfo);
    edtWLAN_CFG_POR = makeInfoField(chbSetupInfo, "edtWLAN_CFG_POR", false);
    edtWLAN_CFG_MAC = makeInfoField(chbSetupInfo, "edtWLAN_CFG_MAC", false);
    infoForm->addRow(lblWLAN_CFG_POR, edtWLAN_CFG_POR);
    infoForm->addRow(lblWLAN_CFG_MAC, edtWLAN_CFG_MAC);
    layout->addWidget(chbSetupInfo);
    layout->addStretch(1);
    return column;
}

QWidget* TWizardSetupWiFiQUVN4::buildNetworkColumn(QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);

    chbSetupNetwork = new QGroupBox(column);
    auto* networkForm = new QFormLayout(chbSetupNetwork);
    auto* ssidRow = new QHBoxLayout;
    edtWLAN_CFG_SSID = new QLineEdit(chbSetupNetwork);
    edtWLAN_CFG_SSID->setObjectName(QStringLiteral("edtWLAN_CFG_SSID"));
    // Typing stops at the limits; a longer text from the logger or the list stays whole and is
    // refused when it would be written.
    edtWLAN_CFG_SSID->setValidator(MaxCharsValidator(kSsidMaxChars, edtWLAN_CFG_SSID));
    btnWLAN_CFG_SSID = new QPushButton(chbSetupNetwork);
    btnWLAN_CFG_SSID->setObjectName(QStringLiteral("btnWLAN_CFG_SSID"));
    // Keeps Enter in a text field from clicking this button, as Qt's auto-default for dialog
    // buttons would allow. The apply button below is set the same way, where a stray Enter would
    // start a write.
    btnWLAN_CFG_SSID->setAutoDefault(false);
    QObject::connect(btnWLAN_CFG_SSID, &QPushButton::clicked, this, [this] { btnWLAN_CFG_SSIDClick(); });
    ssidRow->addWidget(edtWLAN_CFG_SSID, 1);
    ssidRow->addWidget(btnWLAN_CFG_SSID);
    // One menu serves every request: showNetworkMenu empties and refills it. The connection is
    // made to the menu's own triggered signal, so new entries need no connection of their own.
    popWifiSetupSSID = new QMenu(this);
    popWifiSetupSSID->setObjectName(QStringLiteral("popWifiSetupSSID"));
    QObject::connect(popWifiSetupSSID, &QMenu::triggered, this, [this](QAction* entry) { popWifiSetupSSIDClick(entry); });
    lblWLAN_CFG_SSID = new QLabel(chbSetupNetwork);
    lblWifiSetupHintSSID = new QLabel(chbSetupNetwork);
    networkForm->addRow(lblWLAN_CFG_SSID, ssidRow);
    networkForm->addRow(QString(), lblWifiSetupHintSSID);

    // The callback passes on the number of the pressed button. Its handler dereferences the field
    // and both actions, so all three members must be assigned before the user can press one.
    const TWlanKeyField key =
        MakeWlanKeyField(chbSetupNetwork, [this](int button) { edtWLAN_CFG_PWDPropertiesButtonClick(button); });
    edtWLAN_CFG_PWD = key.edit;
    actWriteKey = key.writeKey;
    actLockKey = key.lockKey;
    lblWLAN_CFG_PWD = new QLabel(chbSetupNetwork);
    lblPWDNotice = new QLabel(chbSetupNetwork);
    networkForm->addRow(lblWLAN_CFG_PWD, edtWLAN_CFG_PWD);
    networkForm->addRow(QString(), lblPWDNotice);
    layout->addWidget(chbSetupNetwork);

    chbSetupDestination = new QGroupBox(column);
    auto* destinationForm = new QFormLayout(chbSetupDestination);
    cmbWLAN_CFG_HOST = new QComboBox(chbSetupDestination);
    cmbWLAN_CFG_HOST->setObjectName(QStringLiteral("cmbWLAN_CFG_HOST"));
    cmbWLAN_CFG_HOST->setEditable(true);
    // Enter on a typed server name must not add it to the list, because FFirstAdapterItem divides
    // the items by position into cloud host and adapter entries.
    cmbWLAN_CFG_HOST->setInsertPolicy(QComboBox::NoInsert);
    cmbWLAN_CFG_HOST->setValidator(MaxCharsValidator(kHostMaxChars, cmbWLAN_CFG_HOST));
    // Qt emits activated for a choice by the user, not for changes made in code, so fillHostList
    // and setValues do not trigger the handler.
    QObject::connect(cmbWLAN_CFG_HOST, &QComboBox::activated, this, [this](int index) { cmbWLAN_CFG_HOSTActivated(index); });
    lblWLAN_DESTINATION = new QLabel(chbSetupDestination);
    lblWifiSetupHintHost = new QLabel(chbSetupDestination);
    destinationForm->addRow(lblWLAN_DESTINATION, cmbWLAN_CFG_HOST);
    destinationForm->addRow(QString(), lblWifiSetupHintHost);
    layout->addWidget(chbSetupDestination);

    btnApplyKE = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QString(), column);
    btnApplyKE->setObjectName(QStringLiteral("btnApplyKE"));
    btnApplyKE->setAutoDefault(false);
    QObject::connect(btnApplyKE, &QPushButton::clicked, this, [this] { btnApplyKEClick(); });
    layout->addWidget(btnApplyKE, 0, Qt::AlignRight);
    layout->addStretch(1);
    return column;
}

void TWizardSetupWiFiQUVN4::loadLanguageRes()
{
    TWizardSetupKE::loadLanguageRes();
    setWindowTitle(LoadLangText(ltWiFiSettings_19));
    setPageHeader(0, LoadLangText(ltConnectionTest), LoadLangText(ltTestTheWiFiModule));
    lblKEState->setText(LoadLangText(ltState_69));
    lblKEStateResult->setText(LoadLangText(ltResult));
    lblKEStateCode->setText(LoadLangText(ltStateCode));
    memSetupNotice->clear();
    memSetupNotice->setPlainText(LoadLangText(ltClickActivateToTestThe));
    btnStartKE->setText(LoadLangText(ltActivate_74));
    btnStopKE->setText(LoadLangText(ltDeactivate_75));
    chbSetupInfo->setTitle(LoadLangText(ltWiFiModuleInfo));
    lblWLAN_CFG_POR->setText(LoadLangText(ltWiFiVersion));
    lblWLAN_CFG_MAC->setText(LoadLangText(ltMAC));
    chbSetupNetwork->setTitle(LoadLangText(ltNetwork));
    lblWifiSetupHintSSID->setText(TextWithLimit(ltMaxCharacters, kSsidMaxChars));
    btnWLAN_CFG_SSID->setText(LoadLangText(ltSelect));
    btnApplyKE->setText(LoadLangText(ltApplyToDataLogger_549));
    lblWLAN_CFG_SSID->setText(LoadLangText(ltNetworkSSID));
    lblWLAN_CFG_PWD->setText(LoadLangText(ltNetworkKeyWPA2));
    lblPWDNotice->setText(LoadLangText(ltWriteOnly));
    chbSetupDestination->setTitle(LoadLangText(ltDestination));
    lblWLAN_DESTINATION->setText(LoadLangText(ltServerNameIP));
    lblWifiSetupHintHost->setText(TextWithLimit(ltMaxCharacters, kHostMaxChars));
    // Runs with every reload of the texts, which is why fillHostList has to preserve what is
    // already in the edit field.
    fillHostList();
}

void TWizardSetupWiFiQUVN4::fillHostList()
{
    // Saved because clear() empties the edit text and the first item added to an empty combo box
    // becomes current and replaces it. The text is put back at the end.
    const QString text = cmbWLAN_CFG_HOST->currentText();
    cmbWLAN_CFG_HOST->clear();
    if (!cloudHost.isEmpty())
        cmbWLAN_CFG_HOST->addItem(cloudHost);
    // Index of the first adapter entry: 1 when a cloud host was added, 0 when cloudHost is empty.
    // If no adapters follow, it equals the item count and no index reaches it.
    FFirstAdapterItem = cmbWLAN_CFG_HOST->count();
    if (adapterAddresses)
        cmbWLAN_CFG_HOST->addItems(adapterAddresses());
    cmbWLAN_CFG_HOST->setEditText(text);
}

// Fills the entries from the working copy and returns false, changing nothing, when there is none.
// The key field is left alone; just its length limit is worked out here.
bool TWizardSetupWiFiQUVN4::setValues()
{
    const TQUVN4* model = work();
    if (!model)
        return false;
    cmbWLAN_CFG_HOST->setEditText(model->WLAN_CFG_HOST);
    edtWLAN_CFG_MAC->setText(model->WLAN_CFG_MAC);
    edtWLAN_CFG_POR->setText(model->WLAN_CFG_POR);
    edtWLAN_CFG_POR->setCursorPosition(0); // the version stands at the start of the text
    edtWLAN_CFG_SSID->setText(model->WLAN_CFG_SSID);
    // Depends on the model, so it is known only from here on. The notice below shows it and
    // btnApplyKEClick checks against it. The notice replaces the one without a number from
    // loadLanguageRes, so reloading the texts afterwards would drop the limit from view.
    FKeyLimit = WlanKeyLimit(model->WLAN_CFG_PWD63);
    lblPWDNotice->setText(TextWithLimit(ltWriteOnlyMaxCharacters, FKeyLimit));
    showModuleState();
    return true;
}

// Refreshes just the three state fields, so entries being typed are not disturbed. Without a live
// model the last shown state stays.
void TWizardSetupWiFiQUVN4::showModuleState()
{
    const std::unique_ptr<TQUVN4> live = liveModel();
    if (!live)
        return;
    // Possibly a reference into the model owned by live, hence used only within this function.
    const TKEWLANstateQUVN4& state = live->KEWLANstate();
    edtKEStateState->setText(state.getModulStateStr());
    edtKEStateResult->setText(state.getModulResultStr());
    edtKEStateCode->setText(state.getModulStateCodeStr());
}

void TWizardSetupWiFiQUVN4::btnApplyKEClick()
{
    TControllerQUVN4* controller = controllerQUVN4();
    TQUVN4* model = work();
    // While an order runs the working copy must stay unchanged, since the module write reads from
    // it.
    if (!controller || !model || !controller->QUV() || controller->isOrderExecuting())
        return;
    // Checks name, key and host in one go, and an empty result means they are accepted. This comes
    // before the first assignment, so a refusal never leaves the model half updated.
    const QString refused = WlanEntriesProblem(edtWLAN_CFG_SSID->text(), edtWLAN_CFG_PWD->text(), FKeyLimit,
                                               cmbWLAN_CFG_HOST->currentText());
    if (!refused.isEmpty()) {
        QuvDlg().ShowErrMsg(refused);
        return;
    }
    model->WLAN_CFG_SSID = edtWLAN_CFG_SSID->text();
    model->WLAN_CFG_PWD = edtWLAN_CFG_PWD->text();
    model->WLAN_CFG_HOST = cmbWLAN_CFG_HOST->currentText();
    // Records whether the key field was open for editing at the moment of the click: a read-only
    // field gives false. The key text is copied in both cases, so this flag is what tells the two
    // apart.
    model->WLAN_CFG_PWD_WRITE = !edtWLAN_CFG_PWD->isReadOnly();
    // The module write takes them from this copy; once written, the live and stored copies too.
    setTestControlsEnabled(!startTestOrder(orderWriteSettingsKE));
}

void TWizardSetupWiFiQUVN4::btnWLAN_CFG_SSIDClick()
{
    // The menu is opened by the callback that receives the names, not by this click directly.
    LoadNetworkListAside(this, wlanNetworkList, [this](const QStringList& names) { showNetworkMenu(names); });
}

void TWizardSetupWiFiQUVN4::showNetworkMenu(const QStringList& names)
{
    // Removes the entries of the previous request, which would otherwise pile up.
    popWifiSetupSSID->clear();
    for (const QString& name : names) {
        // The caption doubles "&" so that it shows and makes no accelerator; the name itself
        // travels whole, ":" and "&" included.
        QAction* entry = popWifiSetupSSID->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // For a network called "A&B" the caption is "A&&B", drawn as "A&B", while the data keeps
        // "A&B". popWifiSetupSSIDClick must therefore read the data and not the caption.
        entry->setData(name);
    }
    // Opens at the button's lower right corner and blocks until the menu closes; a choice arrives
    // through the triggered signal.
    popWifiSetupSSID->exec(btnWLAN_CFG_SSID->mapToGlobal(btnWLAN_CFG_SSID->rect().bottomRight()));
}

void TWizardSetupWiFiQUVN4::popWifiSetupSSIDClick(const QAction* entry)
{
    if (entry)
        edtWLAN_CFG_SSID->setText(entry->data().toString());
}

void TWizardSetupWiFiQUVN4::edtWLAN_CFG_PWDPropertiesButtonClick(int button)
{
    // Button 0 asks for the unlocked state, any other number for the locked one. The field's
    // read-only state is what btnApplyKEClick later turns into WLAN_CFG_PWD_WRITE.
    SetWlanKeyUnlocked(*edtWLAN_CFG_PWD, *actWriteKey, *actLockKey, button == 0);
}

void TWizardSetupWiFiQUVN4::cmbWLAN_CFG_HOSTActivated(int index)
{
    // Adapter entries are reduced to their address, while the cloud host stays as the combo box
    // entered it. With a cloud host and two adapters, FFirstAdapterItem is 1 and the count 3:
    // index 0 is left alone, 1 and 2 are converted.
    if (index >= FFirstAdapterItem && index < cmbWLAN_CFG_HOST->count())
        cmbWLAN_CFG_HOST->setEditText(AddressOfMenuEntry(cmbWLAN_CFG_HOST->itemText(index)));
}

void RunConnectionTestWiFi(TController& controller, QWidget* owner)
{
    // As in the BLE test, the constructor sees a null controller; the real one comes with
    // ShowModalQuvCfg, so anything needing the logger belongs in setValues or later.
    const auto wizard = TBaseWizard::create<TWizardSetupWiFiQUVN4>(owner, nullptr);
    wizard->ShowModalQuvCfg(&controller, nullptr);
}

} // namespace quv
