#include "gui/uRibbon.h"

#include <QAction>
#include <QActionEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QScrollArea>
#include <algorithm>
#include <QToolButton>
#include <QVBoxLayout>

namespace quv {

namespace {
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
constexpr int kSmallButtonsPerColumn = 3;
constexpr int kLongCaption = 10;

// A long caption of a large button on two lines, broken at the blank nearest its middle, so that
// a row of commands fits the window without eliding their captions.
QString twoLineCaption(const QString& text)
{
    const QString caption = text.trimmed();
    if (caption.size() <= kLongCaption)
        return text;
    int best = -1;
    for (int i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - caption.size() / 2) < std::abs(best - caption.size() / 2)))
            best = i;
    if (best < 0)
        return text;
    return caption.left(best) + QLatin1Char('\n') + caption.mid(best + 1);
}

constexpr int kLargeButtonMinWidth = 64;

// A tool button that keeps its action's state; a large one shows a long caption on two lines,
// also after the action's text changes.
class TRibbonButton : public QToolButton {
public:
    TRibbonButton(QWidget* parent, bool large) : QToolButton(parent), FLarge(large) {}

    void takeAction(QAction* action)
    {
        setDefaultAction(action);
        follow(action);
    }

    QSize sizeHint() const override
    {
        QSize hint = QToolButton::sizeHint();
        if (FLarge)
            hint.setWidth(std::max(hint.width(), kLargeButtonMinWidth));
        return hint;
    }

protected:
    void actionEvent(QActionEvent* event) override
    {
        QToolButton::actionEvent(event);
        if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
            follow(defaultAction());
    }

private:
    void follow(QAction* action)
    {
        // A tool button takes its action's text, icon and state, but not whether it is shown.
        setVisible(action->isVisible());
        if (FLarge)
            setText(twoLineCaption(action->text()));
    }

    bool FLarge;
};
} // namespace

TRibbonGroup::TRibbonGroup(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption)
{
    setObjectName(QStringLiteral("ribbonGroup"));
    setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 2);
    column->setSpacing(2);
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(0);
    column->addLayout(buttons_, 1);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("ribbonGroupCaption"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    column->addWidget(label);
}

QToolButton* TRibbonGroup::addAction(QAction* action, bool large)
{
    auto* button = new TRibbonButton(this, large);
    button->takeAction(action);
    button->setAutoRaise(true);
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        // A command keeps its whole caption (an explicit minimum width would let the layout cut
        // it): when the row is too long, the ribbon scrolls instead.
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        buttons_->addWidget(button);
        return button;
    }
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(kSmallIcon, kSmallIcon));
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Small buttons stand in columns of up to three, as on a ribbon.
    QLayoutItem* last = buttons_->count() > 0 ? buttons_->itemAt(buttons_->count() - 1) : nullptr;
    auto* stack = last ? qobject_cast<QVBoxLayout*>(last->layout()) : nullptr;
    if (!stack || stack->count() >= kSmallButtonsPerColumn + 1) {
        stack = new QVBoxLayout;
        stack->setSpacing(0);
        stack->addStretch(1);
        buttons_->addLayout(stack);
    }
    stack->insertWidget(stack->count() - 1, button);
    return button;
}

QList<QAction*> TRibbonGroup::actions() const
{
    QList<QAction*> list;
    const auto take = [&list](QLayoutItem* item) {
        if (auto* button = qobject_cast<QToolButton*>(item->widget()))
            list << button->defaultAction();
    };
    for (int i = 0; i < buttons_->count(); ++i) {
        QLayoutItem* item = buttons_->itemAt(i);
        if (QLayout* stack = item->layout())
            for (int j = 0; j < stack->count(); ++j)
                take(stack->itemAt(j));
        else
            take(item);
    }
    return list;
}

TRibbonBar::TRibbonBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dxRibbon"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("ribbonTabs"));
    tabs_->setDocumentMode(true);
    appButton_ = new QToolButton(tabs_);
    appButton_->setObjectName(QStringLiteral("ribbonAppButton"));
    appButton_->setCursor(Qt::PointingHandCursor);
    tabs_->setCornerWidget(appButton_, Qt::TopLeftCorner);

    mainTab_ = new QWidget;
    mainTab_->setObjectName(QStringLiteral("rbnTabMain"));
    row_ = new QHBoxLayout(mainTab_);
    row_->setContentsMargins(4, 2, 4, 2);
    row_->setSpacing(0);
    row_->addStretch(1);
    auto* scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("rbnTabMainScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidget(mainTab_);
    tabs_->addTab(scroller, QString());
    // Room for a large button with its caption on two lines, the group caption below it, and the
    // scroll bar of a row too long for the window.
    tabs_->setFixedHeight(tabs_->tabBar()->sizeHint().height() + 124);
    layout->addWidget(tabs_);
}

void TRibbonBar::setMainTabCaption(const QString& caption)
{
    tabs_->setTabText(0, caption);
}

QList<TRibbonGroup*> TRibbonBar::groups() const
{
    QList<TRibbonGroup*> list;
    for (int i = 0; i < row_->count(); ++i)
        if (auto* g = dynamic_cast<TRibbonGroup*>(row_->itemAt(i)->widget()))
            list << g;
    return list;
}

TRibbonGroup* TRibbonBar::addGroup(const QString& caption)
{
    auto* g = new TRibbonGroup(caption, mainTab_);
    // Groups go before the closing stretch; a thin rule separates them.
    row_->insertWidget(row_->count() - 1, g);
    return g;
}

TRibbonGroup* TRibbonBar::group(const QString& caption) const
{
    for (TRibbonGroup* g : groups())
        if (g->caption() == caption)
            return g;
    return nullptr;
}

void TRibbonBar::removeGroup(const QString& caption)
{
    TRibbonGroup* g = group(caption);
    if (!g)
        return;
    row_->removeWidget(g);
    delete g;
}

void TRibbonBar::moveGroup(const QString& caption, int pos)
{
    TRibbonGroup* g = group(caption);
    if (!g)
        return;
    row_->removeWidget(g);
    const int groupCount = static_cast<int>(groups().size());
    row_->insertWidget(qBound(0, pos, groupCount), g);
}

QStringList TRibbonBar::groupCaptions(bool visibleOnly) const
{
    QStringList list;
    for (TRibbonGroup* g : groups())
        if (!visibleOnly || !g->isHidden())
            list << g->caption();
    return list;
}

} // namespace quv
