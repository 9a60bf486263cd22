#pragma once
// The WLAN connection test of a second-family logger: switches the module on and off, shows its
// state, result and state code, its version text and MAC address, and lets the user correct and
// write the module's network name, key and destination host. The key is write-only: the field
// stays empty and locked until the user unlocks it, and only an unlocked key is written.

#include "setup/wizards/ubWizardSetupKE.h"
#include "setup/wizards/ucModuleEntries.h"

#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace quv {

class TWizardSetupWiFiQUVN4 : public TWizardSetupKE {
public:
    static constexpr int kSsidMaxChars = kWlanSsidMaxChars;
    static constexpr int kHostMaxChars = kWlanHostMaxChars;

    TWizardSetupWiFiQUVN4(QWidget* AOwner, TBaseController* InController);

    // The PC's lists (the system's by default): the network names the PC sees, each whole, and
    // "address: description" per IPv4 adapter.
    std::function<QStringList()> wlanNetworkList;
    std::function<QStringList()> adapterAddresses;
    // The maker's cloud host, offered first in the host list; empty: not offered.
    QString cloudHost;
    // Builds the host list anew: the cloud host, then the adapters.
    void fillHostList();

    void btnApplyKEClick();
    void btnWLAN_CFG_SSIDClick();
    // The chosen entry of the network menu.
    void popWifiSetupSSIDClick(const QAction* entry);
    // Key button 0 unlocks the key field, button 1 locks and clears it.
    void edtWLAN_CFG_PWDPropertiesButtonClick(int button);
    // A host list item was chosen.
    void cmbWLAN_CFG_HOSTActivated(int index);

    QLineEdit* edtKEStateState = nullptr;
    QLineEdit* edtKEStateResult = nullptr;
    QLineEdit* edtKEStateCode = nullptr;
    QLineEdit* edtWLAN_CFG_POR = nullptr;
    QLineEdit* edtWLAN_CFG_MAC = nullptr;
    QLineEdit* edtWLAN_CFG_SSID = nullptr;
    QPushButton* btnWLAN_CFG_SSID = nullptr;
    QLineEdit* edtWLAN_CFG_PWD = nullptr;
    QAction* actWriteKey = nullptr; // key button 0
    QAction* actLockKey = nullptr;  // key button 1
    QComboBox* cmbWLAN_CFG_HOST = nullptr;
    QLabel* lblPWDNotice = nullptr;
    QMenu* popWifiSetupSSID = nullptr;
    QPlainTextEdit* memSetupNotice = nullptr;

protected:
    void loadLanguageRes() override;
    bool setValues() override;
    void showModuleState() override;

private:
    QWidget* buildPage();
    void showNetworkMenu(const QStringList& names);
    QWidget* buildStatusColumn(QWidget* parent);
    QWidget* buildNetworkColumn(QWidget* parent);

    QGroupBox* chbSetupInfo = nullptr;
    QGroupBox* chbSetupNetwork = nullptr;
    QGroupBox* chbSetupDestination = nullptr;
    QLabel* lblWLAN_CFG_POR = nullptr;
    QLabel* lblWLAN_CFG_MAC = nullptr;
    QLabel* lblWLAN_CFG_SSID = nullptr;
    QLabel* lblWLAN_CFG_PWD = nullptr;
    QLabel* lblWifiSetupHintSSID = nullptr;
    QLabel* lblWLAN_DESTINATION = nullptr;
    QLabel* lblWifiSetupHintHost = nullptr;
    int FKeyLimit = kSsidMaxChars;
    int FFirstAdapterItem = 0; // host list items from here on are adapters
};

// The test's class reference for the setup view.
void RunConnectionTestWiFi(TController& controller, QWidget* owner);

} // namespace quv
