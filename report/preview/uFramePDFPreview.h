#pragma once
// The live preview of a logger's setup report inside the setup view: at every activation and
// refresh it writes the report to a temporary PDF in a private folder and shows it in a PDF
// viewer with zoom commands and a hand tool. At most one temporary file per frame exists; it is
// deleted when the next one is made and when the frame goes.

#include "gui/uQUVFrame.h"

#include <QPoint>
#include <QString>

class QLabel;
class QPdfDocument;
class QPdfView;

namespace quv {

class TController;

class TFramePDFPreview : public TQUVFrame {
public:
    TFramePDFPreview(QWidget* AOwner, TBaseController* InController);
    ~TFramePDFPreview() override;

    void updateView(TUpdateView view) override;

    void ZoomIn();
    void ZoomOut();
    void ZoomTo100Percent();
    void ZoomToFitWidth();
    void ZoomToFitHeight();
    void HandToolToggle();

    // --- state, for the setup view and tests ---
    QString StateText() const;
    bool StateVisible() const;
    QString PreviewFileName() const { return FPreviewFileName; }
    bool HandTool() const { return FHandTool; }
    QPdfView* Viewer() const { return FViewer; }

    // The private folder of the preview files (created owner-only); ESetupReport when it cannot
    // be made or is not the user's own.
    static QString PreviewFolder();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GeneratePreview();
    void ClearPreview();
    void ShowState(const QString& text);
    void HideState();
    void setZoomFactor(double factor);
    double currentZoom() const;

    QPdfDocument* FDocument = nullptr;
    QPdfView* FViewer = nullptr;
    QLabel* FPreviewState = nullptr;
    QString FPreviewFileName;
    bool FHandTool = false;
    bool FDragging = false;
    QPoint FDragStart;
    QPoint FScrollStart;
};

// The preview frame class the controllers' GUI holders hand out.
QObject* createPDFPreviewFrame(QObject* owner, TController& controller);
// Fills the controllers' preview-frame slot (once).
void RegisterPDFPreviewFrame();

} // namespace quv
