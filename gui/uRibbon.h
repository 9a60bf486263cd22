#pragma once
// The ribbon of the main window: an application button that opens the backstage, one tab
// ("Toolbar") whose page holds a row of captioned groups of tool buttons. Every command is a
// QAction; a group shows the actions it is given and owns only its buttons.

#include <QFrame>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QTabWidget;
class QToolButton;

namespace quv {

class TRibbonGroup : public QFrame {
public:
    TRibbonGroup(const QString& caption, QWidget* parent);

    const QString& caption() const { return caption_; }
    // A large button (icon above the text) or a small one (icon beside the text).
    QToolButton* addAction(QAction* action, bool large = true);
    QList<QAction*> actions() const;

private:
    QString caption_;
    QHBoxLayout* buttons_;
};

class TRibbonBar : public QWidget {
public:
    explicit TRibbonBar(QWidget* parent = nullptr);

    QToolButton* applicationButton() const { return appButton_; }
    QTabWidget* tabs() const { return tabs_; }
    QWidget* mainTab() const { return mainTab_; }
    void setMainTabCaption(const QString& caption);

    // A new group at the end of the main tab.
    TRibbonGroup* addGroup(const QString& caption);
    TRibbonGroup* group(const QString& caption) const;
    // Deletes the group of that caption (its actions stay with their owner).
    void removeGroup(const QString& caption);
    // Moves the group to position pos among the groups.
    void moveGroup(const QString& caption, int pos);
    // Captions of the groups in display order, visible ones only when asked.
    QStringList groupCaptions(bool visibleOnly = false) const;

private:
    QList<TRibbonGroup*> groups() const;

    QToolButton* appButton_;
    QTabWidget* tabs_;
    QWidget* mainTab_;
    QHBoxLayout* row_;
};

} // namespace quv
