/*
 * Measures text, collects copies of bands into pages and paints those pages to a PDF. Measuring
 * and drawing go through the same layOut helper, so a row height computed beforehand matches what
 * the memo later draws. TReportEngine keeps a reference to the page description, which must
 * outlive it; ShowBand fills the page lists and moves CurY, and WritePdf replays the lists once
 * all bands are shown, because only then is the page count final. Header and footer are not copied
 * but drawn from the page description on each page where they print.
 */
#include "report/ucSetupReportEngine.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgRenderer>
#include <QTextLayout>
#include <cmath>

namespace quv {

namespace {

// Every text is laid out on this one 96-dpi image, for measuring and for drawing alike, so the
// lines drawn are the lines measured whatever device is painted on.
const QImage& layoutDevice()
{
    static const QImage device = [] {
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        // 96 dots per inch is 96 / 0.0254, or about 3780 dots per metre. The image only supplies
        // font metrics; nothing is painted on it.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}

// Carriage returns are dropped and line feeds become forced breaks.
QString layoutText(QString text)
{
    // With the carriage returns gone, "\r\n" gives one break, not two. QTextLayout does not break
    // at a plain line feed, hence the line separator.
    text.remove(QLatin1Char('\r'));
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

int lineHeightOf(const QFont& font)
{
    // Rounded up to whole pixels so that stacked lines do not overlap: a height of 14.2 counts as
    // 15.
    return static_cast<int>(std::ceil(QFontMetricsF(font, &layoutDevice()).height()));
}

Qt::Alignment horizontalOf(TSetupReportTextAlign align)
{
    switch (align) {
    case srtaCenter: return Qt::AlignHCenter;
    case srtaRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// Lays the text out in lines of the width, stacked by the font's line height; the height of all
// lines.
int layOut(QTextLayout& layout, double width, bool wrap, Qt::Alignment align)
{
    QTextOption option(align);
    // Without wrapping, only the forced breaks start a new line; the width still matters for
    // centred and right-aligned text.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    const int lineH = lineHeightOf(layout.font());
    int y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A memo narrower than its two gaps passes a negative width, which is raised to 1 here.
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        // Three lines of height 15 sit at 0, 15 and 30, and the returned height is 45.
        y += lineH;
    }
    layout.endLayout();
    return y;
}

} // namespace

QFont TReportFont::toQFont() const
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(size);
    font.setBold(bold);
    // Unhinted advances: the same on the layout image as in the PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// ---------------------------------------------------------------------------------------------

int TQtTextMeasure::wrappedHeight(const QString& text, int width, const TReportFont& font) const
{
    QTextLayout layout(layoutText(text), font.toQFont(), &layoutDevice());
    return layOut(layout, width, true, Qt::AlignLeft);
}

// Line feeds do not break the text here, and no memo gap is included in the result.
double TQtTextMeasure::textWidth(const QString& text, const TReportFont& font) const
{
    return QFontMetricsF(font.toQFont(), &layoutDevice()).horizontalAdvance(text);
}

int TQtTextMeasure::lineHeight(const TReportFont& font) const
{
    return lineHeightOf(font.toQFont());
}

// ---------------------------------------------------------------------------------------------

QString TReportMemo::shownText(const TPageTokens& tokens) const
{
    if (!Expressions)
        return Text;
    QString text = Text;
    // The tokens go first, while their single brackets are intact; doubled brackets are reduced
    // afterwards. On page 3 of 12, "[Page#]/[TotalPages#]" gives "3/12", and "[[a]]" gives "[a]".
    text.replace(QStringLiteral("[Page#]"), QString::number(tokens.page));
    text.replace(QStringLiteral("[TotalPages#]"), QString::number(tokens.total));
    text.replace(QStringLiteral("[["), QStringLiteral("["));
    return text.replace(QStringLiteral("]]"), QStringLiteral("]"));
}

void TReportMemo::draw(QPainter& painter, const TPageTokens& tokens) const
{
    if (Fill.isValid())
        painter.fillRect(Bounds, Fill);
    if (Frame != TFrameSides::None) {
        painter.setPen(QPen(FrameColor, 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inwards keeps the stroke of the 1-pixel pen inside Bounds.
        const QRectF r = Bounds.adjusted(0.5, 0.5, -0.5, -0.5);
        if (Frame == TFrameSides::All)
            painter.drawRect(r);
        else
            painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
    const QString text = shownText(tokens);
    if (text.isEmpty())
        return;
    const QRectF area = Bounds.adjusted(GapX, GapY, -GapX, -GapY);
    QTextLayout layout(layoutText(text), Font.toQFont(), &layoutDevice());
    const int height = layOut(layout, area.width(), WordWrap, horizontalOf(HAlign));
    // Centred text taller than its area sticks out equally at both ends: 30 in an area of 20
    // starts 5 above it, and the clip below trims what leaves Bounds.
    const double top = VAlign == TVerticalAlign::Center ? area.top() + (area.height() - height) / 2 : area.top();
    painter.save();
    // Intersecting keeps the body clip set by paintPage; replacing it would let text of an
    // overlong band run into the footer.
    painter.setClipRect(Bounds, Qt::IntersectClip);
    painter.setPen(Font.color);
    layout.draw(&painter, QPointF(area.left(), top));
    painter.restore();
}

void TReportPicture::draw(QPainter& painter, const TPageTokens&) const
{
    // The white box is painted even when the SVG is empty or invalid.
    painter.fillRect(Bounds, Qt::white);
    QSvgRenderer renderer(Svg);
    if (!renderer.isValid())
        return;
    QSizeF size = renderer.defaultSize();
    // An SVG of 400 x 200 in a box of 330 x 139 is scaled by 0.695 to 278 x 139, leaving 26 pixels
    // free on each side.
    size.scale(Bounds.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(Bounds.center());
    renderer.render(&painter, target);
}

// ---------------------------------------------------------------------------------------------

template <class T>
T& TReportBand::addObject(const QString& name)
{
    auto object = std::make_unique<T>();
    object->Name = name;
    // Taken before the move. The object stays at its heap address when the vector grows, so
    // callers may keep the reference as long as the band lives.
    T& result = *object;
    FObjects.push_back(std::move(object));
    return result;
}

TReportMemo& TReportBand::addMemo(const QString& name)
{
    return addObject<TReportMemo>(name);
}

TReportPicture& TReportBand::addPicture(const QString& name)
{
    return addObject<TReportPicture>(name);
}

TReportObject* TReportBand::find(const QString& name) const
{
    // Case is ignored, and of several objects with one name the first added is returned.
    for (const auto& object : FObjects)
        if (object->Name.compare(name, Qt::CaseInsensitive) == 0)
            return object.get();
    return nullptr;
}

TReportBand& TReportPage::addBand(const QString& name, double height)
{
    // Bands are held by pointer, so references returned earlier stay valid when more bands are
    // added.
    FBands.push_back(std::make_unique<TReportBand>(name, height));
    return *FBands.back();
}

int TReportPage::widthPx() const
{
    // With the default margins, 186 mm x 3.78 = 703.08 gives 703 pixels; the height is 273 mm x
    // 3.78 = 1031.94, giving 1032.
    return static_cast<int>(std::nearbyint((PaperWidthMm - LeftMm - RightMm) * 3.78));
}

int TReportPage::heightPx() const
{
    return static_cast<int>(std::nearbyint((PaperHeightMm - TopMm - BottomMm) * 3.78));
}

TReportObject* TReportPage::findObject(const QString& name) const
{
    for (const TReportBand* band : {Header.get(), Footer.get()})
        if (TReportObject* object = band ? band->find(name) : nullptr)
            return object;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

TReportEngine::TReportEngine(const TReportPage& page) : FPage(page)
{
    // There is a page from the start, so ShowBand can rely on FPages.back().
    NewPage();
}

bool TReportEngine::headerOn(int pageIndex) const
{
    return FPage.Header && (pageIndex > 0 || FPage.Header->PrintOnFirstPage);
}

bool TReportEngine::footerOn(int pageIndex) const
{
    return FPage.Footer && (pageIndex > 0 || FPage.Footer->PrintOnFirstPage);
}

double TReportEngine::BodyTop(int pageIndex) const
{
    return headerOn(pageIndex) ? FPage.Header->Height : 0;
}

double TReportEngine::FreeSpace() const
{
    // With page height 1032, a footer of 30 and CurY at 980, 22 pixels are left. The result is
    // negative after a band that was too tall.
    return PageHeight() - (footerOn(PageCount() - 1) ? FPage.Footer->Height : 0) - CurY;
}

void TReportEngine::NewPage()
{
    // The page is added first because BodyTop needs the new page's index to decide whether the
    // header prints there.
    FPages.emplace_back();
    CurY = BodyTop(PageCount() - 1);
}

void TReportEngine::ShowBand(const TReportBand& band)
{
    // A band that exactly fills the space still fits. The second condition stops a band taller
    // than the body from leaving an empty page behind.
    if (band.Height > FreeSpace() && CurY > BodyTop(PageCount() - 1))
        NewPage();
    // Fetched only after the possible NewPage, which changes the last page and may move the
    // vector's storage.
    auto& objects = FPages.back();
    for (const auto& object : band.Objects()) {
        if (!object->Visible)
            continue;
        auto copy = object->clone();
        // Only the copy moves from band to page coordinates; the band keeps its own and can be
        // shown again.
        copy->Bounds.translate(0, CurY);
        objects.push_back(std::move(copy));
    }
    CurY += band.Height;
}

void TReportEngine::paintPage(QPainter& painter, int pageIndex) const
{
    const TPageTokens tokens{pageIndex + 1, PageCount()};
    const auto drawBand = [&](const TReportBand& band, double top) {
        painter.save();
        painter.translate(0, top);
        for (const auto& object : band.Objects())
            if (object->Visible)
                object->draw(painter, tokens);
        painter.restore();
    };
    if (headerOn(pageIndex))
        drawBand(*FPage.Header, 0);
    double bodyBottom = PageHeight();
    if (footerOn(pageIndex)) {
        bodyBottom -= FPage.Footer->Height;
        drawBand(*FPage.Footer, bodyBottom);
    }
    // A band taller than the body is cut at the footer.
    const double bodyTop = BodyTop(pageIndex);
    painter.save();
    // The clip covers only the body copies, and restore lifts it again; header and footer are
    // drawn before it is set.
    painter.setClipRect(QRectF(0, bodyTop, PageWidth(), bodyBottom - bodyTop));
    for (const auto& object : FPages[static_cast<std::size_t>(pageIndex)])
        object->draw(painter, tokens);
    painter.restore();
}

bool TReportEngine::WritePdf(QIODevice& device, const QString& title, const QString& creator) const
{
    QPdfWriter writer(&device);
    // At 96 dpi one painter unit equals one report pixel, so bounds are used without scaling.
    writer.setResolution(96);
    writer.setTitle(title);
    writer.setCreator(creator);
    const QPageSize size = FPage.PaperSize == 9
                               ? QPageSize(QPageSize::A4)
                               : QPageSize(QSizeF(FPage.PaperWidthMm, FPage.PaperHeightMm), QPageSize::Millimeter);
    // Set before the painter begins so that it applies to the first page. The margins put the
    // painter's origin at the corner of the printable area, where report coordinates start.
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait,
                                     QMarginsF(FPage.LeftMm, FPage.TopMm, FPage.RightMm, FPage.BottomMm),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < PageCount(); ++i) {
        // Beginning the painter already opens the first page, so a new one is requested from the
        // second on.
        if (i > 0 && !writer.newPage())
            return false;
        paintPage(painter, i);
    }
    return painter.end();
}

} // namespace quv
