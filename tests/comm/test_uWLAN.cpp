// ctest-label: comm wlan
// The WLAN network list: the lines of both modes from a scripted service, the names of the
// authentication and cipher values, the parsing of nmcli's terse output, and the system service
// against a stand-in nmcli script (and without any nmcli).
#include "comm/uWLAN.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// A service that answers from its fields.
struct ScriptedService : TWlanService {
    // Zero stands for success here; any other value comes back to the caller as the failure number
    // that ends up in the error line.
    std::uint32_t openCode = 0, enumCode = 0;
    QList<TWlanInterfaceInfo> interfaces;
    // Runs parallel to interfaces: entry 0 holds the networks of interfaces[0], and so on.
    QList<QList<TWlanNetworkEntry>> networks;  // per interface
    QList<std::uint32_t> networkCodes;         // per interface
    // Counts the closes, so a test can tell a service closed once from one never closed or closed
    // twice.
    int closed = 0;

    std::uint32_t open() override { return openCode; }
    std::uint32_t enumInterfaces(QList<TWlanInterfaceInfo>& out) override
    {
        // The list is filled even when enumCode reports a failure, so a caller that looked at the
        // list instead of the code would go on to query networks and be noticed.
        out = interfaces;
        return enumCode;
    }
    std::uint32_t availableNetworks(const TWlanInterfaceInfo& i, QList<TWlanNetworkEntry>& out) override
    {
        // An interface that is not in the list gives -1, for which value() returns an empty
        // network list and the code 0, so a missing script entry reads as success without
        // networks.
        const qsizetype at = interfaces.indexOf(i);
        out = networks.value(at);
        return networkCodes.value(at, 0);
    }
    void close() override { ++closed; }
};

ScriptedService twoInterfaces()
{
    ScriptedService s;
    s.interfaces = {{QStringLiteral("{AAAA}"), QStringLiteral("wlan0")}, {QStringLiteral("{BBBB}"), QStringLiteral("wlan1")}};
    // Each entry is profile, SSID, signal quality, authentication and cipher. The second network
    // has neither profile nor SSID and uses 9 and 8, values without a name; the third repeats the
    // first SSID on the other interface.
    s.networks = {{{QStringLiteral("Home"), QStringLiteral("Home net"), 80, dot11AuthRsnaPsk, dot11CipherCcmp},
                   {QString(), QString(), 30, 9, 8}},
                  {{QString(), QStringLiteral("Home net"), 55, dot11AuthOpen, dot11CipherUseGroup}}};
    return s;
}

} // namespace

TEST(WlanList, NamesModeListsEverySsidOnceItIsSeen)
{
    ScriptedService s = twoInterfaces();
    QStringList list;
    EXPECT_TRUE(ListWlanNetworks(true, list, s));
    // Not sorted, duplicates kept, a hidden network gives an empty line.
    EXPECT_EQ(list, (QStringList{"Home net", "", "Home net"}));
    EXPECT_EQ(s.closed, 1);
}

TEST(WlanList, DiagnosticModeHasTheInterfaceHeadingsAndNetworkLines)
{
    ScriptedService s = twoInterfaces();
    QStringList list;
    EXPECT_TRUE(ListWlanNetworks(false, list, s));
    // An interface takes three lines and a network six, each group ending in an empty line: 3 + 6
    // + 6 for wlan0 and 3 + 6 for wlan1. The algorithm lines end in a space after the name, so a
    // value without a name leaves two spaces.
    const QStringList expected = {
        "Interface wlan0", "GUID {AAAA}", "",
        "Profile Home", "NetworkName Home net", "Signal Quality 80 %", "Auth Algorithm RSNA_PSK ",
        "Cipher Algorithm CCMP ", "",
        "Profile ", "NetworkName ", "Signal Quality 30 %", "Auth Algorithm  ", "Cipher Algorithm  ", "",
        "Interface wlan1", "GUID {BBBB}", "",
        "Profile ", "NetworkName Home net", "Signal Quality 55 %", "Auth Algorithm 80211_OPEN ",
        "Cipher Algorithm WPA_USE_GROUP OR RSN_USE_GROUP ", "",
    };
    // The joined list is printed on a mismatch, which shows line breaks and trailing spaces more
    // clearly.
    EXPECT_EQ(list, expected) << list.join('|').toStdString();
}

