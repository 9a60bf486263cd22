#pragma once
// Device-model base. (Placeholder until the device model bases land.)

namespace quv {

class TBaseQUV {
public:
    virtual ~TBaseQUV() = default;
};

} // namespace quv
