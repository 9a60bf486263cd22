/*
 * Asks the controller's file writer, by runtime cast, for its value-taking role.
 */
#include "control/uPageTarget.h"

#include "core/ubClasses.h"

namespace quv {

TPageValueTarget* pageValueTarget(TBaseController* controller)
{
    return controller ? dynamic_cast<TPageValueTarget*>(controller->FileWriter()) : nullptr;
}

} // namespace quv
