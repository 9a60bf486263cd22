// The readout of a second-family logger: the record list (order orderRecordsList) and the
// selected records read out into data files (order orderRecordsReadout), on the readout road
// both families share, with this family's recording-state and baud-rate commands.

#include "control/uTaskQUVN4.h"

#include "comm/uCommandQUVN4.h"
#include "control/uRecordReader.h"
#include "control/ubController.h"

namespace quv {

TReadoutCommands TTaskQUVN4::readoutCommands() const
{
    TCommandQUVN4& c = cmd();
    return {[&c](std::uint16_t& lastPage) {
                std::uint8_t ctrl = 0;
                std::uint16_t pos = 0; // not used
                c.F1_32_getRecordState(ctrl, lastPage, pos);
                return ctrl;
            },
            [&c] {
                std::uint8_t index = 0;
                c.F1_2_getMaxBaudrateIndex(index);
                return index;
            }};
}

bool TTaskQUVN4::ReadRecordInfoOnly()
{
    // This family's list always comes with fresh identity, name, clock, lists and live values.
    if (!ReadSetup())
        return false;
    return ReadRecordList(controller(), readoutCommands());
}

bool TTaskQUVN4::ReadRecordData()
{
    return ReadRecordsIntoFiles(controller(), readoutCommands());
}

} // namespace quv
