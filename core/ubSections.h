#pragma once
// The configuration sections of a logger (device, recording, calibration). Each is read, edited,
// written, saved and loaded as a unit; its flags say where it stands in that cycle. The order of
// the list is the order in which sections are read, written and shown.

#include "core/ucQuvDateTime.h"
#include "core/utOrder.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace quv {

class TSection {
public:
    TOrder Order = orderReadCfgDevice;  // the order that reads this section alone
    QString Name;                       // the key, unique in its list
    QString Caption;                    // shown to the user
    TOrderFn ReadSectionFn;             // logger -> work copy
    TOrderFn SaveSectionFn;             // work copy -> logger
    bool isRead = false;
    bool isChanged = false;
    bool enqWrite = false;
    bool enqSave = false;
    bool enqLoad = false;
    TDateTime ChangedTime = 0;          // local
};

class TSectionsList {
public:
    TSectionsList() = default;
    TSectionsList(const TSectionsList&) = delete;
    TSectionsList& operator=(const TSectionsList&) = delete;

    // Appends a section with every flag cleared and returns it.
    TSection* addNewSection(const QString& aName, const QString& aCaption, TOrder aOrder, TOrderFn aReadFn,
                            TOrderFn aSaveFn);

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises std::out_of_range for a position outside the list.
    TSection* getItem(int Index) const;
    // Exact, case-sensitive comparison; null when none matches.
    TSection* getSectionByName(const QString& InName) const;
    TSection* getSectionByOrder(TOrder InOrder) const;
    bool HasOrder(TOrder InOrder) const { return getSectionByOrder(InOrder) != nullptr; }
    // True when any section is changed and not yet written.
    bool Changed() const;

    void clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TSection>> FItems;
};

} // namespace quv
