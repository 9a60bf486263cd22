#pragma once
// The program's widget style: Fusion, except that a standard icon asked for without an option
// or a widget reads its pictures only when it is first drawn or measured. The views ask for
// their toolbars' icons when they are built, and most of those toolbars are not on screen at
// start-up; reading every picture then is the slowest part of building the views.

#include <QProxyStyle>

namespace quv {

class QuvoraStyle : public QProxyStyle {
public:
    QuvoraStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace quv
