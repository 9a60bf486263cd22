#pragma once
// The welcome view, the first view when no logger is connected. Its web messages, pictures and
// the download of a new version come later; for now it greets with the program's titles.

#include "gui/uQUVView.h"

namespace quv {

class TViewWelcome : public TQUVView {
public:
    TViewWelcome(QWidget* AOwner, TBaseController* InController);

    // The message set of the maker's web service: not fetched yet, so nothing to show.
    bool fetchQUVXInternetData() { return false; }
    QString getImportantMessageText() const { return {}; }
};

} // namespace quv
