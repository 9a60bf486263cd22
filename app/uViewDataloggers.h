#pragma once
// The data loggers view: one tile per logger. Its tiles, discovery and commands come later.

#include "app/uQUVView.h"

namespace quv {

class TViewDataloggers : public TQUVView {
public:
    TViewDataloggers(QWidget* AOwner, TBaseController* InController);
};

} // namespace quv
