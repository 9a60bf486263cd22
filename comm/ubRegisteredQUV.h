#pragma once
// Which controller class handles a logger of a given device class and firmware version, and the
// configuration-file extensions the family controllers register. Both lists are filled once
// during start-up and read on the GUI thread afterwards.

#include "core/ubClasses.h"

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace quv {

class TRegisteredQUV {
public:
    std::uint16_t quvClass = 0;         // device class as the probe reads it
    std::uint16_t quvVersion_from = 0;  // firmware version words, major * 256 + minor, inclusive
    std::uint16_t quvVersion_until = 0;
    TBaseControllerRef ControllerRef = nullptr;
};

class TRegisteredQuvList {
public:
    void addController(std::uint16_t _quvClass, std::uint16_t _quvVersion_from, std::uint16_t _quvVersion_until,
                       TBaseControllerRef _ControllerRef);
    // The controller class for the logger, or nullptr. aModelMatch tells whether the class is
    // registered at all (with nullptr: only the firmware version is outside every range). Of
    // overlapping registrations the one added last wins.
    TBaseControllerRef getController(std::uint16_t _quvClass, std::uint16_t _quvVersion, bool& aModelMatch) const;

    int Count() const { return static_cast<int>(items_.size()); }
    const TRegisteredQUV* getItem(int Index) const;

private:
    std::vector<std::unique_ptr<TRegisteredQUV>> items_;
};

// Extensions with their leading dot (".quvcfgt2").
using TRegisteredConfigExtList = QStringList;

// The program's registries.
TRegisteredQuvList& RegisteredQuvList();
TRegisteredConfigExtList& RegisteredConfigExtList();

} // namespace quv
