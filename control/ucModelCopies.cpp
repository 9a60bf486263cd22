/*
 * Moves a logger's configuration between the copies that the GUI thread and the worker use. An
 * order begins with startWork(), startApply() or startRefresh(), fills the model from
 * orderModel(), and leaves its findings in waiting copies or in the refresh copy. settleLocked()
 * brings them over later; edit(), store() and discard() run it first as well. FMutex is not
 * recursive, so the functions given to editLive() and readPart() must not call back into a method
 * that locks it.
 */
#include "control/ucModelCopies.h"

#include "control/ucSectionFields.h"

#include <utility>

namespace quv {
namespace {

std::unique_ptr<TQUV> copyOf(const TQUV& model)
{
    std::unique_ptr<TBaseQUV> copy = model.createCopy();
    auto* typed = dynamic_cast<TQUV*>(copy.get());
    // On a failed cast the model still belongs to copy, which frees it; ownership moves only once
    // the type is known.
    if (!typed)
        return nullptr;
    copy.release();
    return std::unique_ptr<TQUV>(typed);
}

} // namespace

void TModelCopies::bind(TBaseQUV* live, TBaseQUV* work, TBaseQUV* stored)
{
    const std::scoped_lock lock(FMutex);
    FLive = dynamic_cast<TQUV*>(live);
    FWork = dynamic_cast<TQUV*>(work);
    FStored = dynamic_cast<TQUV*>(stored);
    FRefresh = FLive ? copyOf(*FLive) : nullptr;
    FOrderModel = FWork;
    FEditors = 0;
    FEnded = Ended::None;
    FNextLive.reset();
    FNextStored.reset();
}

void TModelCopies::beginEdit()
{
    const std::scoped_lock lock(FMutex);
    ++FEditors;
}

void TModelCopies::edit(bool fromStored)
{
    const std::scoped_lock lock(FMutex);
    if (!bound())
        return;
    settleLocked();
    FWork->copyFrom(fromStored ? *FStored : *FLive);
}

void TModelCopies::editLive(const std::function<void(TQUV& live)>& change)
{
    const std::scoped_lock lock(FMutex);
    if (!bound())
        return;
    settleLocked();
    change(*FLive);
    // A running refresh took its copy before this change and will overwrite the live copy when it
    // settles. The change is therefore run a second time then, and must bear repeating.
    if (FRefresh && (FOrderModel == FRefresh.get() || FEnded != Ended::None))
        FLiveEdits.push_back(change);
}

void TModelCopies::endEdit()
{
    const std::scoped_lock lock(FMutex);
    // bind() zeroes the count even while an editor is open, so that editor's end must not take it
    // below zero.
    if (FEditors > 0)
        --FEditors;
}

bool TModelCopies::editing() const
{
    const std::scoped_lock lock(FMutex);
    return FEditors > 0;
}

void TModelCopies::store()
{
    const std::scoped_lock lock(FMutex);
    if (!bound())
        return;
    // Waiting findings go in first: settled afterwards, they would replace the edits kept here.
    settleLocked();
    FStored->copyFrom(*FWork);
}

void TModelCopies::discard()
{
    const std::scoped_lock lock(FMutex);
    if (!bound())
        return;
    settleLocked();
    FStored->copyFrom(*FLive);
    FWork->copyFrom(*FLive);
}

void TModelCopies::startWork(From from)
{
    const std::scoped_lock lock(FMutex);
    if (!bound())
        return;
    FOrderModel = FWork;
    FLiveEdits.clear();
    if (from == From::Live)
        FWork->copyFrom(latestLive());
    else if (from == From::Stored)
        FWork->copyFrom(latestStored());
}

void TModelCopies::read(const std::vector<TOrder>& edited)
{
    const std::scoped_lock lock(FMutex);
    if (!bound())
        return;
    nextStored().copyFrom(*FWork);
    CopyAllBut(*FWork, nextLive(), edited);
}

void TModelCopies::startApply(const std::vector<TOrder>& unwritten)
{
    const std::scoped_lock lock(FMutex);
    if (!bound())
        return;
    FOrderModel = FWork;
    FLiveEdits.clear();
    FWork->copyFrom(latestStored());
    // With sections A and B edited and only B unwritten, the work copy ends with A as edited and B
    // as the logger holds it.
    for (const TOrder section : unwritten)
        CopySectionFields(latestLive(), *FWork, section);
}

void TModelCopies::applied(const std::vector<TOrder>& unwritten)
{
    const std::scoped_lock lock(FMutex);
    if (!bound())
        return;
    CopyAllBut(*FWork, nextLive(), unwritten);
    CopyAllBut(*FWork, nextStored(), unwritten);
    // Has to come last: until here the work copy holds the logger's values in the unwritten
    // sections, and this brings their kept edits back.
    FWork->copyFrom(nextStored());
}

void TModelCopies::loaded()
{
    const std::scoped_lock lock(FMutex);
    if (bound())
        nextStored().copyFrom(*FWork);
}

TQUV& TModelCopies::nextLive()
{
    // Starts as a full copy, so a partial transfer leaves the other fields at their current
    // values; further transfers before the next settle add to it.
    if (!FNextLive)
        FNextLive = copyOf(*FLive);
    return *FNextLive;
}

TQUV& TModelCopies::nextStored()
{
    if (!FNextStored)
        FNextStored = copyOf(*FStored);
    return *FNextStored;
}

void TModelCopies::readPart(const std::function<void(TQUV& target, const TQUV& source)>& part)
{
    const std::scoped_lock lock(FMutex);
    if (!bound())
        return;
    part(nextLive(), *FWork);
    part(nextStored(), *FWork);
}

void TModelCopies::startRefresh()
{
    const std::scoped_lock lock(FMutex);
    if (!bound() || !FRefresh)
        return;
    FOrderModel = FRefresh.get();
    // A refresh whose findings have not reached the live copy yet goes on from them.
    if (FEnded != Ended::None)
        return;
    FRefresh->copyFrom(latestLive());
    FLiveEdits.clear();
}

void TModelCopies::refreshed(bool identityRead)
{
    const std::scoped_lock lock(FMutex);
    if (!bound() || !FRefresh)
        return;
    FOrderModel = FWork;
    FEnded = identityRead ? Ended::IdentityRead : Ended::Refresh;
}

void TModelCopies::settle()
{
    const std::scoped_lock lock(FMutex);
    if (bound())
        settleLocked();
}

// The caller holds FMutex. Each waiting copy is emptied as it is taken, so its findings are
// applied once.
void TModelCopies::settleLocked()
{
    // The configuration orders' findings first: a refresh after them started from them.
    if (FNextLive)
        FLive->copyFrom(*std::exchange(FNextLive, nullptr));
    if (FNextStored)
        FStored->copyFrom(*std::exchange(FNextStored, nullptr));
    if (!FRefresh || FEnded == Ended::None)
        return;
    const bool identityRead = FEnded == Ended::IdentityRead;
    FEnded = Ended::None;
    FLive->copyFrom(*FRefresh);
    for (const auto& change : std::exchange(FLiveEdits, {}))
        change(*FLive);
    if (identityRead) {
        FStored->copyFrom(*FLive);
        if (FEditors == 0)
            FWork->copyFrom(*FLive);
        return;
    }
    // Only the record state goes over, since a full copy would wipe the edits kept in the stored
    // copy.
    FStored->copyRecState(*FLive);
    if (FEditors == 0)
        FWork->copyRecState(*FLive);
}

TQUV* TModelCopies::orderModel() const
{
    return FOrderModel;
}

std::unique_ptr<TQUV> TModelCopies::liveSnapshot() const
{
    const std::scoped_lock lock(FMutex);
    return FLive ? copyOf(*FLive) : nullptr;
}

std::unique_ptr<TQUV> TModelCopies::storedSnapshot() const
{
    const std::scoped_lock lock(FMutex);
    return FStored ? copyOf(*FStored) : nullptr;
}

} // namespace quv
