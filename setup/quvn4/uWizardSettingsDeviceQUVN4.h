#pragma once
// The second family's device configuration wizard: logger name and summer-time scheme, the
// custom quantities of the channels, the logger's display (timeouts, start-screen lines, two
// graphs) and, with a WLAN module, the module's network, key and destination host. It edits the
// controller's work model only; Finish stores it and returns the result code the controller turns
// into an order.

#include "gui/ubWizard.h"
#include "setup/wizards/ucConfigWizardPages.h"
#include "setup/wizards/ucModuleEntries.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTimer;
class QWidget;

namespace quv {

class TControllerQUVN4;
class TQUVN4;
class TQuvViewGraphicList;

class TWizardSettingsDeviceQUVN4 : public TBaseWizard {
public:
    enum Page {
        wzpWizardStart, wzpBasicSettingsGeneral, wzpChannelSettings, wzpDisplaySettingsGeneral,
        wzpDisplaySettingsGeneralI, wzpDisplaySettingsGraphicI, wzpDisplaySettingsGraphicII, wzpWiFiSettings,
        wzpWizardFinish
    };
    enum Column {
        tbcChannelID, tbcChannelName, tbcUnit, tbcFormat, tbcCalibration, tbcUserParameter, tbcUserParameterEdit,
        tbcDisplayParameter, tbcDisplayParameterEdit, ColumnCount
    };
    static constexpr int kLines = 8;
    static constexpr int kCurves = 4;
    static constexpr int kSsidMaxChars = kWlanSsidMaxChars;
    static constexpr int kHostMaxChars = kWlanHostMaxChars;

    TWizardSettingsDeviceQUVN4(QWidget* AOwner, TBaseController* InController);
    ~TWizardSettingsDeviceQUVN4() override;

    // The PC's lists the WLAN page offers (the system's by default; empty functions give empty
    // lists): the network names the PC sees, each whole; "address: description" per IPv4 adapter.
    std::function<QStringList()> wlanNetworkList;
    std::function<QStringList()> adapterAddresses;
    // The maker's cloud host the "URL" menu offers (the setting CloudHost by default); empty: no
    // entry.
    QString cloudHost;
    // The channel format dialog the edit buttons run; empty: no dialog.
    TQuantityEditor channelFormatDialog = RunChannelFormatDialog;

    // Grid edit buttons (row of the grid; the base or the output quantity).
    void rEdtParameterButtonClick(int row, bool output);
    // The WLAN page's buttons, by button index.
    void edtWLAN_CFG_PWDPropertiesButtonClick(int button);
    void edtWLAN_CFG_SSIDPropertiesButtonClick();
    void edtWLAN_CFG_HOSTPropertiesButtonClick(int button);
    // The maximum of the shown graph's Y axis.
    void Timer1Timer();

