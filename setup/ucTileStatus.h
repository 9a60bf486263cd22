#pragma once
// What the family tiles share: the status lines and record status written from the live model,
// and the pictures of their icons.

#include "core/ucQuvDateTime.h"

#include <QPixmap>
#include <QString>
#include <cstdint>

namespace quv {

class TFrameDatalogger;

// The live model's fields that decide line 3 and the record status.
struct TTileRecordState {
    bool hasRecordInfo = false;
    std::uint16_t STATE = 0;
    std::uint8_t REC_CTRL = 0;
    std::uint8_t REC_STARTMODE = 0;
    TDateTime REC_STARTTIME = 0;
};

template <class M>
TTileRecordState TileRecordStateOf(const M& model)
{
    return {model.hasRecordInfo(), model.STATE, model.REC_CTRL, model.REC_STARTMODE, model.REC_STARTTIME};
}

struct TTileStartState {
    QString line3;
    int recordStatus; // 0 hidden, 1 recording, 2 inactive, 3 armed
};

// Line 3 and the record status, by the first condition that holds.
TTileStartState TileStartState(const TTileRecordState& state);

// Lines 1 (free memory), 2 (configuration time) and 3, and the record status.
void WriteFamilyStatusLines(TFrameDatalogger& tile, const QString& memoryCapacity, TDateTime cfgTime,
                            const TTileRecordState& state);

// The icons, painted at a side of size pixels (the tiles use 20, the ribbon 32).
QPixmap SDCardPicture(int size = 20);
QPixmap WLANPicture(int size = 20);
QPixmap BLEPicture(int size = 20);
QPixmap PINPicture(int size = 20);
// A logger with its display: the device configuration command.
QPixmap LoggerPicture(int size = 20);

} // namespace quv
