#pragma once
// Acting on a wizard once its modal loop runs.

#include "gui/ubWizard.h"

#include <QTimer>
#include <functional>

namespace quvtest {

// Runs fn once the wizard is shown; fn ends the run (Finish or Cancel).
inline void whenShown(quv::TBaseWizard& wizard, std::function<void()> fn)
{
    auto* timer = new QTimer(&wizard);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, &wizard, [timer, &wizard, fn] {
        if (!wizard.isVisible())
            return;
        timer->stop();
        fn();
    });
    timer->start();
}

} // namespace quvtest
