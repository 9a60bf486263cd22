#pragma once
// What the tests that drive the data loggers view share: a logger's tile once its first order
// has ended, and a user's click on a tile, which selects its logger alone.

#include "app/loggers/uViewDataloggers.h"
#include "control/ubController.h"
#include "gui/uFrameDatalogger.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QMouseEvent>

namespace quvtest {

inline quv::TController* controllerOnPort(const QString& path)
{
    const int index = quv::ControllerList().findQuv(path);
    return index >= 0 ? quv::ControllerList().getItem(index) : nullptr;
}

// The tile of the logger on that port once its first order has ended; none after the wait.
inline quv::TFrameDatalogger* readyTileOn(const QString& path)
{
    quv::TFrameDatalogger* tile = nullptr;
    spinUntil([&] {
        quv::TController* c = controllerOnPort(path);
        tile = c ? quv::TViewDataloggers::TileOf(*c) : nullptr;
        return tile && !c->isOrderBusy() && !tile->lblStatusLine4->formattedText().isEmpty();
    });
    return tile;
}

inline void clickTile(quv::TFrameDatalogger* tile)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 40), QPointF(200, 40), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(200, 40), QPointF(200, 40), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tile->pnlShadowWrapper, &press);
    QApplication::sendEvent(tile->pnlShadowWrapper, &release);
}

} // namespace quvtest
