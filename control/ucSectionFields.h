#pragma once
// Which fields of a logger's model belong to which configuration section: what the section's
// wizard edits, a configuration file holds under it, and the logger takes from it. A section is
// named by the order that reads it (orderReadCfgDevice, orderReadCfgRecord,
// orderReadCfgCalibration). The recording state, the clock and what only the logger says of
// itself belong to none.

#include "core/utOrder.h"

#include <vector>

namespace quv {

class TChannelQUVLevels;
class TMTaskQUV;
class TQUV;

// The section's fields of one channel. taskCount bounds the task number the device section
// carries; flex takes the flex-sensor fields with the device section.
void CopyChannelSectionFields(const TChannelQUVLevels& from, TChannelQUVLevels& to, TOrder section, int taskCount,
                              bool flex);
// The section's fields of one task; names takes the task name with the device section.
void CopyTaskSectionFields(const TMTaskQUV& from, TMTaskQUV& to, TOrder section, bool names);

// The section's fields of the whole model, of either family; channels and tasks by position as
// far as both lists reach. Models of different classes are left alone.
void CopySectionFields(const TQUV& from, TQUV& to, TOrder section);

// target becomes source, but for the fields of the sections in kept, which stay as they were.
void CopyAllBut(const TQUV& source, TQUV& target, const std::vector<TOrder>& kept);

} // namespace quv
