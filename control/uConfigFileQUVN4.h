#pragma once
// The keys of a second-family logger's configuration file: the family's part of General, the
// device section (clock rule, display views, and with a WLAN module its network settings) and the
// record section (recording control and mode, limits, and the radio module's times). The WLAN
// network key and the BLE password are part of the format and stored as plain values; the files
// are owner-only. The task list loads only with the record section; the flex-sensor fields of
// the channels load with the device section.

#include "control/uConfigFile.h"
#include "control/uQUVN4.h"

namespace quv {

class TConfigFileQUVN4 : public TConfigFileFamilyOf<TChannelQUVN4, TMTaskQUVN4> {
public:
    void writeGeneral(TConfigKeyWriter& io, const TQUV& model) const override;
    void writeDevice(TConfigKeyWriter& io, const TQUV& model) const override;
    void writeRecord(TConfigKeyWriter& io, const TQUV& model) const override;
    void readDevice(TConfigKeyReader& io, TConfigKeyReader& general, TQUV& model) const override;
    void readRecord(TConfigKeyReader& io, TQUV& model) const override;
    bool tasksWithDevice() const override { return false; }
    bool flexWithDevice() const override { return true; }
};

// The one instance the second family's task uses.
const TConfigFileQUVN4& ConfigFileQUVN4();

} // namespace quv
