#pragma once
// Finds the recordings in a logger's ring memory and reads their pages into the family's page
// decoder. Runs on the controller's worker thread; uses the controller's command set, work copy
// (memory layout, page decoder class), record list and, through the decoder, its file writer.

#include <cstdint>
#include <memory>

namespace quv {

class TBaseController;
class TCommand;
class TPage;
class TQUV;
class TRecordInfoList;

class TRecordReader {
public:
    explicit TRecordReader(TBaseController& controller);
    virtual ~TRecordReader() = default;
    TRecordReader(const TRecordReader&) = delete;
    TRecordReader& operator=(const TRecordReader&) = delete;

    TBaseController& Controller;

    // Scans the memory backwards from the last written page (the work copy's last page number
    // must be set) and appends a record for every recording found, newest first.
    virtual void readRecordInfo();
    // Reads the pages of the record list's active record into a new page decoder.
    virtual void readRecordData();

    // Pages of the last readRecordData that the decoder abandoned for a malformed extended header.
    int DamagedPages() const { return FDamagedPages; }

private:
    TCommand& cmd() const;
    TQUV& work() const;
    TRecordInfoList& list() const;
    std::unique_ptr<TPage> newPage() const;
    // Reads `bytes` of real page `real` and links `page` to them.
    void readPage(TPage& page, std::uint32_t real, std::int32_t bytes);
    void addRecord(std::uint32_t first, std::uint32_t last, std::uint32_t start, std::int64_t firstTime,
                   std::int64_t lastTime);
    // The record of a recording whose start page is gone: from the oldest valid page of virtual
    // pages 0 and 1 up to v.
    void addRecordWithoutStart(std::uint32_t v, std::uint32_t start, std::int64_t lastTime);
    static bool isAbandoned(TPage& page);

    int FDamagedPages = 0;
};

} // namespace quv
