#pragma once
// The keys of a first-family logger's configuration file: the family's part of General, the
// device section (the clock rule) and the record section (recording control and mode, limits).
// The task list also loads with the device section, for the task names.

#include "control/uConfigFile.h"
#include "control/uQUVT2.h"

namespace quv {

class TConfigFileQUVT2 : public TConfigFileFamilyOf<TChannelQUVT2, TMTaskQUVT2> {
public:
    void writeGeneral(TConfigKeyWriter& io, const TQUV& model) const override;
    void writeDevice(TConfigKeyWriter& io, const TQUV& model) const override;
    void writeRecord(TConfigKeyWriter& io, const TQUV& model) const override;
    void readDevice(TConfigKeyReader& io, TConfigKeyReader& general, TQUV& model) const override;
    void readRecord(TConfigKeyReader& io, TQUV& model) const override;
    bool tasksWithDevice() const override { return true; }
    bool flexWithDevice() const override { return false; }
};

// The one instance the first family's task uses.
const TConfigFileQUVT2& ConfigFileQUVT2();

} // namespace quv
