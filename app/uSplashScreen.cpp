/*
 * Builds the splash window from a picture embedded as raw pixels and writes a status text over its
 * lower left corner. The constructor shows the loading text and setClosingText replaces it; both
 * go through setText, which also keeps the string for text().
 */
#include "app/uSplashScreen.h"

#include "core/uLangText.h"

#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QtEndian>
#include <cstring>

namespace quv {

namespace {

// Drawn from splash.svg at build time, at the size it is shown: its width and height (two
// little-endian 32-bit numbers), then its rows of RGB32 pixels.
QPixmap splashPicture()
{
    const QResource raw(QStringLiteral(":/splash.rgb32"));
    const auto* bytes = raw.data();
    if (raw.compressionAlgorithm() != QResource::NoCompression || raw.size() < 8)
        return {};
    const auto width = qFromLittleEndian<quint32>(bytes);
    const auto height = qFromLittleEndian<quint32>(bytes + 4);
    const qint64 rowBytes = qint64(width) * 4;
    // A 2 x 3 picture has 8 bytes a row and must be 8 + 8 * 3 = 32 bytes long; another length
    // gives a null pixmap.
    if (width == 0 || height == 0 || raw.size() != 8 + rowBytes * height)
        return {};
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), bytes + 8 + rowBytes * y, std::size_t(rowBytes));
    return QPixmap::fromImage(std::move(image));
}

} // namespace

TSplashScreen::TSplashScreen(QWidget* owner) : QSplashScreen(splashPicture())
{
    // Passing the flags keeps the splash a window of its own; setParent with the owner alone would
    // embed it.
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
