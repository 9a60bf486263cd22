#pragma once
// Identity answers that only discovery asks for.

#include "SimLogger.h"

namespace quvsim {

// The serial-number request of the oldest classes (0x6400, 0x6500, 0x6600): code 6 with byte 3
// = 16, answered with the serial number in bytes 3 to 6 (little-endian). Other code-6 requests
// are answered with zeros.
void addLegacySerialNumber(SimLogger& sim);

} // namespace quvsim
