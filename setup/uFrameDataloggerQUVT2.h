#pragma once
// The tile of a first-family logger: memory, configuration time and start type from the live
// model, the record status, and an icon when the logger has an SD card.

#include "gui/uFrameDatalogger.h"

namespace quv {

class TFrameDataloggerQUVT2 : public TFrameDatalogger {
public:
    TFrameDataloggerQUVT2(QWidget* AOwner, TBaseController* InController);

    void updateStatusLines() override;
    void enableFrame(bool aEnabled) override;

    QLabel* imgSDCard = nullptr;
};

} // namespace quv
