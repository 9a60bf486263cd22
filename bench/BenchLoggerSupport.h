#pragma once
// What the benchmarks with simulated loggers share: the port list they plug their
// pseudo-terminals into, and whether every controller has ended its orders.

#include "comm/ubQuvPorts.h"
#include "control/ubController.h"

namespace quvbench {

class BenchPorts : public quv::PortSource {
public:
    QList<quv::PortInfo> ports() const override { return list; }
    QList<quv::PortInfo> list;
};

inline bool allIdle()
{
    for (int i = 0; i < quv::ControllerList().Count(); ++i)
        if (quv::ControllerList().getItem(i)->isOrderBusy())
            return false;
    return true;
}

} // namespace quvbench
