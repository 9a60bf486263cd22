#pragma once
// A main view of the window. Its toolbars (its own "bar manager") join the ribbon's main tab
// while the view is shown; the view manager switches the views.

#include "gui/uQUVFrame.h"

#include <QList>
#include <QString>
#include <deque>
#include <vector>

class QAction;

namespace quv {

struct TViewToolbar {
    QString caption;
    bool visible = true;
    struct Item {
        QAction* action;
        bool large;
    };
    std::vector<Item> items;

    void addAction(QAction* action, bool large = true) { items.push_back({action, large}); }
};

class TBarManager {
public:
    TViewToolbar& addToolbar(const QString& caption);
    TViewToolbar* toolbar(const QString& caption);
    const std::deque<TViewToolbar>& toolbars() const { return toolbars_; }

private:
    std::deque<TViewToolbar> toolbars_; // references stay valid as bars are added
};

class TQUVView : public TQUVFrame {
public:
    TQUVView(QWidget* AOwner, TBaseController* InController);

    TBarManager& BarManager() { return FrameBarManager; }

protected:
    // As the frame, then hidden: the view manager shows it.
    void initialize() override;

    TBarManager FrameBarManager;
};

using TQUVViewRef = TQUVView* (*)(QWidget* AOwner, TBaseController* InController);

template <class T>
TQUVView* createView(QWidget* AOwner, TBaseController* InController)
{
    return TQUVFrame::create<T>(AOwner, InController);
}

} // namespace quv
