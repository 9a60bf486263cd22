/*
 * Reads report templates from JSON into a page and writes the built-in default as such a file.
 * Loading runs from LoadTemplateFile through ParseTemplate and readPage to readBand and readMemo;
 * absent or mistyped values fall back to defaults and measures are clamped, while problems with
 * the document as a whole raise ESetupReport. Writing goes the other way, from the positional
 * MemoDefault rows through memoJson and bandJson. Both halves spell the JSON keys out separately,
 * so a renamed key has to change in both.
 */
#include "report/ucSetupReportTemplate.h"

#include "report/ucSetupReportError.h"
#include "report/ucSetupReportTheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>

namespace quv {

namespace {

// 1048576 bytes; a file of exactly this size is still accepted.
constexpr qint64 kMaxTemplateBytes = 1 << 20;
// Upper limit that px() puts on band heights, memo bounds and gaps.
constexpr double kMaxPx = 10000;
// The memos the renderer looks up by name; another kind of object may not take these names.
const QStringList kNamedMemos{QStringLiteral("HeaderBgMemo"),   QStringLiteral("HeaderTitleMemo"),
                              QStringLiteral("HeaderMetaMemo"), QStringLiteral("HeaderRuleMemo"),
                              QStringLiteral("FooterRuleMemo"), QStringLiteral("FooterStateMemo"),
                              QStringLiteral("FooterPageMemo")};

QString fileOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// --- writing --------------------------------------------------------------------------------

struct MemoDefault {
    // DefaultTemplateJson fills these fields by position, so a field inserted or moved here shifts
    // the values in its rows.
    const char* name;
    double left, top, width, height;
    bool bold = false;
    // When false, no font object is written and readMemo falls back to Arial 9 in black.
    bool hasFont = true;
    const char* fill = nullptr;
    const char* text = "";
    bool expressions = false;
    const char* hAlign = "left";
};

QJsonObject memoJson(const MemoDefault& m)
{
    QJsonObject o{{"type", "memo"},          {"name", m.name},         {"left", m.left},
                  {"top", m.top},            {"width", m.width},       {"height", m.height},
                  {"text", m.text},          {"expressions", m.expressions},
                  {"hAlign", m.hAlign},      {"gapX", 2},              {"gapY", 1},
                  {"wordWrap", true},        {"frame", QJsonObject{{"sides", "none"}, {"color", "#000000"}}}};
    // A null fill survives the round trip: colorOf sees a value that is not a string and returns
    // its fallback, which for a fill is the invalid colour.
    o["fill"] = m.fill ? QJsonValue(QString::fromLatin1(m.fill)) : QJsonValue(QJsonValue::Null);
    if (m.hasFont)
        o["font"] = QJsonObject{{"family", "Arial"}, {"size", 9}, {"bold", m.bold},
                                {"color", theme::grey.name()}};
    return o;
}

QJsonObject bandJson(double height, bool onFirstPage, std::initializer_list<MemoDefault> memos)
{
    QJsonArray objects;
    for (const MemoDefault& m : memos)
        objects.append(memoJson(m));
    return {{"height", height}, {"printOnFirstPage", onFirstPage}, {"objects", objects}};
}

// --- reading --------------------------------------------------------------------------------

double px(const QJsonObject& o, const char* key, double fallback = 0)
{
    // The fallback replaces a missing or non-numeric value before the clamp, so -5 becomes 0 and
    // 20000 becomes 10000.
    return std::clamp(o.value(QLatin1String(key)).toDouble(fallback), 0.0, kMaxPx);
}

QColor colorOf(const QJsonValue& v, const QColor& fallback)
{
    if (!v.isString())
        return fallback;
    // A string that QColor cannot parse gives the fallback too, so a mistyped colour does not stop
    // the report.
    const QColor c(v.toString());
    return c.isValid() ? c : fallback;
}

TSetupReportTextAlign alignOf(const QString& name)
{
    // The match is case-sensitive, and anything unknown or absent means left: "Right" aligns left.
    if (name == QLatin1String("center"))
        return srtaCenter;
    return name == QLatin1String("right") ? srtaRight : srtaLeft;
}

void readMemo(const QJsonObject& o, TReportMemo& m)
{
    m.Text = o.value("text").toString();
    m.Expressions = o.value("expressions").toBool(false);
    const QJsonObject font = o.value("font").toObject();
    m.Font.families = {font.value("family").toString(QStringLiteral("Arial"))};
    // A missing size gives 9, while a written 0 is raised to 1.
    m.Font.size = std::clamp(font.value("size").toDouble(9), 1.0, 200.0);
    m.Font.bold = font.value("bold").toBool(false);
    m.Font.color = colorOf(font.value("color"), Qt::black);
    m.Fill = colorOf(o.value("fill"), QColor());
    const QJsonObject frame = o.value("frame").toObject();
    const QString sides = frame.value("sides").toString();
    // Unknown or missing sides mean no frame.
    m.Frame = sides == QLatin1String("all")      ? TFrameSides::All
              : sides == QLatin1String("bottom") ? TFrameSides::Bottom
                                                 : TFrameSides::None;
    m.FrameColor = colorOf(frame.value("color"), Qt::black);
    m.HAlign = alignOf(o.value("hAlign").toString());
    m.GapX = px(o, "gapX", 2);
    m.GapY = px(o, "gapY", 1);
    m.WordWrap = o.value("wordWrap").toBool(true);
}

std::unique_ptr<TReportBand> readBand(const QJsonValue& value, const QString& name, const QString& file)
{
    // A missing or null band stays a null pointer, which ParseTemplate counts as height 0.
    if (!value.isObject())
        return nullptr;
    const QJsonObject o = value.toObject();
    auto band = std::make_unique<TReportBand>(name, px(o, "height"));
    band->PrintOnFirstPage = o.value("printOnFirstPage").toBool(true);
    for (const QJsonValue& item : o.value("objects").toArray()) {
        const QJsonObject object = item.toObject();
        const QString objectName = object.value("name").toString();
        const bool memo = object.value("type").toString() == QLatin1String("memo");
        // This check comes before other kinds are skipped, since skipping would silently drop an
        // object the renderer looks up by name. Case is ignored, so a picture called
        // "headertitlememo" is refused as well.
        if (!memo && kNamedMemos.contains(objectName, Qt::CaseInsensitive))
            throw ESetupReport(QStringLiteral("Setup report template \"%1\": the object \"%2\" is not a memo.")
                                   .arg(file, objectName));
        if (!memo)
            continue; // other kinds are not drawn in the header and footer
        TReportMemo& m = band->addMemo(objectName);
        m.Bounds = QRectF(px(object, "left"), px(object, "top"), px(object, "width"), px(object, "height"));
        readMemo(object, m);
    }
    return band;
}

void readPage(const QJsonObject& o, TReportPage& page, const QString& file)
{
    page.PaperSize = o.value("paperSize").toInt(9);
    // The paper size is clamped before the margins because their limits derive from it. Each
    // margin gets at most a third, so at least a third of the paper remains: 210 mm wide allows 70
    // mm per side and leaves 70 mm.
    page.PaperWidthMm = std::clamp(o.value("widthMm").toDouble(210), 50.0, 2000.0);
    page.PaperHeightMm = std::clamp(o.value("heightMm").toDouble(297), 50.0, 2000.0);
    const QJsonObject margins = o.value("margins").toObject();
    page.LeftMm = std::clamp(margins.value("left").toDouble(12), 0.0, page.PaperWidthMm / 3);
    page.RightMm = std::clamp(margins.value("right").toDouble(12), 0.0, page.PaperWidthMm / 3);
    page.TopMm = std::clamp(margins.value("top").toDouble(12), 0.0, page.PaperHeightMm / 3);
    page.BottomMm = std::clamp(margins.value("bottom").toDouble(12), 0.0, page.PaperHeightMm / 3);
    page.Header = readBand(o.value("pageHeader"), QStringLiteral("PageHeader"), file);
    page.Footer = readBand(o.value("pageFooter"), QStringLiteral("PageFooter"), file);
}

} // namespace

QJsonObject DefaultTemplateJson()
{
    const char* grey = "#727272";
    // The default header is left off the first page; the default footer is printed there too.
    const QJsonObject header = bandJson(36, false,
                                        {{"HeaderBgMemo", 0, 0, 720, 36, false, false, "#ffffff"},
                                         {"HeaderTitleMemo", 20, 6, 340, 14, true},
                                         {"HeaderMetaMemo", 20, 6, 164, 14},
                                         {"HeaderRuleMemo", 20, 30, 500, 1, false, false, grey}});
    const QJsonObject footer =
        bandJson(26, true,
                 {{"FooterRuleMemo", 20, 0, 640, 1, false, false, grey},
                  {"FooterStateMemo", 20, 5, 420, 16},
                  {"FooterPageMemo", 540, 5, 120, 16, false, true, nullptr, "[Page#] / [TotalPages#]", true, "right"}});
    const QJsonObject page{{"type", "report"},
                           {"paperSize", 9},
                           {"widthMm", 210},
                           {"heightMm", 297},
                           {"margins", QJsonObject{{"left", 12}, {"top", 12}, {"right", 12}, {"bottom", 12}}},
                           {"pageHeader", header},
                           {"pageFooter", footer}};
    // The "data" page comes first in the array; ParseTemplate passes over it by its type and takes
    // the report page after it.
    return {{"format", "quv-report-template"},
            {"version", 1},
            {"reportName", "QUV Setup Report"},
            {"twoPass", true},
            {"pages", QJsonArray{QJsonObject{{"type", "data"}}, page}}};
}

void WriteDefaultTemplate(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing template as it was.
    QSaveFile file(path);
    const QByteArray bytes = QJsonDocument(DefaultTemplateJson()).toJson(QJsonDocument::Indented);
    // The order matters: the folder must exist before the file is opened, and commit runs only
    // after every byte was accepted. The first step that fails skips the rest and raises the
    // error.
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit())
        throw ESetupReport(QStringLiteral("The setup report template \"%1\" cannot be written.").arg(path));
}

