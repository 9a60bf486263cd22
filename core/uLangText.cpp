/*
 * Loads the compiled-in language table once, resolves it to one language and answers text lookups
 * from the result; it also builds the format settings. The first use of table() parses the JSON
 * into dense rows with a small index by text number. SetLanguage then copies one column of all
 * rows into currentTexts, which has the same row order, so LoadLangText finds a text by the row's
 * index. It finishes with the format settings, which are taken from the registry configuration and
 * the locale, so that configuration has to be read before.
 */
#include "core/uLangText.h"

#include "core/ucQuvReg.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>
#include <array>
#include <vector>

namespace quv {

namespace {

// Text numbers are 16-bit; the table is as long as its highest row needs.
constexpr int MaxTableSize = 65536;
const char* const TablePath = ":/langtext.json";

using RowTexts = std::array<QString, LanguageCount>;

// Number 110 with the English text "off","2000/84/EG" gives "110","110", so a choice list filled
// from it still has two entries. A plain text gives just 110.
QString developmentText(int number, const QString& english)
{
    const QString digits = QString::number(number);
    if (!english.startsWith(QLatin1Char('"')))
        return digits;
    // An item list keeps its item count: the quoted number once per item.
    const int items = static_cast<int>(LangTextItems(english).size());
    QStringList quoted;
    for (int i = 0; i < items; ++i)
        quoted << QLatin1Char('"') + digits + QLatin1Char('"');
    return quoted.join(QLatin1Char(','));
}

// The rows, and where each text number's row is. Numbers reach past 60,000 while only a few
// hundred have a row: the rows are kept dense and only the small index spans every number.
struct Table {
    std::vector<RowTexts> rows;
    std::vector<std::uint16_t> slotOf; // by text number: 0 for no row, else 1 + the row's index

    // The row's index, or -1 for a number without a row.
    int rowOf(std::uint16_t number) const { return number < slotOf.size() ? slotOf[number] - 1 : -1; }
    // Null for a number without a row. The pointer goes into rows, so it would not outlive a
    // change of that vector.
    const RowTexts* find(std::uint16_t number) const
    {
        const int row = rowOf(number);
        return row < 0 ? nullptr : &rows[static_cast<std::size_t>(row)];
    }
};

Table loadTable()
{
    Table table;
    QFile file(QString::fromLatin1(TablePath));
    // An empty table is a working state: currentTexts then stays empty too, and every lookup gives
    // its base text.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("language table %s is missing; base texts stay", TablePath);
        return table;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isArray()) {
        qWarning("language table is damaged: %s", qPrintable(error.errorString()));
        return table;
    }
    const QJsonArray array = doc.array();
    table.rows.reserve(static_cast<std::size_t>(array.size()));
    for (const QJsonValue& value : array) {
        const QJsonObject row = value.toObject();
        const int number = row.value(QLatin1String("n")).toInt(-1);
        // A missing or non-numeric n reads as -1 and is dropped here. Number 0 is refused because
        // it stands for a resource without a row.
        if (number < 1 || number >= MaxTableSize)
            continue;
        const QString en = row.value(QLatin1String("en")).toString();
        const QString de = row.value(QLatin1String("de")).toString();
        // The order of the three texts is that of TLanguage. A row without a German text shows the
        // English one.
        RowTexts texts{en, de.isEmpty() ? en : de, developmentText(number, en)};
        const auto at = static_cast<std::size_t>(number);
        if (at >= table.slotOf.size())
            table.slotOf.resize(at + 1, 0);
        if (table.slotOf[at] != 0) { // a number given twice: the later row holds
            table.rows[table.slotOf[at] - 1u] = std::move(texts);
            continue;
        }
        table.rows.push_back(std::move(texts));
        // The size after push_back is the row's index plus 1: the first row stores 1. At most
        // 65535 numbers pass the check above, so the value fits 16 bits.
        table.slotOf[at] = static_cast<std::uint16_t>(table.rows.size());
    }
    return table;
}

// Parsed once; read-only afterwards.
const Table& table()
{
    static const Table rows = loadTable();
    return rows;
}

// The texts of the applied language, by row of the table; empty until SetLanguage.
std::vector<QString> currentTexts;
int currentLanguage = langEnglish;
TFormatSettings formatSettings;

struct DatePattern {
    const char* pattern;
    char separator;
};
constexpr std::array<DatePattern, 6> DatePatterns = {{
    {"yyyy-MM-dd", '-'},
    {"dd/MM/yyyy", '/'},
    {"MM/dd/yyyy", '/'},
    {"dd.MM.yyyy", '.'},
    {"dd-MMM-yyyy", '-'},
    {"yyyy-MMM-dd", '-'},
}};

} // namespace

QString LoadLangText(const TLangRes& res)
{
    if (currentTexts.empty())
        return QString::fromUtf8(res.base);
    const int row = table().rowOf(res.number);
    return row < 0 ? QString::fromUtf8(res.base) : currentTexts[static_cast<std::size_t>(row)];
}

