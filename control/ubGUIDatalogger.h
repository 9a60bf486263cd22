#pragma once
// The GUI holder of one logger: its tile, its setup view and its report preview, and the classes
// of those frames. It does not own the frames (their parent windows release them); a frame that
// is gone reads as none.

#include "control/uControlHooks.h"
#include "core/ubClasses.h"

#include <QObject>
#include <QPointer>

namespace quv {

class TGUIDatalogger : public TBaseGUI {
public:
    // The tile; its window is the progress window of the tile orders.
    QObject* Datalogger() const { return FLoggerFrame.data(); }
    void setDatalogger(QObject* frame) { FLoggerFrame = frame; }
    QObject* PDFPreview() const { return FPDFPreviewFrame.data(); }
    void setPDFPreview(QObject* frame) { FPDFPreviewFrame = frame; }
    // The setup view; respond window of the orders a configuration wizard starts.
    QObject* Setup() const { return FSetupFrame.data(); }
    void setSetup(QObject* frame) { FSetupFrame = frame; }
    // The setup view as the controllers read it; none when there is none.
    ISetupView* SetupView() const { return dynamic_cast<ISetupView*>(FSetupFrame.data()); }

    virtual TFrameRef getREF_MainFrame() const { return ControlHooks().mainFrame; }
    virtual TFrameRef getREF_LoggerFrame() const { return ControlHooks().loggerFrame; }
    virtual TFrameRef getREF_PDFPreviewFrame() const { return ControlHooks().pdfPreviewFrame; }

private:
    QPointer<QObject> FLoggerFrame;
    QPointer<QObject> FPDFPreviewFrame;
    QPointer<QObject> FSetupFrame;
};

} // namespace quv
