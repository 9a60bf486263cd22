#pragma once
// The tile of a logger whose class or firmware the program does not support: never selectable,
// it says why.

#include "gui/uFrameDatalogger.h"

namespace quv {

class TFrameDataloggerUnsupported : public TFrameDatalogger {
public:
    TFrameDataloggerUnsupported(QWidget* AOwner, TBaseController* InController);

    void FrameClick(QPoint pos) override;
    void updateView(TUpdateView view) override;

protected:
    void initialize() override;
};

} // namespace quv
