#pragma once
// The splash window shown while the program starts and, with another text, while it closes.

#include <QSplashScreen>

namespace quv {

class TSplashScreen : public QSplashScreen {
public:
    explicit TSplashScreen(QWidget* owner = nullptr);
    void setClosingText();
    QString text() const { return FText; }

private:
    void setText(const QString& text);
    QString FText;
};

// Shows the window normally, raises it and makes it the active window.
void BringWindowToFront(QWidget* window);

} // namespace quv