TEST(WlanList, FailuresEndTheListWithTheirLine)
{
    struct Case {
        const char* name;
        std::uint32_t open, enumerate, networksOfSecond;
        // The whole list when the failure comes before any network is read, but only the last four
        // lines when the second interface fails.
        QStringList diagnostic;
        int closes;
    };
    // A failed open is not followed by a close. Once open has succeeded, a failure at either later
    // step still closes the service exactly once.
    const Case cases[] = {
        {"service not running", 1062, 0, 0, {"Error Open CLient1062"}, 0},
        {"no interfaces", 0, 5, 0, {"Error Enum Interfaces 5"}, 1},
        {"second interface fails", 0, 0, 87, {"Interface wlan1", "GUID {BBBB}", "", "Error WlanGetAvailableNetworkList 87"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool ssidOnly : {true, false}) {
            ScriptedService s = twoInterfaces();
            s.openCode = c.open;
            s.enumCode = c.enumerate;
            // The first interface always succeeds, so the third case fails with a partly filled
            // list.
            s.networkCodes = {0, c.networksOfSecond};
            QStringList list;
            EXPECT_FALSE(ListWlanNetworks(ssidOnly, list, s));
            EXPECT_EQ(s.closed, c.closes);
            if (c.networksOfSecond != 0) {
                // What the first interface gave stays.
                EXPECT_EQ(list.first(), ssidOnly ? QStringLiteral("Home net") : QStringLiteral("Interface wlan0"));
                // The tail is the three heading lines of wlan1 and then the error line: the
                // headings are written before the networks are queried.
                if (!ssidOnly)
                    EXPECT_EQ(list.mid(list.size() - 4), c.diagnostic);
            } else {
                // With names only, no error text enters the list, because it would look like an
                // SSID; the return value alone tells of the failure.
                EXPECT_EQ(list, ssidOnly ? QStringList() : c.diagnostic);
            }
        }
    }
}

TEST(WlanList, ValueNames)
{
    // Each number goes through both functions, since the two value sets are separate: 1 is
    // 80211_OPEN as authentication but WEP40 as cipher. An empty string means that the value has
    // no name.
    const struct {
        std::uint32_t value;
        const char* auth;
        const char* cipher;
    } cases[] = {
        {0, "", "NONE"},           {1, "80211_OPEN", "WEP40"}, {2, "80211_SHARED_KEY", "TKIP"},
        {3, "WPA", ""},            {4, "WPA_PSK", "CCMP"},     {5, "WPA_NONE", "WEP104"},
        {6, "RSNA", ""},           {7, "RSNA_PSK", ""},        {8, "", ""},
        {9, "", ""},               {0x100, "", "WPA_USE_GROUP OR RSN_USE_GROUP"},
        {0x101, "", "WEP"},        {0x80000000u, "IHV_START", "IHV_START"},
        {0xFFFFFFFFu, "IHV_END", "IHV_END"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AuthAlgorithmName(c.value), QString::fromLatin1(c.auth));
        EXPECT_EQ(CipherAlgorithmName(c.value), QString::fromLatin1(c.cipher));
    }
}

TEST(WlanList, NmcliTerseOutputIsParsed)
{
    EXPECT_EQ(SplitNmcliFields("Caf\\:e \\\\ 1:70:WPA2"), (QStringList{"Caf:e \\ 1", "70", "WPA2"}));
    // The literals join into one output of five lines, each SSID, signal and security. The last
    // line has no separators and is dropped, hence four entries.
    const QList<TWlanNetworkEntry> n = ParseNmcliNetworks("Office\\: 2nd floor:82:WPA2 802.1X\n"
                                                          ":40:WPA1 WPA2\n"
                                                          "Guest:120:\n"
                                                          "Old:x:WEP\r\n"
                                                          "broken line\n");
    ASSERT_EQ(n.size(), 4);
    EXPECT_EQ(n[0].ssid, QStringLiteral("Office: 2nd floor"));
    EXPECT_EQ(n[0].signalQuality, 82);
    EXPECT_EQ(n[0].authAlgorithm, dot11AuthRsna);
    EXPECT_EQ(n[1].ssid, QString());
    // With WPA1 and WPA2 both offered, the entry gets the WPA2 value; 802.1X in the first line is
    // what selects RSNA instead of its PSK form.
    EXPECT_EQ(n[1].authAlgorithm, dot11AuthRsnaPsk);
    // A signal of 120 is cut to 100, and an empty security field means no cipher.
    EXPECT_EQ(n[2].signalQuality, 100);
    EXPECT_EQ(n[2].cipherAlgorithm, dot11CipherNone);
    // A signal that is no number counts as 0 and keeps the entry. The carriage return at the end
    // of this line does not spoil the match of WEP.
    EXPECT_EQ(n[3].signalQuality, 0);
    EXPECT_EQ(n[3].cipherAlgorithm, dot11CipherWep);

    // Only rows of type wifi become interfaces, so two of the four remain, in their order.
    const QList<TWlanInterfaceInfo> d = ParseNmcliDevices("eth0:ethernet\nwlp2s0:wifi\nlo:loopback\nwlx1:wifi\n");
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].description, QStringLiteral("wlp2s0"));
    // The input holds no GUID, so the parser supplies one: in braces, in upper case and different
    // for each device.
    EXPECT_TRUE(d[0].guid.startsWith('{') && d[0].guid.endsWith('}'));
    EXPECT_EQ(d[0].guid, d[0].guid.toUpper());
    EXPECT_NE(d[0].guid, d[1].guid);
}