std::unique_ptr<TReportPage> ParseTemplate(const QByteArray& json, const QString& fileName)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Catches both malformed JSON and valid JSON of another shape. For "[1]" the parser reports no
    // error, so the message says "not an object" instead.
    if (!doc.isObject())
        throw ESetupReport(QStringLiteral("Setup report template \"%1\" cannot be read: %2.")
                               .arg(fileName, error.error == QJsonParseError::NoError ? QStringLiteral("not an object")
                                                                                      : error.errorString()));
    // The first page of type "report" wins and later ones are not looked at. A missing or empty
    // "pages" array skips the loop and ends in the error below.
    for (const QJsonValue& value : doc.object().value("pages").toArray()) {
        const QJsonObject o = value.toObject();
        if (o.value("type").toString() != QLatin1String("report"))
            continue;
        auto page = std::make_unique<TReportPage>();
        readPage(o, *page, fileName);
        const double chrome = (page->Header ? page->Header->Height : 0) + (page->Footer ? page->Footer->Height : 0);
        // Equality is refused too, as it would leave a body of zero height. The default bands take
        // 36 + 26 = 62.
        if (chrome >= page->heightPx())
            throw ESetupReport(
                QStringLiteral("Setup report template \"%1\" leaves no room for the report body.").arg(fileName));
        return page;
    }
    throw ESetupReport(QStringLiteral("Setup report template \"%1\" does not contain a report page.").arg(fileName));
}

std::unique_ptr<TReportPage> LoadTemplateFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ESetupReport(QStringLiteral("Setup report template \"%1\" cannot be read: %2.")
                               .arg(path, file.errorString()));
    // Asking for one byte above the limit shows that a file is too large without loading all of
    // it.
    const QByteArray bytes = file.read(kMaxTemplateBytes + 1);
    if (bytes.size() > kMaxTemplateBytes)
        throw ESetupReport(QStringLiteral("Setup report template \"%1\" cannot be read: file too large.").arg(path));
    // Errors from parsing carry only the file name, while those raised above show the whole path.
    return ParseTemplate(bytes, fileOf(path));
}

} // namespace quv
