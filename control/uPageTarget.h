#pragma once
// What the page decoders hand their results to during a readout: the controller's file writer
// takes this role (it derives from TBaseFileWriter and from this interface).

#include <QString>
#include <cstdint>

namespace quv {

class TPageValueTarget {
public:
    virtual ~TPageValueTarget() = default;
    virtual void SaveValue(std::uint32_t ID, std::int64_t time, float value) = 0;
    // A flex sensor named in the recording's pages: the file of this recording names the channel
    // after it, whatever was announced before the pages were read.
    virtual void RenameChannel(std::uint32_t ID, const QString& sName, const QString& sUnit) = 0;
    // True while taking values can fail only for want of memory (a file writer's file is open):
    // a readout may then ask for the next page before it hands over this one's values.
    virtual bool takesValuesWithoutFailing() const { return false; }
};

// The controller's file writer as a target; null when it is not one.
class TBaseController;
TPageValueTarget* pageValueTarget(TBaseController* controller);

} // namespace quv
