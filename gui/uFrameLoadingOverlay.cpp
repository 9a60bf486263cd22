/*
 * Draws a translucent sheet over a parent widget with a progress bar and a Cancel button in its
 * centre. The setters change the stored maximum, position and marquee flag, and showBar() then
 * derives the bar's look from those three. The overlay sits outside the parent's layout, so an
 * event filter on the parent keeps the sizes equal. Clicks on Cancel go out through the OnCancel
 * callback.
 */
#include "gui/uFrameLoadingOverlay.h"

#include "core/uLangText.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quv {

TFrameLoadingOverlay::TFrameLoadingOverlay(QWidget* AParent) : TBaseFrame(AParent)
{
    setObjectName(QStringLiteral("FrameLoadingOverlay"));
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#FrameLoadingOverlay { background: rgba(255, 255, 255, 200); }"
                                 "#pnlProgressHost { background: white; border: 1px solid #c8ccd2;"
                                 " border-radius: 6px; }"));
    auto* grid = new QGridLayout(this);
    auto* host = new QFrame(this);
    host->setObjectName(QStringLiteral("pnlProgressHost"));
    host->setMinimumWidth(360);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(16, 16, 16, 16);
    pbarProgress = new QProgressBar(host);
    pbarProgress->setObjectName(QStringLiteral("pbarProgress"));
    pbarProgress->setTextVisible(true);
    btnCancel = new QPushButton(LoadLangText(ltCancel_594), host);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    column->addWidget(pbarProgress);
    column->addWidget(btnCancel, 0, Qt::AlignRight);
    grid->addWidget(host, 1, 1);
    // The empty outer rows and columns share the spare room equally, which keeps the host in cell
    // (1, 1) centred.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);

    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Tested at click time, so OnCancel may be set or cleared at any point after construction.
        if (OnCancel)
            OnCancel(this);
    });
    if (AParent) {
        AParent->installEventFilter(this);
        setGeometry(AParent->rect());
    }
    // An explicit hide keeps the overlay from appearing together with its parent; the owner has to
    // show it.
    hide();
    Reset();
}

bool TFrameLoadingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The base result is returned afterwards, so the parent still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return TBaseFrame::eventFilter(watched, event);
}

void TFrameLoadingOverlay::showBar()
{
    if (FMarquee) {
        // Qt shows a busy indicator for the range 0 to 0.
        pbarProgress->setRange(0, 0);
        return;
    }
    // Without a maximum the range becomes 0 to 1 at value 0, an empty bar, because 0 to 0 would
    // look like the marquee.
    pbarProgress->setRange(0, FMax > 0 ? FMax : 1);
    pbarProgress->setValue(FMax > 0 ? FPosition : 0);
    // Paints at once, so the step is visible even if the running operation does not return to the
    // event loop.
    pbarProgress->repaint();
}

void TFrameLoadingOverlay::Reset()
{
    FPosition = 0;
    FMax = 0;
    FMarquee = false;
    pbarProgress->setFormat(QString());
    SetCancelVisible(false);
    SetCancelEnabled(false);
    showBar();
}

void TFrameLoadingOverlay::SetText(const QString& text)
{
    pbarProgress->setFormat(text);
}

void TFrameLoadingOverlay::SetMax(int max)
{
    if (max >= 1) {
        FMarquee = false;
        FMax = max;
    } else {
        FMax = 0;
    }
    showBar();
}

void TFrameLoadingOverlay::SetProgress(int value)
{
    if (FMarquee)
        return;
    value = qMax(0, value);
    // With maximum 50, 70 becomes 50. With maximum 0, 70 is stored as it is while the bar stays
    // empty.
    if (FMax > 0)
        value = qMin(value, FMax);
    FPosition = value;
    showBar();
}

void TFrameLoadingOverlay::StepBy(int delta)
{
    SetProgress(FPosition + delta);
}

void TFrameLoadingOverlay::SetMarquee(bool on)
{
    FMarquee = on;
    if (on) {
        // This maximum outlasts the marquee: position 30 of 40 shows as 30 of 100 once it is
        // switched off.
        FMax = 100;
        if (FPosition > 100)
            FPosition = 0;
    }
    showBar();
}

void TFrameLoadingOverlay::SetCancelVisible(bool visible)
{
    btnCancel->setVisible(visible);
}

void TFrameLoadingOverlay::SetCancelEnabled(bool enabled)
{
    btnCancel->setEnabled(enabled);
}

} // namespace quv
