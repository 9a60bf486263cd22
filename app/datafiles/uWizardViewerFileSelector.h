#pragma once
// The range selection before the viewer: one tab per selected file whose channels hold very many
// values, in which the user narrows the time range to open. Finish drops the channels whose
// estimate for the range is 0 and hands the files with their ranges to the viewer.

#include "gui/ubWizard.h"

#include <functional>
#include <vector>

class QTabWidget;

namespace quv {

class TFrameDataFileTimeSelector;
class TSelectedFiles;

class TWizardViewerFileSelector : public TBaseWizard {
public:
    // Builds the tabs and runs the wizard modally; the selection stays the caller's.
    int ShowModal(TSelectedFiles& aSelectedFiles);

    // The hand-over to the viewer (the viewer's InitializeFileView unless a test sets it).
    std::function<void(TSelectedFiles& files, bool withRange)> OpenInViewer;

    QTabWidget* lgRoot = nullptr;
    const std::vector<TFrameDataFileTimeSelector*>& Frames() const { return FFrames; }

protected:
    TWizardViewerFileSelector(QWidget* AOwner, TBaseController* InController);
    friend class TBaseWizard;

    int ApplyWizzard() override;
    bool setValues() override { return true; }
    void loadLanguageRes() override;

private:
    TSelectedFiles* FSelectedFiles = nullptr;
    std::vector<TFrameDataFileTimeSelector*> FFrames;
};

} // namespace quv
