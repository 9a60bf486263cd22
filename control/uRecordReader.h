#pragma once
// Finds the recordings in a logger's ring memory and reads their pages into the family's page
// decoder. Runs on the controller's worker thread; uses the controller's command set, work copy
// (memory layout, page decoder class), record list and, through the decoder, its file writer.

#include <cstdint>
#include <functional>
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
    // The page read of a recording's virtual page v, in the two halves of the command set.
    void requestPage(std::uint32_t v);
    void dropAnswer();
    // Links `page` to the page packet's `bytes` and hands its values to the file writer.
    void decodePage(TPage& page, std::uint32_t real, std::int32_t bytes);
    void addRecord(std::uint32_t first, std::uint32_t last, std::uint32_t start, std::int64_t firstTime,
                   std::int64_t lastTime);
    // The record of a recording whose start page is gone: from the oldest valid page of virtual
    // pages 0 and 1 up to v.
    void addRecordWithoutStart(std::uint32_t v, std::uint32_t start, std::int64_t lastTime);
    static bool isAbandoned(TPage& page);

    int FDamagedPages = 0;
};

// The two commands of a family's command set the readout road needs; everything else both
// families do alike.
struct TReadoutCommands {
    // The recording state: returns the control byte (bits 0-1 set while recording) and gives the
    // last written page.
    std::function<std::uint8_t(std::uint16_t& lastPage)> RecordState;
    // The highest baud-rate index the logger can run at.
    std::function<std::uint8_t()> MaxBaudrateIndex;
};

// The record list (order orderRecordsList): clears the controller's record list and scans the
// memory from the logger's current last page. The recording state is not tested: a recording
// logger lists its records up to that page.
bool ReadRecordList(TBaseController& controller, const TReadoutCommands& commands);

// The readout (order orderRecordsReadout): every selected record into one data file in the data
// folder, at the logger's highest baud rate, each announced with the live copy's channels.
// Refused with tecRECORD_RUNNING while the logger records, tecRECORD_EMPTY_SELECTION without a
// selected record, both before the rate changes. The readout file list holds only this
// readout's files. On a failure or cancel the files finished before stay, the interrupted one
// leaves nothing, and the logger is asked back to 9600 baud before the error passes on.
bool ReadRecordsIntoFiles(TBaseController& controller, const TReadoutCommands& commands);

} // namespace quv
