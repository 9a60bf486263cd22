#pragma once
// The task of a virtual logger: a logger without hardware, for demonstrations. It never opens a
// link. It holds the configuration of the file it was made from (the load order), saves it to a
// file, and refuses a write to the device it does not have; every other order succeeds at once.
// The first order takes the identity from the port record (filled from the same file), and the
// live-value orders give each channel a random value in a range that suits its unit.

#include "control/ubTask.h"

#include <QString>
#include <functional>

namespace quv {

// A task of the families' kind, so that a controller sees its task the same way for a virtual
// logger; Execute is its own whole: nothing of the dispatcher (link, sections) runs.
class TTaskVirtual : public TTask {
public:
    // A uniform integer from low to high, both included.
    using TRandomInt = std::function<int(int low, int high)>;

    explicit TTaskVirtual(TBaseController& controller);

    bool Execute(TOrder order) override;

    // Tests fix the values; default: the program's shared generator.
    void setRandomInt(TRandomInt random) { FRandomInt = std::move(random); }

    // The random live value of a channel with that unit; 0 for a unit without a range.
    double RandomValueForUnit(const QString& unit) const;

private:
    void readInitialInfo();
    void updateSensorData();
    bool loadConfiguration();
    bool storeConfiguration();

    TRandomInt FRandomInt;
};

} // namespace quv