TEST(WlanList, SystemServiceRunsTheClientWithFixedArguments)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(QStringLiteral("nmcli"));
    // The script appends its arguments here, one line per run, which makes both the number and the
    // order of the calls checkable.
    const QString argsLog = dir.filePath(QStringLiteral("args"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Answers like NetworkManager does; a name with a semicolon shows that no shell is involved.
    f.write(QStringLiteral("#!/bin/sh\n"
                           "echo \"$@\" >> '%1'\n"
                           "case \"$*\" in\n"
                           "  *'device status'*) printf 'wlan0:wifi\\neth0:ethernet\\n' ;;\n"
                           "  *'wifi list ifname wlan0'*) printf 'a;b $(x):64:WPA2\\n' ;;\n"
                           "  *) exit 8 ;;\n"
                           "esac\n")
                .arg(argsLog)
                .toUtf8());
    // Must come before the script is run: closing flushes the text, and Linux refuses to execute a
    // file that is still open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    TNmcliWlanService service(script);
    QStringList list;
    EXPECT_TRUE(ListWlanNetworks(true, list, service));
    EXPECT_EQ(list, QStringList{QStringLiteral("a;b $(x)")});
    QFile log(argsLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Exactly two runs: the device list, then the scan of wlan0. eth0 is not a wifi device and is
    // never asked for networks.
    EXPECT_EQ(log.readAll(), "-t -f DEVICE,TYPE device status\n-t -f SSID,SIGNAL,SECURITY device wifi list ifname wlan0\n");

    TNmcliWlanService missing(dir.filePath(QStringLiteral("no-nmcli")));
    QStringList none;
    EXPECT_FALSE(ListWlanNetworks(true, none, missing));
    EXPECT_TRUE(none.isEmpty());
    TNmcliWlanService notOnPath(QStringLiteral("quvora-no-such-client"));
    // The list is still empty from the call before, so the single error line is all that this call
    // adds. The same failure in names mode added nothing.
    EXPECT_FALSE(ListWlanNetworks(false, none, notOnPath));
    EXPECT_EQ(none, QStringList{QStringLiteral("Error Open CLient2")});
}
