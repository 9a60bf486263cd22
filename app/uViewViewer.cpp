/*
 * Names the view and, when asked to show files, activates it if a GUI application exists.
 */
#include "app/uViewViewer.h"

#include "gui/ubGUIApplication.h"

namespace quv {

TViewViewer::TViewViewer(QWidget* AOwner, TBaseController* InController) : TQUVView(AOwner, InController)
{
    setObjectName(QStringLiteral("ViewViewer"));
}

void TViewViewer::InitializeFileView(TSelectedFiles&, bool)
{
    if (GUIApplication())
        GUIApplication()->activateView(this);
}

} // namespace quv
