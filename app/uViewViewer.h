#pragma once
// The chart viewer of data files and live values. Its charts come later.

#include "gui/uQUVView.h"

namespace quv {

class TViewViewer : public TQUVView {
public:
    TViewViewer(QWidget* AOwner, TBaseController* InController);
};

} // namespace quv
