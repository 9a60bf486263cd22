#pragma once
// Base of every view, tile and embedded panel: turns the two order messages posted to its
// window into the hooks orderFinished and orderProgress, and offers the refresh hook updateView.

#include "gui/utUpdateView.h"
#include "core/utOrder.h"

#include <QWidget>
#include <cstdint>
#include <functional>

namespace quv {

class TBaseController;

class TBaseFrame : public QWidget {
public:
    explicit TBaseFrame(QWidget* parent = nullptr);

    // The frame's window handle, the respond or progress window of the orders it starts.
    WindowHandle Handle();

    virtual void orderFinished(TBaseController* controller, TOrder order, bool aborted, std::uint16_t code);
    virtual void orderProgress(TOrder order, TOrderProgressKind kind, std::uint16_t value);
    virtual void updateView(TUpdateView view);

protected:
    bool event(QEvent* event) override;

    void WMQuvOrderDone(std::int64_t wParam, std::uint64_t lParam);
    void WMQuvOrderProgress(std::uint64_t lParam);
};

// The common handling of an order's completion message, for frames and wizards: finds the
// controller by the ID in wParam (none: nothing happens), reports the outcome (status bar, or the
// warning for a running recording), finishes the order and then calls the window's hook.
using TOrderFinishedHook = std::function<void(TBaseController*, TOrder, bool aborted, std::uint16_t code)>;
void HandleOrderDone(std::int64_t wParam, std::uint64_t lParam, const TOrderFinishedHook& orderFinished);

// The outcome text of an order for the status bar: "SN<serial> finished its order: <order>"
// or "... aborted its order: ...".
QString OrderOutcomeText(std::uint32_t serial, TOrder order, bool aborted);

} // namespace quv
