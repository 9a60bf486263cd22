#include "app/uQuvoraStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleFactory>
#include <QtMath>
#include <memory>
#include <optional>

namespace quv {

namespace {

// Stands for the base style's icon until something needs its pictures. Copies of the icon
// share one engine, so the pictures are read once.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(QStyle* base, QStyle::StandardPixmap pixmap) : base_(base), pixmap_(pixmap) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // size is in device pixels; the icon takes logical ones.
        const QSize logical(qCeil(size.width() / scale), qCeil(size.height() / scale));
        return icon().pixmap(logical, scale, mode, state);
    }
    void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addFile(fileName, size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("QuvoraDeferredStandardIcon"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    QIcon& icon()
    {
        if (!icon_) {
            // A style replaced in the meantime: the application's style then draws the icon.
            const QStyle* style = base_ ? base_.data() : QApplication::style();
            icon_ = style->standardIcon(pixmap_);
        }
        return *icon_;
    }

    QPointer<QStyle> base_;
    QStyle::StandardPixmap pixmap_;
    std::optional<QIcon> icon_;
};

} // namespace

QuvoraStyle::QuvoraStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QIcon QuvoraStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    // An option or a widget may not outlive this call, so such an icon is made at once.
    if (option || widget)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    return QIcon(new DeferredIconEngine(baseStyle(), standardIcon));
}

} // namespace quv
