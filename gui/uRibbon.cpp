#include "gui/uRibbon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quv {

namespace {
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;
}

TRibbonGroup::TRibbonGroup(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption)
{
    setObjectName(QStringLiteral("ribbonGroup"));
    setFrameShape(QFrame::NoFrame);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 2);
    column->setSpacing(2);
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(2);
    column->addLayout(buttons_, 1);
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("ribbonGroupCaption"));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    column->addWidget(label);
}

QToolButton* TRibbonGroup::addAction(QAction* action, bool large)
{
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    // A tool button takes its action's text, icon and state, but not whether it is shown.
    button->setVisible(action->isVisible());
    QObject::connect(action, &QAction::visibleChanged, button, [button, action] { button->setVisible(action->isVisible()); });
    button->setAutoRaise(true);
    if (large) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(kLargeIcon, kLargeIcon));
        button->setMinimumWidth(64);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(kSmallIcon, kSmallIcon));
    }
    buttons_->addWidget(button);
    return button;
}

QList<QAction*> TRibbonGroup::actions() const
{
    QList<QAction*> list;
    for (int i = 0; i < buttons_->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(buttons_->itemAt(i)->widget()))
            list << button->defaultAction();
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
    tabs_->addTab(mainTab_, QString());
    tabs_->setFixedHeight(tabs_->tabBar()->sizeHint().height() + 96);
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
