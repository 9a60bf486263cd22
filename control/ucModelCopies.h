#pragma once
// The copies of one logger's model and the only places where one of them becomes another.
//
//   live     what the logger holds, as last read or written, with its latest state and
//            readings: tiles, the live view, the setup preview and the report show it.
//   work     what the running order, or the open wizard or dialog, works on.
//   stored   what was read plus the edits the user kept: what Save saves, and what Apply
//            writes of the sections ticked (control/ucSectionFields.h says which fields
//            those are).
//   refresh  the copy the plain orders (refreshes, start, stop, readout) work on: what they
//            find reaches the live copy, and their record state the others, but they never
//            replace a work copy that a wizard or dialog edits.
//
// Every transition holds the copies' lock, so the GUI thread and the worker only ever take
// whole copies of each other's work. The live and stored copies are the GUI thread's: what an
// order finds for them waits in copies of its own until settle() brings it over.

#include "core/ubQUV.h"
#include "core/utOrder.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quv {

class TModelCopies {
public:
    // Binds to the controller's copies; with any of them missing every transition does nothing.
    void bind(TBaseQUV* live, TBaseQUV* work, TBaseQUV* stored);

    // --- a wizard or dialog (GUI thread) ---
    // An editor opens (see TEditScope): from now until it closes, no order but its own
    // replaces the work copy.
    void beginEdit();
    void endEdit();
    bool editing() const;
    // Fills the work copy for editing, from the stored copy when something was read, else from
    // the live one.
    void edit(bool fromStored);
    // A change to the live copy itself (which channels the live view shows): made under the
    // lock, and made again after a refresh that was under way, so that the refresh keeps it.
    void editLive(const std::function<void(TQUV& live)>& change);
    // Keeps the edits: the stored copy becomes the work copy (after what an ended order left).
    void store();
    // Forgets every kept edit: the stored and work copies become what the logger holds.
    void discard();

    // --- the orders (worker) ---
    enum class From { Live, Stored, Work };
    // A configuration order starts: its work copy from the live or the stored copy, or as the
    // editor left it (Work).
    void startWork(From from);
    // Sections were read into the work copy: the stored copy takes it, and the live copy too but
    // for the fields of the sections whose edits are kept (the work copy started from them and
    // would bring them into it).
    void read(const std::vector<TOrder>& edited);
    // An Apply starts: its work copy is the stored copy, but for the sections left out of the
    // write, which are as the logger holds them, so that what the logger's shared sections get
    // of them is what they already hold.
    void startApply(const std::vector<TOrder>& unwritten);
    // The work copy reached the logger: the live and stored copies become it, but for the
    // sections left out of the write: the live copy keeps them as the logger holds them, the
    // stored and work copies keep their edits for a later Apply.
    void applied(const std::vector<TOrder>& unwritten = {});
    // A file was loaded into the work copy: it becomes what Apply writes; the live copy stays
    // what the logger holds.
    void loaded();
    // One part of the configuration (part copies it) in the work copy is what the logger now
    // holds, read from it or written to it: the live and stored copies take that part only.
    void readPart(const std::function<void(TQUV& target, const TQUV& source)>& part);
    // A plain order starts on the refresh copy, taken from the live copy.
    void startRefresh();
    // ... and ends on the worker, which leaves the refresh copy to settle.
    void refreshed(bool identityRead);
    // GUI thread, which alone writes the copies its views read: what the configuration orders
    // left for the live and stored copies reaches them; then an ended refresh makes the live
    // copy its refresh copy, the stored copy (and the work copy when nobody edits it) take its
    // record state; after the identity was read, every copy starts from it. Nothing when no
    // order has left anything since.
    void settle();

    // The model the running order works on: the refresh copy during a plain order, else the
    // work copy. Worker only, between a start and its end.
    TQUV* orderModel() const;
    // Copies of the live and stored copies taken under the lock (for another thread).
    std::unique_ptr<TQUV> liveSnapshot() const;
    std::unique_ptr<TQUV> storedSnapshot() const;

private:
    bool bound() const { return FLive && FWork && FStored; }
    // The live and stored copies as the orders left them: their own until settled (worker),
    // created on first use.
    TQUV& nextLive();
    TQUV& nextStored();
    const TQUV& latestLive() const { return FNextLive ? *FNextLive : *FLive; }
    const TQUV& latestStored() const { return FNextStored ? *FNextStored : *FStored; }
    void settleLocked();

    mutable std::mutex FMutex;
    TQUV* FLive = nullptr;
    TQUV* FWork = nullptr;
    TQUV* FStored = nullptr;
    std::unique_ptr<TQUV> FRefresh;
    std::unique_ptr<TQUV> FNextLive;   // what the orders left for the live copy, not settled yet
    std::unique_ptr<TQUV> FNextStored; // ... and for the stored copy
    TQUV* FOrderModel = nullptr;
    int FEditors = 0;
    std::vector<std::function<void(TQUV&)>> FLiveEdits; // since the running refresh started
    // A refresh ended on the worker that has not settled yet, and whether it read the identity.
    enum class Ended { None, Refresh, IdentityRead };
    Ended FEnded = Ended::None;
};

// An editor's time open: begins on construction, ends on destruction.
class TEditScope {
public:
    explicit TEditScope(TModelCopies* copies) : FCopies(copies)
    {
        if (FCopies)
            FCopies->beginEdit();
    }
    ~TEditScope()
    {
        if (FCopies)
            FCopies->endEdit();
    }
    TEditScope(const TEditScope&) = delete;
    TEditScope& operator=(const TEditScope&) = delete;

private:
    TModelCopies* FCopies;
};

} // namespace quv
