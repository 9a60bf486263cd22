/*
 * Lists the WLAN networks in reach by running NetworkManager's nmcli and turning its terse output
 * into text lines. ListWlanNetworks drives any TWlanService in a fixed order: open, enumerate the
 * interfaces, query the networks of each one, close. In TNmcliWlanService, open resolves the
 * program path that run depends on, and the Parse functions turn the captured bytes into entries.
 * Results travel as numeric codes in which 0 is success, and the words used for security are
 * mapped to dot11 values and back to names for display.
 */
#include "comm/uWLAN.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUuid>
#include <array>
#include <utility>

namespace quv {
namespace {

// Stands for every way of getting no usable run: program not found, not started, timed out or
// crashed. An nmcli exit code of 2 comes out as the same number.
constexpr std::uint32_t kNotRunning = 2;

struct ValueName {
    std::uint32_t value;
    const char* name;
};

// Lookup is by equality, so the two IHV entries match only the ends of that range; a value between
// them has no name.
constexpr std::array<ValueName, 9> kAuthNames = {{
    {dot11AuthOpen, "80211_OPEN"},
    {dot11AuthSharedKey, "80211_SHARED_KEY"},
    {dot11AuthWpa, "WPA"},
    {dot11AuthWpaPsk, "WPA_PSK"},
    {dot11AuthWpaNone, "WPA_NONE"},
    {dot11AuthRsna, "RSNA"},
    {dot11AuthRsnaPsk, "RSNA_PSK"},
    {dot11AuthIhvStart, "IHV_START"},
    {dot11AuthIhvEnd, "IHV_END"},
}};

constexpr std::array<ValueName, 9> kCipherNames = {{
    {dot11CipherNone, "NONE"},
    {dot11CipherWep40, "WEP40"},
    {dot11CipherTkip, "TKIP"},
    {dot11CipherCcmp, "CCMP"},
    {dot11CipherWep104, "WEP104"},
    {dot11CipherUseGroup, "WPA_USE_GROUP OR RSN_USE_GROUP"},
    {dot11CipherWep, "WEP"},
    {dot11CipherIhvStart, "IHV_START"},
    {dot11CipherIhvEnd, "IHV_END"},
}};

template <std::size_t N>
QString nameOf(const std::array<ValueName, N>& table, std::uint32_t value)
{
    for (const ValueName& entry : table)
        if (entry.value == value)
            return QLatin1String(entry.name);
    // An unknown value gives a null string, which leaves the name blank in the printed line
    // instead of failing.
    return {};
}

// NetworkManager names the security of a network in words ("WPA2 802.1X", "WPA1 WPA2", "WEP",
// "" for an open one); the nearest authentication and cipher values.
std::pair<std::uint32_t, std::uint32_t> securityAlgorithms(const QString& security)
{
    const bool enterprise = security.contains(QLatin1String("802.1X"));
    // The newer names must be tested before plain WPA, which is a substring of both. "WPA1 WPA2"
    // therefore yields RSNA_PSK with CCMP, and "WPA2 802.1X" yields RSNA with CCMP.
    if (security.contains(QLatin1String("WPA2")) || security.contains(QLatin1String("WPA3")))
        return {enterprise ? dot11AuthRsna : dot11AuthRsnaPsk, dot11CipherCcmp};
    if (security.contains(QLatin1String("WPA")))
        return {enterprise ? dot11AuthWpa : dot11AuthWpaPsk, dot11CipherTkip};
    if (security.contains(QLatin1String("WEP")))
        return {dot11AuthOpen, dot11CipherWep};
    // Any wording not matched above ends here too, not just the empty one, and is shown as open.
    return {dot11AuthOpen, dot11CipherNone};
}

// A stable braced identifier of an interface, made from its device name.
QString interfaceGuid(const QString& device)
{
    // A version 5 UUID is computed from this namespace and the name, so the same device name gives
    // the same result in every run. Changing the constant would change every identifier.
    static const QUuid ns(QStringLiteral("{6b1f4b0e-5b0a-4a7e-9d55-2d8f0c2f4a11}"));
    return QUuid::createUuidV5(ns, device).toString(QUuid::WithBraces).toUpper();
}

void appendNetworkLines(QStringList& list, bool ssidOnly, const TWlanNetworkEntry& n)
{
    // In this mode a network adds exactly one line, even with an empty name; otherwise it adds
    // six, the last one blank as a separator.
    if (ssidOnly) {
        list.append(n.ssid);
        return;
    }
    list.append(QStringLiteral("Profile %1").arg(n.profileName));
    list.append(QStringLiteral("NetworkName %1").arg(n.ssid));
    list.append(QStringLiteral("Signal Quality %1 %").arg(n.signalQuality));
    list.append(QStringLiteral("Auth Algorithm %1 ").arg(AuthAlgorithmName(n.authAlgorithm)));
    list.append(QStringLiteral("Cipher Algorithm %1 ").arg(CipherAlgorithmName(n.cipherAlgorithm)));
    list.append(QString());
}

} // namespace

QString AuthAlgorithmName(std::uint32_t value)
{
    return nameOf(kAuthNames, value);
}

QString CipherAlgorithmName(std::uint32_t value)
{
    return nameOf(kCipherNames, value);
}

// ---------------------------------------------------------------------------------------------
QStringList SplitNmcliFields(const QByteArray& line)
{
    QStringList fields;
    QByteArray field;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // A backslash makes the next byte literal, so a\:b:70:WPA2 splits into a:b, 70 and WPA2. A
        // backslash at the very end has nothing to escape and is kept as text.
        if (c == '\\' && i + 1 < line.size()) {
            field += line[++i];
        } else if (c == ':') {
            fields.append(QString::fromUtf8(field));
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no colon after it and is added here, so even an empty line yields one
    // empty field. Decoding whole fields keeps multi-byte UTF-8 characters together.
    fields.append(QString::fromUtf8(field));
    return fields;
}

QList<TWlanInterfaceInfo> ParseNmcliDevices(const QByteArray& output)
{
    QList<TWlanInterfaceInfo> interfaces;
    for (const QByteArray& line : output.split('\n')) {
        const QStringList f = SplitNmcliFields(line.trimmed());
        // The type must match exactly: wlan0:wifi is kept, while a type of wifi-p2p is not. The
        // device name is stored as the description, which availableNetworks later passes as
        // ifname.
        if (f.size() >= 2 && f[1] == QLatin1String("wifi") && !f[0].isEmpty())
            interfaces.append({interfaceGuid(f[0]), f[0]});
    }
    return interfaces;
}

QList<TWlanNetworkEntry> ParseNmcliNetworks(const QByteArray& output)
{
    QList<TWlanNetworkEntry> networks;
    for (QByteArray line : output.split('\n')) {
        // Only the line ending is removed, not all outer blanks as for devices, because an SSID
        // may itself begin with spaces.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList f = SplitNmcliFields(line);
        if (f.size() < 3)
            continue;
        TWlanNetworkEntry n;
        n.ssid = f[0];
        bool ok = false;
        const int signal = f[1].toInt(&ok);
        // A signal of 72 stays 72, 150 becomes 100, and text that is not a number counts as 0
        // without dropping the network.
        n.signalQuality = ok ? std::clamp(signal, 0, 100) : 0;
        const auto [auth, cipher] = securityAlgorithms(f[2]);
        n.authAlgorithm = auth;
        n.cipherAlgorithm = cipher;
        networks.append(n);
    }
    return networks;
}

// ---------------------------------------------------------------------------------------------
TNmcliWlanService::TNmcliWlanService(QString program, int timeoutMs)
    : FProgram(std::move(program)), FTimeoutMs(timeoutMs)
{
}

std::uint32_t TNmcliWlanService::open()
{
    // A name with a slash is taken as it stands, so a wrong path shows up only when run tries to
    // start it. A bare name is searched for in PATH, and an empty result means not found.
    FResolved = FProgram.contains(QLatin1Char('/')) ? FProgram : QStandardPaths::findExecutable(FProgram);
    return FResolved.isEmpty() ? kNotRunning : 0;
}

std::uint32_t TNmcliWlanService::run(const QStringList& args, QByteArray& output) const
{
    if (FResolved.isEmpty())
        return kNotRunning;
    QProcess process;
    process.setProgram(FResolved);
    process.setArguments(args);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(FTimeoutMs))
        return kNotRunning;
    // The time limit applies to starting and finishing separately: with 5000 ms, a call can block
    // for about 10 seconds, plus up to one more while the killed process is collected.
    if (!process.waitForFinished(FTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return kNotRunning;
    }
    // Has to precede the exit code test, since the exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit)
        return kNotRunning;
    if (process.exitCode() != 0)
        return static_cast<std::uint32_t>(process.exitCode());
    // Output is assigned on success only; on every other path the caller's buffer keeps its
    // content.
    output = process.readAllStandardOutput();
    return 0;
}

std::uint32_t TNmcliWlanService::enumInterfaces(QList<TWlanInterfaceInfo>& interfaces)
{
    QByteArray output;
    // The field order is a contract with ParseNmcliDevices, which reads the device from field 0
    // and the type from field 1. The -t switch gives the colon-separated, escaped form that
    // SplitNmcliFields expects.
    const std::uint32_t code = run({QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("DEVICE,TYPE"),
                                    QStringLiteral("device"), QStringLiteral("status")},
                                   output);
    if (code == 0)
        interfaces = ParseNmcliDevices(output);
    return code;
}

std::uint32_t TNmcliWlanService::availableNetworks(const TWlanInterfaceInfo& wlanInterface,
                                                   QList<TWlanNetworkEntry>& networks)
{
    QByteArray output;
    const std::uint32_t code =
        run({QStringLiteral("-t"), QStringLiteral("-f"), QStringLiteral("SSID,SIGNAL,SECURITY"), QStringLiteral("device"),
             QStringLiteral("wifi"), QStringLiteral("list"), QStringLiteral("ifname"), wlanInterface.description},
            output);
    if (code == 0)
        networks = ParseNmcliNetworks(output);
    return code;
}

// ---------------------------------------------------------------------------------------------
bool ListWlanNetworks(bool ssidOnly, QStringList& list, TWlanService& service)
{
    // Keeps headings and error texts out of a names-only list, where they would look like SSIDs;
    // there a failure shows only in the return value.
    const auto diagnostic = [&](const QString& line) {
        if (!ssidOnly)
            list.append(line);
    };
    // A failed open returns without close; every later exit calls close first.
    if (const std::uint32_t code = service.open(); code != 0) {
        diagnostic(QStringLiteral("Error Open CLient") + QString::number(code));
        return false;
    }
    QList<TWlanInterfaceInfo> interfaces;
    if (const std::uint32_t code = service.enumInterfaces(interfaces); code != 0) {
        diagnostic(QStringLiteral("Error Enum Interfaces ") + QString::number(code));
        service.close();
        return false;
    }
    for (const TWlanInterfaceInfo& wlanInterface : interfaces) {
        diagnostic(QStringLiteral("Interface ") + wlanInterface.description);
        diagnostic(QStringLiteral("GUID ") + wlanInterface.guid);
        diagnostic(QString());
        QList<TWlanNetworkEntry> networks;
        // One failing interface ends the whole listing. Lines already added for earlier interfaces
        // stay in list, which is never cleared here, so callers may find partial content together
        // with false.
        if (const std::uint32_t code = service.availableNetworks(wlanInterface, networks); code != 0) {
            diagnostic(QStringLiteral("Error WlanGetAvailableNetworkList ") + QString::number(code));
            service.close();
            return false;
        }
        for (const TWlanNetworkEntry& network : networks)
            appendNetworkLines(list, ssidOnly, network);
    }
    service.close();
    // Having no WLAN interface at all also counts as success and adds nothing.
    return true;
}

bool GetWlanNetworkList(bool ssidOnly, QStringList& list)
{
    // The service lives for this one call, so the program is looked up afresh each time.
    TNmcliWlanService service;
    return ListWlanNetworks(ssidOnly, list, service);
}

} // namespace quv
