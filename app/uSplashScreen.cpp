#include "app/uSplashScreen.h"

#include "core/uLangText.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quv {

namespace {

QPixmap splashPicture()
{
    QPixmap pixmap(520, 300);
    pixmap.fill(Qt::white);
    QSvgRenderer renderer(QStringLiteral(":/splash.svg"));
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    return pixmap;
}

} // namespace

TSplashScreen::TSplashScreen(QWidget* owner) : QSplashScreen(splashPicture())
{
    if (owner)
        setParent(owner, windowFlags());
    setObjectName(QStringLiteral("SplashScreen"));
    setText(LoadLangText(ltLoadingApplication));
}

void TSplashScreen::setClosingText()
{
    setText(LoadLangText(ltClosingApplication));
}

void TSplashScreen::setText(const QString& text)
{
    FText = text;
    showMessage(text, Qt::AlignLeft | Qt::AlignBottom, QColor(0x3a, 0x46, 0x57));
}

void BringWindowToFront(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace quv
