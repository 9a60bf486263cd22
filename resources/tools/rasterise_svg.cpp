// Draws an SVG picture on white at the given size into a raw picture file: its width and height
// (two little-endian 32-bit numbers), then its rows of 32-bit RGB32 pixels in this machine's
// byte order. The build runs it for pictures that are always shown at one size, so that the
// program takes finished pixels instead of rendering the SVG (or decoding a PNG) while it starts.
// Usage: rasterise_svg IN.svg OUT WIDTH HEIGHT

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // the picture's text needs the fonts
    if (argc != 5) {
        std::fprintf(stderr, "usage: rasterise_svg IN.svg OUT WIDTH HEIGHT\n");
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    bool wide = false;
    bool high = false;
    const int width = QString::fromLatin1(argv[3]).toInt(&wide);
    const int height = QString::fromLatin1(argv[4]).toInt(&high);
    if (!wide || !high || width <= 0 || height <= 0) {
        std::fprintf(stderr, "rasterise_svg: the size must be two positive numbers\n");
        return 2;
    }
    QSvgRenderer renderer(in);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "rasterise_svg: %s is no SVG picture\n", argv[1]);
        return 1;
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        renderer.render(&painter);
    }
    QFile file(out);
    const auto le32 = [](int v) {
        const auto u = static_cast<quint32>(v);
        const char bytes[4] = {char(u & 0xff), char((u >> 8) & 0xff), char((u >> 16) & 0xff), char(u >> 24)};
        return QByteArray(bytes, 4);
    };
    const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    if (!file.open(QIODevice::WriteOnly) || file.write(le32(width) + le32(height) + pixels) != 8 + pixels.size()) {
        std::fprintf(stderr, "rasterise_svg: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
