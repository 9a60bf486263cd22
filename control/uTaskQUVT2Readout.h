#pragma once
// The readout of a first-family logger: the record list (order orderRecordsList) and the
// selected records read out into data files (order orderRecordsReadout). TTaskQUVT2's
// ReadRecordInfoOnly and ReadRecordData run these on the order's worker thread; they use the
// controller's command set, link, work and live copy, record list and file writer.

namespace quv {

class TController;

// Clears the record list and scans the memory from the logger's current last page. The
// recording state is not tested: a recording logger lists its records up to that page.
bool ReadRecordInfoOnlyQUVT2(TController& controller);

// Reads every selected record into one data file in the data folder, at the logger's highest
// baud rate. Refused with tecRECORD_RUNNING while the logger records, tecRECORD_EMPTY_SELECTION
// without a selected record, both before the rate changes. The readout file list holds only
// this readout's files. On a failure or cancel the files finished before stay, the interrupted
// one leaves nothing, and the logger is asked back to 9600 baud before the error passes on.
bool ReadRecordDataQUVT2(TController& controller);

} // namespace quv
