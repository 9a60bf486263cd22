/*
 * Places a new frame in its parent's layout, creating one without margins if needed, and adds the
 * controller's ID to its name.
 */
#include "gui/uQUVFrame.h"

#include "core/ubClasses.h"

#include <QLayout>
#include <QVBoxLayout>

namespace quv {

TQUVFrame::TQUVFrame(QWidget* AOwner, TBaseController* InController) : TBaseFrame(AOwner), FController(InController) {}

void TQUVFrame::initialize()
{
    if (QWidget* parent = parentWidget()) {
        QLayout* layout = parent->layout();
        if (!layout) {
            layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(this);
    }
    // Runs after the constructors, so a name set there is extended: "Tile" with ID 7 becomes
    // "Tile7".
    if (FController)
        setObjectName(objectName() + QString::number(FController->ControllerID()));
}

} // namespace quv
