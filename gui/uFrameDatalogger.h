#pragma once
// The tile of one logger in the data loggers view: its number, serial number, model, name,
// status lines, record status and, while an order runs, a progress bar with Cancel. A click
// selects the logger for the view's commands; a double click opens its setup. Each family
// derives its own tile that fills the status lines from its device model.

#include "gui/uQUVFrame.h"
#include "gui/ucColors.h"
#include "control/ubController.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>
#include <functional>
#include <vector>

class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quv {

class TBaseViewDataloggers;

// A label whose text may mark bold parts with "[B]" and "[/B]". Everything else is shown as
// it stands: the text is escaped before the markers become markup, so a logger or port name
// can never inject markup of its own.
class TFormattedLabel : public QLabel {
public:
    explicit TFormattedLabel(QWidget* parent = nullptr);
    void setFormattedText(const QString& text);
    const QString& formattedText() const { return FText; }

private:
    QString FText;
};

// Rich text of a "[B]"-marked text.
QString FormattedTextToHtml(const QString& text);

// The clickable body of a tile; hands its clicks with their position to the tile.
class TTileBody : public QFrame {
public:
    explicit TTileBody(QWidget* parent);
    std::function<void(QPoint)> onClick;
    std::function<void(QPoint)> onDoubleClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool FPressed = false;
};

class TFrameDatalogger : public TQUVFrame {
public:
    TFrameDatalogger(QWidget* AOwner, TBaseController* InController);

    void orderProgress(TOrder order, TOrderProgressKind kind, std::uint16_t value) override;
    void updateView(TUpdateView view) override;
    // A click on the body at pos (body coordinates).
    virtual void FrameClick(QPoint pos);
    virtual void updateStatusLines();
    virtual void enableFrame(bool aEnabled);

    void setGuiId(int aId);
    // 0 hidden, 1 recording, 2 inactive, 3 armed.
    void setRecordStatus(int state);
    void FrameDoubleClick(QPoint pos);
    void btnCancelClick();

    TController* QuvController() const;
    // The selection-mark column ends here, in body coordinates.
    static constexpr int kMarkColumnWidth = 99;

    // Parts, named as the tile's design names them.
    TTileBody* pnlShadowWrapper = nullptr;
    QLabel* lblId = nullptr;
    QLabel* imgChkBox = nullptr;
    QLabel* imgChkBoxChecked = nullptr;
    QLabel* lblSN = nullptr;
    QLabel* lblRecordStatus = nullptr;
    QLabel* lblDeviceModel = nullptr;
    QLabel* lblMainLine = nullptr;
    TFormattedLabel* lblStatusLine1 = nullptr;
    TFormattedLabel* lblStatusLine2 = nullptr;
    TFormattedLabel* lblStatusLine3 = nullptr;
    TFormattedLabel* lblStatusLine4 = nullptr;
    QLabel* imgUpdateAlert = nullptr;
    QWidget* pnlProgressWrapper = nullptr;
    QProgressBar* pbarProgress = nullptr;
    QPushButton* btnCancel = nullptr;

    bool isProgressShown() const;
    bool isMarquee() const { return FMarquee; }
    QString progressText() const { return FProgressText; }
    int recordStatus() const { return FRecordStatus; }

protected:
    void initialize() override;
    void showEvent(QShowEvent* event) override;
    // An icon in the right-hand column (hidden until the family shows it).
    QLabel* addIcon(const QString& name, const QPixmap& picture);
    void setLabelsForController();
    // "[B]COM port:[/B] " and the port name.
    QString portStatusLine() const;
    void setStatusLinesVisible(bool visible);
    void clearStatusLines();
    void hideProgress();
    void refreshDataloggersView();
    TBaseViewDataloggers* dataloggersView() const;

private:
    struct TProgressNote {
        TOrder order;
        TOrderProgressKind kind;
        std::uint16_t value;
    };

    void buildParts();
    void applyProgressFormat();
    bool takesClicks() const;
    void showProgress(TOrder order, TOrderProgressKind kind, std::uint16_t value);
    // Hidden in a shown window (another view is in front): the live view refreshes every second,
    // and each refresh would lay the tile out twice for nobody to see.
    bool outOfSight() const;
    void noteProgress(TOrder order, TOrderProgressKind kind, std::uint16_t value);

    // The progress reported while out of sight, from the last order's start on: shown on showing.
    std::vector<TProgressNote> FUnshown;

    QVBoxLayout* FIconColumn = nullptr;
    QString FProgressText;
    bool FMarquee = false;
    int FRecordStatus = 0;
};

// The class reference of a tile class T, as the GUI holders hand them out.
template <class T>
QObject* createLoggerFrame(QObject* owner, TController& controller)
{
    return TQUVFrame::create<T>(qobject_cast<QWidget*>(owner), &controller);
}

} // namespace quv
