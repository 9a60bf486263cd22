// ctest-label: shell
// The splash screen: its picture (drawn from the SVG when the program is built) against the SVG
// rendered here from the source tree, and its two texts.
#include "app/uSplashScreen.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace quv;

TEST(SplashScreen, PictureIsTheSvgDrawnAtTheSizeShown)
{
    QSvgRenderer renderer(qEnvironmentVariable("QUV_TEST_SOURCE_DIR") + QStringLiteral("/resources/splash.svg"));
    ASSERT_TRUE(renderer.isValid());
    QImage expected(520, 300, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        renderer.render(&painter);
    }

    TSplashScreen splash;
    const QImage shown = splash.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), expected.size());
    // Antialiased edges may differ by a shade; a wrong or missing picture differs everywhere.
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 8 || std::abs(qGreen(a) - qGreen(b)) > 8 || std::abs(qBlue(a) - qBlue(b)) > 8)
                ++differing;
        }
    }
    EXPECT_LT(differing, shown.width() * shown.height() / 1000);
}

TEST(SplashScreen, LoadingTextThenClosingText)
{
    TSplashScreen splash;
    EXPECT_EQ(splash.message(), QStringLiteral("Loading application..."));
    splash.setClosingText();
    EXPECT_EQ(splash.message(), QStringLiteral("Closing application... "));
}
