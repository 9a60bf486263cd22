#pragma once
// The GUI holder of a first-family logger: names its setup view and its tile.

#include "control/ubGUIDatalogger.h"

namespace quv {

class TGUIQUVT2 : public TGUIDatalogger {
public:
    TFrameRef getREF_MainFrame() const override;
    TFrameRef getREF_LoggerFrame() const override;
};

// Makes the first family's controllers use this holder.
void RegisterGUIQUVT2();

} // namespace quv
