/*
 * Keeps the recordings and walks the chosen ones with a single cursor: Start and Next move it
 * through selectedFrom, which reads bSelected afresh at each step, and ActiveRec returns the
 * record there.
 */
#include "control/ubRecordInfo.h"

#include <stdexcept>

namespace quv {

void TRecordInfoQUV::setInfo(std::uint32_t FirstPage, std::uint32_t LastPage, std::uint32_t StartPage,
                             std::int64_t FirstTime, std::int64_t LastPageTime)
{
    FFirstPage = FirstPage;
    FLastPage = LastPage;
    FStartPage = StartPage;
    FFirstTime = FirstTime;
    FLastPageTime = LastPageTime;
}

void TRecordInfoList::add(std::unique_ptr<TBaseRecordInfo> record)
{
    // A null record is dropped silently, so the loops can dereference each entry unchecked.
    if (record)
        FItems.push_back(std::move(record));
}

void TRecordInfoList::clear()
{
    FItems.clear();
    // Otherwise the old index could point into a refilled list.
    FActiveRecNo = -1;
}

TBaseRecordInfo* TRecordInfoList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("record index out of range");
    return FItems[static_cast<std::size_t>(index)].get();
}

int TRecordInfoList::getActiveRecCount() const
{
    int n = 0;
    for (const auto& r : FItems)
        n += r->bSelected ? 1 : 0;
    return n;
}

int TRecordInfoList::selectedFrom(int index) const
{
    for (int i = index; i < Count(); ++i) {
        if (FItems[static_cast<std::size_t>(i)]->bSelected)
            return i;
    }
    return -1;
}

bool TRecordInfoList::Start()
{
    FActiveRecNo = selectedFrom(0);
    return FActiveRecNo >= 0;
}

bool TRecordInfoList::Next()
{
    // Without the test, -1 + 1 would restart at record 0. With 0 and 2 of three selected, the
    // cursor goes 0, 2, -1 and stays there until Start.
    FActiveRecNo = FActiveRecNo < 0 ? -1 : selectedFrom(FActiveRecNo + 1);
    return FActiveRecNo >= 0;
}

TBaseRecordInfo* TRecordInfoList::ActiveRec() const
{
    return FActiveRecNo < 0 || FActiveRecNo >= Count() ? nullptr : FItems[static_cast<std::size_t>(FActiveRecNo)].get();
}

} // namespace quv
