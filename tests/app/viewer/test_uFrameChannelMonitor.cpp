// ctest-label: viewer
// The channel monitor of a real-time channel: its title and the value texts it shows at
// construction (six significant digits) and on every update (three, exponent form beyond).
#include "app/viewer/uFrameChannelMonitor.h"
#include "core/uLangText.h"
#include "core/ubQUVChannel.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

using namespace quv;

namespace {
class Channel : public TChannelQUV {
public:
    QString getName() const override { return QStringLiteral("Temperature"); }
    QString GetUnit() const override { return QStringLiteral("°C"); }
};
}

TEST(ChannelMonitor, ShowsTheValueWithItsUnit)
{
    ApplyFormatSettings(0, 0);
    QWidget panel;
    Channel channel;
    channel.fValue = 21.123456f;
    TFrameChannelMonitor* monitor = TFrameChannelMonitor::create(&panel, nullptr, &channel, &panel);
    EXPECT_EQ(monitor->parentWidget(), &panel);
    EXPECT_EQ(monitor->DisplayText(), QStringLiteral("21.12 °C"));
    EXPECT_TRUE(monitor->findChild<QLabel*>()->text().endsWith(QStringLiteral(" - Temperature")));
    channel.fValue = 1234.5f;
    monitor->UpdateMonitor(&channel);
    EXPECT_EQ(monitor->DisplayText(), QStringLiteral("1.23E+003 °C"));
    channel.fValue = 12.345f;
    monitor->UpdateMonitor(&channel);
    EXPECT_EQ(monitor->DisplayText(), QStringLiteral("12.30 °C"));
    ApplyFormatSettings(0, 1);
    monitor->UpdateMonitor(&channel);
    EXPECT_EQ(monitor->DisplayText(), QStringLiteral("12,30 °C"));
    ApplyFormatSettings(0, 0);
    // Floating needs the main window's dock area; without one the monitor stays where it is.
    monitor->cxButton1Click();
    EXPECT_FALSE(monitor->Floating());
}
