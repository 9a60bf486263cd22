#pragma once
// The chart viewer of data files and live values. Its charts come later.

#include "gui/uQUVView.h"

namespace quv {

class TSelectedFiles;

class TViewViewer : public TQUVView {
public:
    TViewViewer(QWidget* AOwner, TBaseController* InController);

    // Opens the selected channels of the files (within their selected ranges when aWithRange).
    // Until the charts exist it only shows the viewer.
    void InitializeFileView(TSelectedFiles& aSelectedFiles, bool aWithRange);
};

} // namespace quv
