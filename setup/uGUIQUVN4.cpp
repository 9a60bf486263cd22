/*
 * Hands out the functions that create this holder's setup view and logger tile; nothing is created
 * here.
 */
#include "setup/uGUIQUVN4.h"

#include "setup/uFrameDataloggerQUVN4.h"
#include "setup/uViewSetupQUVN4.h"

namespace quv {

TFrameRef TGUIQUVN4::getREF_MainFrame() const
{
    return &createSetupView<TViewSetupQUVN4>;
}

TFrameRef TGUIQUVN4::getREF_LoggerFrame() const
{
    return &createLoggerFrame<TFrameDataloggerQUVN4>;
}

} // namespace quv
