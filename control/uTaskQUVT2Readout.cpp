// The readout of a first-family logger: the record list (order orderRecordsList) and the
// selected records read out into data files (order orderRecordsReadout), on the readout road
// both families share, with this family's recording-state and baud-rate commands.

#include "control/uTaskQUVT2.h"

#include "comm/uCommandQUVT2.h"
#include "control/uRecordReader.h"
#include "control/ubController.h"

namespace quv {

TReadoutCommands TTaskQUVT2::readoutCommands() const
{
    TCommandQUVT2& c = cmd();
    return {[&c](std::uint16_t& lastPage) {
                std::uint8_t ctrl = 0;
                std::uint16_t pos = 0; // not used
                c.F1_32_GetRecordState(ctrl, lastPage, pos);
                return ctrl;
            },
            [&c] {
                std::uint8_t index = 0;
                c.F1_2_GetMaxBaudrate(index);
                return index;
            }};
}

bool TTaskQUVT2::ReadRecordInfoOnly()
{
    return ReadRecordList(controller(), readoutCommands());
}

bool TTaskQUVT2::ReadRecordData()
{
    return ReadRecordsIntoFiles(controller(), readoutCommands());
}

} // namespace quv
