#pragma once
// What the tiles and the setup views need of the data loggers view. The view itself lives with
// the program's other views above this layer; tiles and setup views reach it through this base.

#include "gui/uQUVView.h"

#include <cstdint>

namespace quv {

class TBaseViewDataloggers : public TQUVView {
public:
    using TQUVView::TQUVView;

    // Clears the selection of every logger but the one with this controller ID.
    virtual void deselectOtherDataloggers(std::int32_t aControllerID) = 0;
};

} // namespace quv
