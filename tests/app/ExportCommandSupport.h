#pragma once
// What the tests of the views' export commands share: data files whose values count up, and the
// export options wizard answered as soon as it is shown.

#include "export/ExportTestSupport.h"

#include "export/wizard/uWizardExportConfig.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace quvtest {

constexpr std::int64_t kMinute = 60 * kSecond;
inline const std::int64_t kExportT0 = utcNs(2025, 1, 6);

// A channel whose value i is `i + offset`, one a minute from 2025-01-06 00:00 UTC.
inline ChannelFixture countingChannel(const QString& name, int count, float offset = 0)
{
    ChannelFixture c{name, QStringLiteral("°C"), {}};
    for (int i = 0; i < count; ++i)
        c.values.emplace_back(kExportT0 + i * kMinute, float(i) + offset);
    return c;
}

// Presses Finish (or Cancel) of the export options wizard as soon as it is shown.
inline void answerExportWizard(bool finish)
{
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, finish] {
        auto* wizard = dynamic_cast<quv::TWizardExportConfig*>(QApplication::activeModalWidget());
        if (!wizard)
            return;
        poll->stop();
        poll->deleteLater();
        (finish ? wizard->btnFinish : wizard->btnCancel)->click();
    });
    poll->start(10);
}

} // namespace quvtest
