#pragma once
// The tile of a second-family logger: memory, configuration time and start type from the live
// model, the record status, and icons for its radio module (WLAN or BLE), SD card and PIN.

#include "gui/uFrameDatalogger.h"

namespace quv {

class TFrameDataloggerQUVN4 : public TFrameDatalogger {
public:
    TFrameDataloggerQUVN4(QWidget* AOwner, TBaseController* InController);

    void updateStatusLines() override;
    void enableFrame(bool aEnabled) override;

    QLabel* imgWLAN = nullptr;
    QLabel* imgBLE = nullptr;
    QLabel* imgSDCard = nullptr;
    QLabel* imgPIN = nullptr;
};

} // namespace quv
