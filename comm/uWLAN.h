#pragma once
// The WLAN networks the PC can see, for the WLAN setup of a second-family logger: either the
// bare network names (SSIDs) or a diagnostic listing per WLAN interface and network.
//
// The facts come from a TWlanService. The system's service asks NetworkManager through its
// command-line client nmcli, started with fixed arguments and no shell; without nmcli there is
// no service and the list stays empty. SSIDs are outside input: they are kept whole and must be
// shown as plain text.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace quv {

// The authentication and cipher values, numbered as the WLAN standards' profiles number them.
enum TDot11AuthAlgorithm : std::uint32_t {
    dot11AuthOpen = 1,
    dot11AuthSharedKey = 2,
    dot11AuthWpa = 3,
    dot11AuthWpaPsk = 4,
    dot11AuthWpaNone = 5,
    dot11AuthRsna = 6,
    dot11AuthRsnaPsk = 7,
    dot11AuthIhvStart = 0x80000000u,
    dot11AuthIhvEnd = 0xFFFFFFFFu,
};
enum TDot11CipherAlgorithm : std::uint32_t {
    dot11CipherNone = 0x00,
    dot11CipherWep40 = 0x01,
    dot11CipherTkip = 0x02,
    dot11CipherCcmp = 0x04,
    dot11CipherWep104 = 0x05,
    dot11CipherUseGroup = 0x100,
    dot11CipherWep = 0x101,
    dot11CipherIhvStart = 0x80000000u,
    dot11CipherIhvEnd = 0xFFFFFFFFu,
};

// "80211_OPEN", "RSNA_PSK", ...; empty for a value without a name.
QString AuthAlgorithmName(std::uint32_t value);
// "NONE", "CCMP", "WPA_USE_GROUP OR RSN_USE_GROUP", ...; empty for a value without a name.
QString CipherAlgorithmName(std::uint32_t value);

struct TWlanInterfaceInfo {
    QString guid;         // braced upper-case text
    QString description;

    friend bool operator==(const TWlanInterfaceInfo&, const TWlanInterfaceInfo&) = default;
};

struct TWlanNetworkEntry {
    QString profileName;  // empty when the network has no profile
    QString ssid;         // empty for a network that hides its name
    int signalQuality = 0;  // 0..100
    std::uint32_t authAlgorithm = 0;
    std::uint32_t cipherAlgorithm = 0;
};

// What the listing needs of the PC's WLAN service; each call returns 0 or an error code.
class TWlanService {
public:
    virtual ~TWlanService() = default;
    virtual std::uint32_t open() = 0;
    virtual std::uint32_t enumInterfaces(QList<TWlanInterfaceInfo>& interfaces) = 0;
    virtual std::uint32_t availableNetworks(const TWlanInterfaceInfo& wlanInterface,
                                            QList<TWlanNetworkEntry>& networks) = 0;
    virtual void close() {}
};

// The system's service through nmcli (program: the client's name or path). Each request waits
// at most timeoutMs for the client's answer.
class TNmcliWlanService : public TWlanService {
public:
    explicit TNmcliWlanService(QString program = QStringLiteral("nmcli"), int timeoutMs = 15000);

    std::uint32_t open() override;
    std::uint32_t enumInterfaces(QList<TWlanInterfaceInfo>& interfaces) override;
    std::uint32_t availableNetworks(const TWlanInterfaceInfo& wlanInterface,
                                    QList<TWlanNetworkEntry>& networks) override;

private:
    // The client's output, or an error code (the exit code, or 2 when it could not run).
    std::uint32_t run(const QStringList& args, QByteArray& output) const;

    QString FProgram;
    QString FResolved;
    int FTimeoutMs;
};

// The fields of one line of nmcli's terse output (":" separates, "\" escapes ":" and "\").
QStringList SplitNmcliFields(const QByteArray& line);
// The WLAN devices of "nmcli -t -f DEVICE,TYPE device status".
QList<TWlanInterfaceInfo> ParseNmcliDevices(const QByteArray& output);
// The networks of "nmcli -t -f SSID,SIGNAL,SECURITY device wifi list".
QList<TWlanNetworkEntry> ParseNmcliNetworks(const QByteArray& output);

// Appends the SSID of every network of every WLAN interface (ssidOnly), or the diagnostic lines
// instead. True when every interface was listed; False when an operation of the service failed
// (in diagnostic mode with its error line; interfaces after a failing one are not listed).
bool ListWlanNetworks(bool ssidOnly, QStringList& list, TWlanService& service);
// The same with the system's service.
bool GetWlanNetworkList(bool ssidOnly, QStringList& list);

} // namespace quv