    // Start and basic page.
    QPlainTextEdit* memWizardInfo = nullptr;
    QCheckBox* chkSkipFirstPage = nullptr;
    QWidget* pnlQUVName = nullptr;
    QLineEdit* txtEdtDeviceName = nullptr;
    QComboBox* cbxRtcRule = nullptr;
    // Channel page.
    QTableWidget* btvChannels = nullptr;
    // Display pages.
    QLineEdit* medTimeOff = nullptr;
    QLineEdit* medTimeLogo = nullptr;
    QCheckBox* chkDisplayAltLogo = nullptr;
    std::array<QWidget*, kLines> pnlLine{};
    std::array<QComboBox*, kLines> cmbLine{};
    struct GraphControls {
        std::array<QWidget*, kCurves> pnlCurve{};
        std::array<QComboBox*, kCurves> cmbCh{};
        std::array<QComboBox*, kCurves> cmbColor{};
        QComboBox* cmbPenSize = nullptr;
        QLineEdit* vedYMin = nullptr;
        QLineEdit* vedYStep = nullptr;
        QComboBox* cbxYFmt = nullptr;
        QLineEdit* vedYMax = nullptr;
        QLabel* lblHeadingChannel = nullptr;
        QLabel* lblHeadingColor = nullptr;
        std::array<QLabel*, kCurves> lblCurve{};
        QLabel* lblPenSize = nullptr;
        QLabel* lblYMin = nullptr;
        QLabel* lblYStep = nullptr;
        QLabel* lblYFmt = nullptr;
        QLabel* lblYMax = nullptr;
        QWidget* cgbList = nullptr;
        QWidget* cgbYAxis = nullptr;
    };
    std::array<GraphControls, 2> graphic;
    // WLAN page.
    QLineEdit* edtWLAN_CFG_SSID = nullptr;
    QLineEdit* edtWLAN_CFG_PWD = nullptr;
    QLineEdit* edtWLAN_CFG_HOST = nullptr;
    QAction* actWriteKey = nullptr;  // key button 0
    QAction* actLockKey = nullptr;   // key button 1
    QLabel* lblPWDNotice = nullptr;
    // Finish page.
    QCheckBox* chkApplySettings = nullptr;
    QCheckBox* chkSaveSettings = nullptr;
    QLabel* lblFinishInfo = nullptr;

protected:
    void loadLanguageRes() override;
    bool setValues() override;
    int ApplyWizzard() override;

private:
    TQUVN4* work() const;
    QWidget* buildBasicPage();
    QWidget* buildChannelPage();
    QWidget* buildWlanPage();
    void fillChannelGrid(const TQUVN4& model);
    void refreshChannelRow(int channel, int row);
    void loadWlanValues(const TQUVN4& model);
    void storeWlanValues(TQUVN4& model) const;
    // Checks what Finish would store; the message of the first entry it refuses, else empty.
    QString checkEntries() const;
    void storeDeviceValues(TQUVN4& model);

    // Display pages (the display unit).
    QWidget* buildDisplayGeneralPage();
    QWidget* buildDisplayListPage();
    QWidget* buildDisplayGraphicPage(int g);
    void loadDisplayLanguageRes();
    void fillChannelCombo(const TQUVN4& model, QComboBox* combo) const;
    // False with an error shown when a graph's number format is not supported.
    bool loadDisplayValues(const TQUVN4& model);
    void loadGraphic(const TQuvViewGraphicList& list, int g, int channelCount);
    void storeDisplayValues(TQUVN4& model) const;
    void storeGraphic(TQuvViewGraphicList& list, const GraphControls& controls, int channels) const;
    QString checkDisplayEntries() const;

    QLabel* lblDeviceName = nullptr;
    QLabel* lblSummerTimeScheme = nullptr;
    QLabel* lblTimeOff = nullptr;
    QLabel* lblTimeLogo = nullptr;
    QWidget* cgbDisplayTimeout = nullptr;
    QWidget* cgbDisplayMisc = nullptr;
    QWidget* cgbList = nullptr;
    std::array<QLabel*, kLines> lblLine{};
    QWidget* chbSetupNetwork = nullptr;
    QWidget* chbSetupDestination = nullptr;
    QLabel* lblWLAN_CFG_SSID = nullptr;
    QLabel* lblWifiSetupHintSSID = nullptr;
    QLabel* lblWLAN_CFG_PWD = nullptr;
    QLabel* lblWLAN_DESTINATION = nullptr;
    QLabel* lblWifiSetupHintHost = nullptr;
    QAction* actSsidList = nullptr;
    QAction* actHostUrl = nullptr;
    QAction* actHostLocal = nullptr;
    QTimer* Timer1 = nullptr;
    TWizardStartPage FStartPage{};
    TWizardFinishPage FFinishPage{};
    int FKeyLimit = kSsidMaxChars;
};

// The wizard's class reference for a setup view.
TCfgWizardRef DeviceWizardQUVN4Ref();

} // namespace quv
