#pragma once
// The body every createCopy of the device-model items shares.

#include <memory>

namespace quv {

// A fresh item of the type of `self` with every field copied from it.
template <class Self>
std::unique_ptr<Self> copyOfItem(const Self& self)
{
    auto copy = std::make_unique<Self>();
    copy->copyFrom(self);
    return copy;
}

} // namespace quv
