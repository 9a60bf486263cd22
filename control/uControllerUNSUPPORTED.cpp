/*
 * Names the logger by its probed device class and drops each order as handled.
 */
#include "control/uControllerUNSUPPORTED.h"

#include "core/ubQuvID.h"

namespace quv {

QString TControllerUNSUPPORTED::getDisplayName() const
{
    return ModelName(FQuvPort.id_class);
}

void TControllerUNSUPPORTED::doStartOrder(TOrder, bool& handled)
{
    handled = true;
    dropOrder();
}

} // namespace quv
