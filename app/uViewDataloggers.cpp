/*
 * Sets up the view through TQUVView and gives it its object name.
 */
#include "app/uViewDataloggers.h"

namespace quv {

TViewDataloggers::TViewDataloggers(QWidget* AOwner, TBaseController* InController) : TQUVView(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewDataloggers"));
}

} // namespace quv
