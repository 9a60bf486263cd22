/*
 * Stores a view's toolbars in the order they were added and starts each view hidden inside its
 * parent's layout.
 */
#include "gui/uQUVView.h"

namespace quv {

TViewToolbar& TBarManager::addToolbar(const QString& caption)
{
    toolbars_.push_back(TViewToolbar{caption, true, {}});
    return toolbars_.back();
}

TViewToolbar* TBarManager::toolbar(const QString& caption)
{
    // Among equal captions the first one added wins.
    for (TViewToolbar& bar : toolbars_)
        if (bar.caption == caption)
            return &bar;
    return nullptr;
}

TQUVView::TQUVView(QWidget* AOwner, TBaseController* InController) : TQUVFrame(AOwner, InController) {}

void TQUVView::initialize()
{
    TQUVFrame::initialize();
    hide();
}

} // namespace quv
