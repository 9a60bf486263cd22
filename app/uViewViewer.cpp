#include "app/uViewViewer.h"

namespace quv {

TViewViewer::TViewViewer(QWidget* AOwner, TBaseController* InController) : TQUVView(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewViewer"));
}

} // namespace quv
