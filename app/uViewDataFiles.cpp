/*
 * Hands owner and controller to TQUVView and gives the view its object name.
 */
#include "app/uViewDataFiles.h"

namespace quv {

TViewDataFiles::TViewDataFiles(QWidget* AOwner, TBaseController* InController) : TQUVView(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewDataFiles"));
}

} // namespace quv
