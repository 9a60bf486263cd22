/*
 * Sections live behind owning pointers in a vector, so a TSection pointer handed out here stays
 * valid while further sections are appended, and ends with clear() or the list itself. Lookups
 * walk the list from the front, so the first match wins if a name or order occurs twice.
 */
#include "core/ubSections.h"

#include <algorithm>
#include <stdexcept>

namespace quv {

TSection* TSectionsList::addNewSection(const QString& aName, const QString& aCaption, TOrder aOrder,
                                       TOrderFn aReadFn, TOrderFn aSaveFn)
{
    auto section = std::make_unique<TSection>();
    section->Name = aName;
    section->Caption = aCaption;
    section->Order = aOrder;
    section->ReadSectionFn = std::move(aReadFn);
    section->SaveSectionFn = std::move(aSaveFn);
    FItems.push_back(std::move(section));
    return FItems.back().get();
}

TSection* TSectionsList::getItem(int Index) const
{
    // The negative test must precede the cast, which would turn -1 into a huge unsigned position.
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("configuration section index out of range");
    return FItems[static_cast<std::size_t>(Index)].get();
}

TSection* TSectionsList::getSectionByName(const QString& InName) const
{
    const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& s) { return s->Name == InName; });
    return it == FItems.end() ? nullptr : it->get();
}

TSection* TSectionsList::getSectionByOrder(TOrder InOrder) const
{
    const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto& s) { return s->Order == InOrder; });
    return it == FItems.end() ? nullptr : it->get();
}

bool TSectionsList::Changed() const
{
    return std::any_of(FItems.begin(), FItems.end(), [](const auto& s) { return s->isChanged; });
}

} // namespace quv
