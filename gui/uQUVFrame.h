#pragma once
// A frame bound to one controller (or none), made through a class reference so that the views
// and tiles of a logger can be created from the family's references.

#include "gui/ubFrame.h"

namespace quv {

class TQUVFrame : public TBaseFrame {
public:
    // Constructs the frame in aOwner and completes it (initialize()).
    template <class T>
    static T* create(QWidget* AOwner, TBaseController* InController)
    {
        auto* frame = new T(AOwner, InController);
        static_cast<TQUVFrame*>(frame)->initialize(); // virtual: the most derived completion runs
        return frame;
    }

    TQUVFrame(QWidget* AOwner, TBaseController* InController);

    TBaseController* Controller() const { return FController; }

protected:
    // Fills the parent; a frame of a controller gets the controller's ID appended to its name,
    // so that several frames of one class can live under one owner.
    virtual void initialize();

    TBaseController* FController;
};

using TQUVFrameRef = TQUVFrame* (*)(QWidget* AOwner, TBaseController* InController);

template <class T>
TQUVFrame* createFrame(QWidget* AOwner, TBaseController* InController)
{
    return TQUVFrame::create<T>(AOwner, InController);
}

} // namespace quv
