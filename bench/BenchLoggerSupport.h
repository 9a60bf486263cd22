#pragma once
// What the benchmarks with simulated loggers share: a home of their own, the port list they
// plug their pseudo-terminals into, and whether every controller has ended its orders.

#include "comm/ubQuvPorts.h"
#include "control/ubController.h"

#include <QStandardPaths>
#include <QTemporaryDir>

namespace quvbench {

class BenchPorts : public quv::PortSource {
public:
    QList<quv::PortInfo> ports() const override { return list; }
    QList<quv::PortInfo> list;
};

// Settings, cache and data folders in that folder, never the user's; the offscreen platform
// unless another is asked for. Before the application object is created.
inline void useOwnHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

inline bool allIdle()
{
    for (int i = 0; i < quv::ControllerList().Count(); ++i)
        if (quv::ControllerList().getItem(i)->isOrderBusy())
            return false;
    return true;
}

} // namespace quvbench
