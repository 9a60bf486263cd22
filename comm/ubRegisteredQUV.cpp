/*
 * Finds the controller class for a logger by testing its device class and firmware version word
 * against the registered ranges, which are kept in the order they were added.
 */
#include "comm/ubRegisteredQUV.h"

namespace quv {

void TRegisteredQuvList::addController(std::uint16_t _quvClass, std::uint16_t _quvVersion_from,
                                       std::uint16_t _quvVersion_until, TBaseControllerRef _ControllerRef)
{
    auto item = std::make_unique<TRegisteredQUV>();
    item->quvClass = _quvClass;
    item->quvVersion_from = _quvVersion_from;
    item->quvVersion_until = _quvVersion_until;
    item->ControllerRef = _ControllerRef;
    items_.push_back(std::move(item));
}

TBaseControllerRef TRegisteredQuvList::getController(std::uint16_t _quvClass, std::uint16_t _quvVersion,
                                                     bool& aModelMatch) const
{
    aModelMatch = false;
    TBaseControllerRef result = nullptr;
    // The loop runs on after a match, so that a later registration can override an earlier one:
    // with 256..767 and then 512..600 for one class, version 515 gets the second and 300 the
    // first.
    for (const auto& item : items_) {
        if (item->quvClass != _quvClass)
            continue;
        aModelMatch = true;
        if (item->quvVersion_from <= _quvVersion && _quvVersion <= item->quvVersion_until)
            result = item->ControllerRef;
    }
    return result;
}

const TRegisteredQUV* TRegisteredQuvList::getItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return items_[static_cast<std::size_t>(Index)].get();
}

// Built on the first call, so registering does not depend on the order of static initialisation.
TRegisteredQuvList& RegisteredQuvList()
{
    static TRegisteredQuvList list;
    return list;
}

TRegisteredConfigExtList& RegisteredConfigExtList()
{
    static TRegisteredConfigExtList list;
    return list;
}

} // namespace quv
