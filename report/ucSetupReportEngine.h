#pragma once
// The report engine of the setup report: memos, pictures and bands placed on A4 pages in report
// pixels (96 per inch), built in two passes. The layout pass places copies of the bands at the
// current position page by page; the paint pass draws every page with its header and footer and
// fills in the page number and page count, which are known only then.
//
// A band is reused for many rows: ShowBand copies the band's visible objects as they are at that
// moment, so each page keeps what was prepared when the band was shown.

#include "report/ucSetupReportModel.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QIODevice;
class QPainter;

namespace quv {

struct TReportFont {
    QStringList families{QStringLiteral("Arial")};
    double size = 9;  // points
    bool bold = false;
    QColor color{Qt::black};

    QFont toQFont() const;
};

// Measures text as the memos draw it. The engine's own measurer lays text out on a 96-dpi image;
// tests put fixed metrics in its place.
class TTextMeasure {
public:
    virtual ~TTextMeasure() = default;
    // Height of the text broken into lines of the width (words first, then anywhere).
    virtual int wrappedHeight(const QString& text, int width, const TReportFont& font) const = 0;
    // Width of the text on one line.
    virtual double textWidth(const QString& text, const TReportFont& font) const = 0;
    // Height of one line of the font.
    virtual int lineHeight(const TReportFont& font) const = 0;
};

class TQtTextMeasure : public TTextMeasure {
public:
    int wrappedHeight(const QString& text, int width, const TReportFont& font) const override;
    double textWidth(const QString& text, const TReportFont& font) const override;
    int lineHeight(const TReportFont& font) const override;
};

// The page number and count a memo with expressions may show.
struct TPageTokens {
    int page = 1;
    int total = 1;
};

class TReportObject {
public:
    virtual ~TReportObject() = default;
    virtual std::unique_ptr<TReportObject> clone() const = 0;
    virtual void draw(QPainter& painter, const TPageTokens& tokens) const = 0;

    QString Name;
    QRectF Bounds;  // left, top, width, height in report pixels; top relative to the band
    bool Visible = true;
};

enum class TFrameSides { None, All, Bottom };
enum class TVerticalAlign { Top, Center };

class TReportMemo : public TReportObject {
public:
    std::unique_ptr<TReportObject> clone() const override { return std::make_unique<TReportMemo>(*this); }
    void draw(QPainter& painter, const TPageTokens& tokens) const override;
    // The text as drawn: only a memo with expressions fills in "[Page#]" and "[TotalPages#]"
    // (and reads "[[" "]]" as brackets); any other text is literal.
    QString shownText(const TPageTokens& tokens) const;

    QString Text;
    bool Expressions = false;
    TReportFont Font;
    QColor Fill;  // invalid: transparent
    TFrameSides Frame = TFrameSides::None;
    QColor FrameColor{Qt::black};
    double GapX = 2;
    double GapY = 1;
    TSetupReportTextAlign HAlign{};
    TVerticalAlign VAlign = TVerticalAlign::Top;
    bool WordWrap = true;
};

class TReportPicture : public TReportObject {
public:
    std::unique_ptr<TReportObject> clone() const override { return std::make_unique<TReportPicture>(*this); }
    // White fill, the SVG centred in the box with its aspect ratio kept.
    void draw(QPainter& painter, const TPageTokens& tokens) const override;

    QByteArray Svg;
};

class TReportBand {
public:
    explicit TReportBand(const QString& AName, double AHeight = 0) : Name(AName), Height(AHeight) {}

    TReportMemo& addMemo(const QString& name);
    TReportPicture& addPicture(const QString& name);
    TReportObject* find(const QString& name) const;
    const std::vector<std::unique_ptr<TReportObject>>& Objects() const { return FObjects; }

    QString Name;
    double Height = 0;
    bool PrintOnFirstPage = true;

private:
    template <class T>
    T& addObject(const QString& name);

    std::vector<std::unique_ptr<TReportObject>> FObjects;
};

// The page a template describes: paper, margins, header and footer; the renderers add their
// bands to it.
class TReportPage {
public:
    double PaperWidthMm = 210;
    double PaperHeightMm = 297;
    int PaperSize = 9;  // A4
    double LeftMm = 12, TopMm = 12, RightMm = 12, BottomMm = 12;
    std::unique_ptr<TReportBand> Header;
    std::unique_ptr<TReportBand> Footer;

    TReportBand& addBand(const QString& name, double height);
    // Printable size in report pixels, rounded (1 mm = 3.78 px).
    int widthPx() const;
    int heightPx() const;
    // A memo of that name in the header or footer, or null.
    TReportObject* findObject(const QString& name) const;

private:
    std::vector<std::unique_ptr<TReportBand>> FBands;
};

class TReportEngine {
public:
    explicit TReportEngine(const TReportPage& page);

    double CurY = 0;
    int PageHeight() const { return FPage.heightPx(); }
    int PageWidth() const { return FPage.widthPx(); }
    // Room left on the current page above the footer.
    double FreeSpace() const;
    void NewPage();
    // Places a copy of the band's visible objects at CurY and moves below it. A band that does
    // not fit starts one new page; on an empty page it is placed anyway (and clipped).
    void ShowBand(const TReportBand& band);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // Top of the body on a page (below the header when the header prints there).
    double BodyTop(int pageIndex) const;
    const std::vector<std::unique_ptr<TReportObject>>& PageObjects(int pageIndex) const
    {
        return FPages[static_cast<std::size_t>(pageIndex)];
    }

    // Draws every page through the writer: false when the painter could not begin or end.
    bool WritePdf(QIODevice& device, const QString& title, const QString& creator) const;

private:
    void paintPage(QPainter& painter, int pageIndex) const;
    bool headerOn(int pageIndex) const;
    bool footerOn(int pageIndex) const;

    const TReportPage& FPage;
    std::vector<std::vector<std::unique_ptr<TReportObject>>> FPages;
};

} // namespace quv
