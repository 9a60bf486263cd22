/*
 * Keeps an INI file as a list of lines, each with its raw text and the section, key and value
 * parsed from it. Reads search the parsed fields, while text() and save() join the raw texts, so
 * comments, blank lines and unrecognised lines survive an edit in their places. setText must fill
 * the list before lookups find anything; load does so through it. Writes change or insert single
 * lines. Names are compared without regard to case, and the first match wins.
 */
#include "core/ucIniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>
#include <limits>

namespace quv {

namespace {

QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 maps each byte to a character, so this fallback cannot fail.
    return QString::fromLatin1(bytes);
}

// A value must stay on its line, or the rest of it would turn into lines of its own.
QString singleLine(QString value)
{
    // Pairs go first, so that CR LF becomes one blank and not two.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::Line IniFile::parseLine(const QString& raw)
{
    Line line;
    line.raw = raw;
    const QString trimmed = raw.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        line.isSection = true;
        // Without a closing bracket, the length -1 takes the rest of the line: "[Device" still
        // opens the section Device. Text after the bracket stays in raw alone.
        line.section = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return line;
    }
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // Lines without "=" or with nothing before it are kept but are not keys. The first "="
    // divides, so "a=b=c" is key "a" with value "b=c".
    if (eq <= 0)
        return line;
    line.isKey = true;
    line.key = trimmed.left(eq).trimmed();
    line.value = trimmed.mid(eq + 1).trimmed();
    return line;
}

bool IniFile::load(const QString& path, QString* error)
{
    // Cleared before the file is tried, so a failed load leaves an empty object, not the former
    // contents. A missing file counts as an empty one and succeeds.
    lines_.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    setText(decodeText(file.readAll()));
    return true;
}

void IniFile::setText(const QString& text)
{
    lines_.clear();
    // One break style serves the whole file: a single CR LF in the input makes text() end each
    // line with CR LF.
    newline_ = text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (body.isEmpty())
        return;
    // The final break ends the last line and does not start another. Left in, "a=1\n" would split
    // into "a=1" and an empty line, and the file would grow by one line with each load and save.
    if (body.endsWith(QLatin1Char('\n')))
        body.chop(1);
    const QStringList raws = body.split(QLatin1Char('\n'));
    lines_.reserve(raws.size());
    for (const QString& raw : raws)
        lines_.push_back(parseLine(raw));
}

qint64 IniFile::HeldBytes(QByteArrayView bytes)
{
    // A QString's header and allocation, for each of the line's texts.
    constexpr qint64 kTextOverhead = 4 * 32;
    // Estimates the memory the parsed text takes without parsing it. "a=1\nb=2" counts as 2 lines
    // and 7 bytes: 2 * (sizeof(Line) + 128) + 56.
    const qint64 lines = bytes.count('\n') + 1;
    return lines * (static_cast<qint64>(sizeof(Line)) + kTextOverhead) + 8 * bytes.size();
}

QString IniFile::text() const
{
    QString out;
    for (const Line& line : lines_) {
        // A line whose parsed fields change without its raw text would lose that change here, so
        // writeString builds both together.
        out += line.raw;
        out += newline_;
    }
    return out;
}

bool IniFile::save(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = text().toUtf8();
    // The target is replaced only by commit(), so a failed or short write leaves an earlier file
    // as it was.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

int IniFile::findSection(const QString& section) const
{
    // If a section name occurs twice, keys under the second heading are not found.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].isSection && sameName(lines_[i].section, section.trimmed()))
            return static_cast<int>(i);
    return -1;
}

// Gives the insertion point for a new key: right after the section's last key, or after its
// heading if it has none. Blank lines and comments before the next heading thus stay below the new
// key. With the heading at 4, keys at 5 and 6, and a blank at 7, the result is 7.
int IniFile::endOfSection(int sectionLine) const
{
    int end = sectionLine + 1;
    for (int i = sectionLine + 1; i < static_cast<int>(lines_.size()); ++i) {
        if (lines_[i].isSection)
            break;
        if (lines_[i].isKey)
            end = i + 1;
    }
    return end;
}

int IniFile::findKey(int sectionLine, const QString& key) const
{
    for (int i = sectionLine + 1; i < static_cast<int>(lines_.size()); ++i) {
        if (lines_[i].isSection)
            break;
        if (lines_[i].isKey && sameName(lines_[i].key, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const int k = findKey(s, key);
    if (k < 0)
        return std::nullopt;
    return lines_[k].value;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    return value(section, key).value_or(fallback);
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const
{
    const auto text = value(section, key);
    if (!text)
        return fallback;
    bool ok = false;
    // Parsed as 64 bits and then range-checked, so "3000000000" gives the fallback instead of a
    // wrapped number. So does text with a tail, such as "12abc".
    const qlonglong n = text->toLongLong(&ok, 10);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(n);
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    // Any number but 0 is true; words such as "true" are no integers and give the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString& section, const QString& key, double fallback) const
{
    const auto text = value(section, key);
    if (!text)
        return fallback;
    QString normal = *text;
    // A decimal comma is accepted: "2,5" reads as 2.5. With a thousands separator, "1,234.5"
    // becomes "1.234.5", which fails and gives the fallback.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = normal.toDouble(&ok);
    return ok ? d : fallback;
}

// Replaces the line of an existing key, adds the key to an existing section, or appends a new
// section with the key at the end of the file.
void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const QString flat = singleLine(value);
    Line keyLine = parseLine(key.trimmed() + QLatin1Char('=') + flat);
    keyLine.value = flat.trimmed();

    int s = findSection(section);
    if (s < 0) {
        lines_.push_back(parseLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']')));
        lines_.push_back(keyLine);
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        // The key keeps the spelling it has in the file.
        Line replaced = parseLine(lines_[k].key + QLatin1Char('=') + flat);
        replaced.value = keyLine.value;
        // The whole line is rebuilt, so spacing around the parts is not kept: "  Rate = 5" becomes
        // "Rate=7".
        lines_[k] = replaced;
        return;
    }
    // Inserting shifts the lines behind it, so an index from findSection or findKey must not be
    // reused after a write.
    lines_.insert(lines_.begin() + endOfSection(s), keyLine);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    // 17 significant digits are enough for any double to read back to the same value.
    writeString(section, key, QString::number(value, 'g', 17));
}

} // namespace quv
