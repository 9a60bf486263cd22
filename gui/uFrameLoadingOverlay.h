#pragma once
// A frame that covers its parent with a progress bar (with a text) and a Cancel button while a
// long operation of the parent runs.

#include "gui/ubFrame.h"

#include <functional>

class QProgressBar;
class QPushButton;

namespace quv {

class TFrameLoadingOverlay : public TBaseFrame {
public:
    explicit TFrameLoadingOverlay(QWidget* AParent);

    // Position 0, maximum 0, marquee off, no text, Cancel hidden and disabled.
    void Reset();
    void SetText(const QString& text);
    // max >= 1: marquee off and that maximum; otherwise maximum 0 (the marquee stays as it is).
    void SetMax(int max);
    // Ignored while the marquee runs; below 0 gives 0; above a maximum > 0 gives the maximum.
    void SetProgress(int value);
    void StepBy(int delta);
    // On: maximum 100, a position above 100 becomes 0.
    void SetMarquee(bool on);
    void SetCancelVisible(bool visible);
    void SetCancelEnabled(bool enabled);
    int GetMax() const { return FMax; }
    int GetProgress() const { return FPosition; }
    bool Marquee() const { return FMarquee; }

    std::function<void(TFrameLoadingOverlay*)> OnCancel;

    QProgressBar* ProgressBar() const { return pbarProgress; }
    QPushButton* CancelButton() const { return btnCancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBar();

    QProgressBar* pbarProgress;
    QPushButton* btnCancel;
    int FMax = 0;
    int FPosition = 0;
    bool FMarquee = false;
};

} // namespace quv
