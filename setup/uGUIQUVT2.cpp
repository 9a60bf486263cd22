/*
 * Names the creating functions for this holder's setup view and tile, leaving the creation to the
 * caller.
 */
#include "setup/uGUIQUVT2.h"

#include "setup/uFrameDataloggerQUVT2.h"
#include "setup/uViewSetupQUVT2.h"

namespace quv {

TFrameRef TGUIQUVT2::getREF_MainFrame() const
{
    return &createSetupView<TViewSetupQUVT2>;
}

TFrameRef TGUIQUVT2::getREF_LoggerFrame() const
{
    return &createLoggerFrame<TFrameDataloggerQUVT2>;
}

} // namespace quv
