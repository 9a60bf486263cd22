#include "setup/uGUIQUVT2.h"

#include "setup/uFrameDataloggerQUVT2.h"
#include "setup/uViewSetup.h"

namespace quv {

TFrameRef TGUIQUVT2::getREF_MainFrame() const
{
    return &createViewSetup;
}

TFrameRef TGUIQUVT2::getREF_LoggerFrame() const
{
    return &createLoggerFrame<TFrameDataloggerQUVT2>;
}

void RegisterGUIQUVT2()
{
    ControlHooks().guiQUVT2 = &newInstance<TBaseGUI, TGUIQUVT2>;
}

} // namespace quv
