#pragma once
// The GUI holder of a first-family logger: names its setup view, its tile and its report preview.

#include "control/ubGUIDatalogger.h"

namespace quv {

class TGUIQUVT2 : public TGUIDatalogger {
public:
    TFrameRef getREF_MainFrame() const override;
    TFrameRef getREF_LoggerFrame() const override;
    // The report preview is the base holder's: the slot the report's preview frame fills.
};

} // namespace quv
