#pragma once
// The data files view over the data files cache. Its grid and cache come later.

#include "gui/uQUVView.h"

namespace quv {

class TViewDataFiles : public TQUVView {
public:
    TViewDataFiles(QWidget* AOwner, TBaseController* InController);

    // Opens the data files cache; the cache does not exist yet.
    bool initializeDB() { return true; }
    // Compares the cache with the data folder (the registered message asks for it).
    void verifyQUVFilesExist() { ++FVerifyRequests; }
    int verifyRequests() const { return FVerifyRequests; }

private:
    int FVerifyRequests = 0;
};

} // namespace quv
