// ctest-label: comm wlan
// The PC's adapter lines, from given adapters and from the system (checked against `ip`).
#include "comm/ucNetwork.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace quv;

TEST(AdapterList, OnlyAdaptersWithAnAddressAreListedAfterWhatIsThere)
{
    QStringList list{QStringLiteral("kept")};
    ListAdapterAddresses(list, {{QStringLiteral("Ethernet"), QStringLiteral("192.168.1.20")},
                                {QStringLiteral("Unplugged"), QStringLiteral("0.0.0.0")},
                                {QStringLiteral("WLAN 2"), QStringLiteral("10.0.0.7")}});
    EXPECT_EQ(list, (QStringList{"kept", "192.168.1.20: Ethernet", "10.0.0.7: WLAN 2"}));

    QStringList none;
    ListAdapterAddresses(none, {{QStringLiteral("Unplugged"), QStringLiteral("0.0.0.0")}});
    EXPECT_TRUE(none.isEmpty());
}

TEST(AdapterList, SystemLinesAreTheAddressesIpReports)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("-4"), QStringLiteral("-o"), QStringLiteral("addr"),
                                    QStringLiteral("show"), QStringLiteral("up")});
    // A failed start of ip also gives false, so the test ends here and does not compare with empty
    // text.
    ASSERT_TRUE(ip.waitForFinished(10000));
    const QString reported = QString::fromUtf8(ip.readAllStandardOutput());

    QStringList lines;
    ListAdapterAddresses(lines);
    const QRegularExpression form(QStringLiteral("^(\\d+\\.\\d+\\.\\d+\\.\\d+): (.+)$"));
    // The check runs from the list to ip's report and not back, since the report also holds the
    // loopback address, which must not be listed.
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QRegularExpressionMatch m = form.match(line);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_NE(m.captured(1), QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(reported.contains(QStringLiteral("inet ") + m.captured(1) + QLatin1Char('/')));
    }
}