QString FillPlaceholders(const QString& text, std::initializer_list<QString> args)
{
    QString out;
    out.reserve(text.size());
    auto next = args.begin();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool placeholder = text[i] == QLatin1Char('%') && i + 1 < text.size()
                              && (text[i + 1] == QLatin1Char('s') || text[i + 1] == QLatin1Char('d'));
        // A percent sign at the end of the text, or before another letter or digit, is copied as
        // it is.
        if (placeholder && next != args.end()) {
            // Inserted arguments are not scanned again, so a file name that contains %s stays
            // whole. Once the arguments run out, further placeholders remain visible.
            out += *next++;
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

QString LoadLangTextIn(const TLangRes& res, int language)
{
    const RowTexts* row = table().find(res.number);
    if (!row)
        return QString::fromUtf8(res.base);
    return (*row)[static_cast<std::size_t>(ClampLanguage(language))];
}

QStringList LangTextItems(const QString& commaText)
{
    QStringList items;
    int i = 0;
    const int n = static_cast<int>(commaText.size());
    while (i < n) {
        while (i < n && commaText.at(i).isSpace())
            ++i;
        QString item;
        if (i < n && commaText.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (commaText.at(i) == QLatin1Char('"')) {
                    // A doubled quote inside a quoted item stands for one quote character.
                    if (i + 1 < n && commaText.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += commaText.at(i++);
            }
            // Whatever follows the closing quote up to the comma is dropped.
            while (i < n && commaText.at(i) != QLatin1Char(','))
                ++i;
        } else {
            const int comma = commaText.indexOf(QLatin1Char(','), i);
            const int end = comma < 0 ? n : comma;
            item = commaText.mid(i, end - i).trimmed();
            i = end;
        }
        items << item;
        // A comma at the very end adds no empty item: a, gives one item, while a,,b gives three.
        if (i < n && commaText.at(i) == QLatin1Char(','))
            ++i;
        else
            break;
    }
    return items;
}

int ClampLanguage(int index)
{
    // A value out of range gives English, not the nearest bound: 7 becomes 0, not 2.
    return index >= 0 && index < LanguageCount ? index : langEnglish;
}

TLanguageInfo GetLanguageInfo(int index)
{
    switch (ClampLanguage(index)) {
    case langGerman: return {7, 1031, ltGerman, 2, QStringLiteral("de"), false};
    case langDevelopment: return {0, 1033, ltDevelopment, 1, QStringLiteral("en"), true};
    default: return {9, 1033, ltEnglish, 0, QStringLiteral("en"), false};
    }
}

QString GetInternetSuffix(int index)
{
    const QString suffix = GetLanguageInfo(index).InternetSuffix;
    return suffix.isEmpty() ? GetLanguageInfo(langEnglish).InternetSuffix : suffix;
}

int CurrentLanguage()
{
    return currentLanguage;
}

int SetLanguage(int index)
{
    const int language = ClampLanguage(index);
    // Filled aside and moved in when complete, so currentTexts never holds part of a language.
    std::vector<QString> texts;
    texts.reserve(table().rows.size());
    for (const RowTexts& row : table().rows)
        texts.push_back(row[static_cast<std::size_t>(language)]);
    currentTexts = std::move(texts);
    currentLanguage = language;
    ApplyFormatSettings();
    return language;
}

const TFormatSettings& FormatSettings()
{
    return formatSettings;
}

void ApplyFormatSettings()
{
    ApplyFormatSettings(RegistryConfig.iRegLocDate, RegistryConfig.iRegLocDecimalSeparator);
}

void ApplyFormatSettings(int locDate, int locDecimalSeparator)
{
    TFormatSettings fs;  // a fresh copy of the user's locale
    fs.Locale = QLocale();
    // Only the first character of the locale's separator is kept, and a comma stands in when it
    // has none.
    fs.ThousandSeparator = fs.Locale.groupSeparator().isEmpty()
        ? QLatin1Char(',') : fs.Locale.groupSeparator().at(0);
    // 0 and every value outside 1 to 5 give yyyy-MM-dd.
    const DatePattern& date = DatePatterns[locDate >= 1 && locDate <= 5 ? locDate : 0];
    fs.ShortDateFormat = QString::fromLatin1(date.pattern);
    fs.LongDateFormat = fs.ShortDateFormat;
    fs.DateSeparator = QLatin1Char(date.separator);
    fs.ShortTimeFormat = QStringLiteral("HH:mm");
    fs.LongTimeFormat = QStringLiteral("HH:mm:ss");
    fs.TimeSeparator = QLatin1Char(':');
    // Only the value 1 gives a comma.
    fs.DecimalSeparator = locDecimalSeparator == 1 ? QLatin1Char(',') : QLatin1Char('.');
    formatSettings = fs;
}

QString DateFormatPattern(int index)
{
    if (index < 0 || index >= static_cast<int>(DatePatterns.size()))
        return QString();
    return QString::fromLatin1(DatePatterns[static_cast<std::size_t>(index)].pattern);
}

} // namespace quv
