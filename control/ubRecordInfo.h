#pragma once
// The recordings found in a logger's ring memory and the selection the user makes among them.
// Page numbers: FFirstPage and FLastPage are virtual (counted from the oldest page), FStartPage is
// real, as the page headers name it. Times are ns since 2000-01-01 UTC.

#include "core/ubClasses.h"

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <vector>

namespace quv {

class TBaseRecordInfo {
public:
    TBaseRecordInfo() = default;
    virtual ~TBaseRecordInfo() = default;
    TBaseRecordInfo(const TBaseRecordInfo&) = delete;
    TBaseRecordInfo& operator=(const TBaseRecordInfo&) = delete;

    bool bSelected = false;  // chosen for readout

    virtual void setInfo(std::uint32_t FirstPage, std::uint32_t LastPage, std::uint32_t StartPage,
                         std::int64_t FirstTime, std::int64_t LastPageTime) = 0;
    virtual std::uint32_t getFirstPage() const = 0;
    virtual std::uint32_t getLastPage() const = 0;
    virtual std::uint32_t getStartPage() const = 0;
    virtual std::int64_t getStartTime() const = 0;
    virtual std::uint32_t getPageCount() const = 0;
};

class TRecordInfo : public TBaseRecordInfo {};

class TRecordInfoQUV : public TRecordInfo {
public:
    void setInfo(std::uint32_t FirstPage, std::uint32_t LastPage, std::uint32_t StartPage, std::int64_t FirstTime,
                 std::int64_t LastPageTime) override;
    std::uint32_t getFirstPage() const override { return FFirstPage; }
    std::uint32_t getLastPage() const override { return FLastPage; }
    std::uint32_t getStartPage() const override { return FStartPage; }
    std::int64_t getStartTime() const override { return FFirstTime; }
    std::uint32_t getPageCount() const override { return FLastPage - FFirstPage + 1; }
    virtual std::int64_t getLastPageTime() const { return FLastPageTime; }

private:
    std::uint32_t FFirstPage = 0;
    std::uint32_t FLastPage = 0;
    std::uint32_t FStartPage = 0;
    std::int64_t FFirstTime = 0;
    std::int64_t FLastPageTime = 0;
};

// Owning list of the records, newest first, with a cursor over the selected ones.
class TRecordInfoList : public TBaseRecordInfoList {
public:
    void add(std::unique_ptr<TBaseRecordInfo> record);
    void clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    // std::out_of_range for an index outside the list.
    TBaseRecordInfo* GetItem(int index) const;

    int getActiveRecCount() const;
    // The cursor goes to the first selected record; False (cursor -1) when none is selected.
    bool Start();
    // The cursor goes to the next selected record; False (cursor -1) when there is none.
    bool Next();
    int ActiveRecNo() const { return FActiveRecNo; }
    // The record at the cursor; null when the cursor is -1.
    TBaseRecordInfo* ActiveRec() const;

    QDateTime ReadoutTime() const { return FReadoutTime; }
    void setReadoutTime(const QDateTime& time) { FReadoutTime = time; }

private:
    // The first selected record at or after index, or -1.
    int selectedFrom(int index) const;

    std::vector<std::unique_ptr<TBaseRecordInfo>> FItems;
    int FActiveRecNo = -1;
    QDateTime FReadoutTime;
};

} // namespace quv
