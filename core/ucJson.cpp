/*
 * Turns values into JSON text and JSON values back into typed ones, in forms that survive the
 * round trip. The writer and reader templates of the header call these functions for their
 * members, so both directions must agree on the quoted spellings of NaN and the infinities. When a
 * single is read, the NaN form with bits is tried first, then the number or the plain non-finite
 * texts through JsonDouble. A value that does not fit comes back empty, and the reader turns that
 * into an exception naming the member.
 */
#include "core/ucJson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <bit>
#include <charconv>
#include <cmath>

namespace quv {

namespace {

const QString kNaN = QStringLiteral("NaN");
const QString kInf = QStringLiteral("Infinity");
const QString kNegInf = QStringLiteral("-Infinity");

template <class F>
QString shortestText(F value)
{
    if (std::isnan(value))
        return JsonQuote(kNaN);
    if (std::isinf(value))
        return JsonQuote(value > 0 ? kInf : kNegInf);
    // The shortest form of a double needs at most 24 characters, so to_chars cannot run out of
    // room and its error code is not looked at.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, static_cast<qsizetype>(result.ptr - buf));
}

// The non-finite values as the writer spells them.
std::optional<double> nonFinite(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString s = value.toString();
    if (s == kNaN)
        return std::numeric_limits<double>::quiet_NaN();
    if (s == kInf)
        return std::numeric_limits<double>::infinity();
    if (s == kNegInf)
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// A NaN other than the plain quiet one (erased memory reads as FF FF FF FF) keeps its bits in
// the text, so that a stored file gives the logger back what it held.
constexpr std::uint32_t kQuietNaNBits = 0x7FC00000;
const QString kNaNBitsPrefix = QStringLiteral("NaN(0x");

std::optional<float> nanWithBits(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    const QString s = value.toString();
    // The exact length, 6 characters of prefix, 8 digits and the bracket, makes the fixed mid()
    // below cover all the digits.
    if (!s.startsWith(kNaNBitsPrefix) || !s.endsWith(QLatin1Char(')')) || s.size() != kNaNBitsPrefix.size() + 9)
        return std::nullopt;
    bool ok = false;
    const std::uint32_t bits = s.mid(kNaNBitsPrefix.size(), 8).toUInt(&ok, 16);
    // Bits that are no NaN are refused, so NaN(0x3F800000), which would be 1.0, gives nothing.
    const auto f = std::bit_cast<float>(bits);
    if (!ok || !std::isnan(f))
        return std::nullopt;
    return f;
}

} // namespace

QString JsonQuote(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate without its partner has no UTF-8 form: escaped, it reads back unchanged.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            // Steps over the low half as well; otherwise the next round would take it for a lone
            // surrogate and escape it.
            out += text[++i];
            continue;
        }
        if (c.isSurrogate()) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            continue;
        }
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString JsonSingleText(float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // toUpper applies to the digits and bracket alone, so the prefix keeps the lower-case x that
    // nanWithBits compares with. All bits set gives NaN(0xFFFFFFFF).
    if (std::isnan(value) && bits != kQuietNaNBits)
        return JsonQuote(kNaNBitsPrefix + QStringLiteral("%1)").arg(bits, 8, 16, QLatin1Char('0')).toUpper());
    return shortestText(value);
}

QString JsonDoubleText(double value)
{
    return shortestText(value);
}

QString JsonStringArray(const QStringList& items)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += JsonQuote(items[i]);
    }
    out += QLatin1Char(']');
    return out;
}

QJsonObject ParseJsonObjectText(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw EQuv(tecJSON_INVALID, QStringLiteral("Item text is no valid JSON: %1 at offset %2")
                                        .arg(error.errorString())
                                        .arg(error.offset));
    // An array at the top parses without error and is refused here.
    if (!doc.isObject())
        throw EQuv(tecJSON_INVALID, QStringLiteral("Item text is no JSON object"));
    return doc.object();
}

std::optional<QJsonArray> ParseJsonArrayText(const QString& text)
{
    // Kept in a variable because the text may be parsed a second time, wrapped in brackets.
    const QByteArray utf8 = text.toUtf8();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError) {
        if (!doc.isArray())
            throw EQuv(tecJSON_INVALID, QStringLiteral("List text is no JSON array"));
        return doc.array();
    }
    // The document reader takes only objects and arrays at the top; a lone value is still JSON.
    QJsonParseError wrappedError{};
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + utf8 + ']', &wrappedError);
    // One element means a lone value: 5 becomes [5] and raises. An empty text becomes [] and 1,2
    // becomes [1,2]; neither has size 1, so both count as no JSON and give nothing.
    if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1)
        throw EQuv(tecJSON_INVALID, QStringLiteral("List text is no JSON array"));
    return std::nullopt;
}

std::optional<std::int64_t> JsonInteger(const QJsonValue& value, std::int64_t min, std::int64_t max)
{
    if (!value.isDouble())
        return std::nullopt;
    // The double serves for the finite, whole and 64-bit tests, which must come before the cast to
    // qint64, as that is undefined out of range. 2.5 fails because trunc gives 2.
    const double d = value.toDouble();
    // 2^63 itself is one past the largest 64-bit integer: the bound is exclusive.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -0x1p63 || d >= 0x1p63)
        return std::nullopt;
    // Whole numbers are kept exactly by the document where they fit 64 bits.
    const qint64 n = value.toInteger(static_cast<qint64>(d));
    // The caller's range is tested on the integer, not on the double: 256 with a maximum of 255
    // gives nothing.
    if (n < min || n > max)
        return std::nullopt;
    return n;
}

std::optional<double> JsonDouble(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    return nonFinite(value);
}

std::optional<float> JsonSingle(const QJsonValue& value)
{
    if (const std::optional<float> nan = nanWithBits(value))
        return nan;
    const std::optional<double> d = JsonDouble(value);
    if (!d)
        return std::nullopt;
    // The largest single is 2^128 - 2^104, with a step of 2^104, so the limit is 2^128 - 2^103.
    // Exactly there the tie would round to 2^128, which is infinity; that is why the test below
    // uses >=.
    constexpr double floatMax = std::numeric_limits<float>::max();
    // Up to half a step above the largest single still rounds to it; beyond that it does not fit.
    constexpr double roundsToMax = floatMax + 0x1p103;
    if (std::isfinite(*d) && std::fabs(*d) >= roundsToMax)
        return std::nullopt;
    // Needed for the writer's own text: the largest single is written as 3.4028235e+38, which read
    // as a double lies slightly above it. Clamping brings it back with its sign.
    if (std::isfinite(*d) && std::fabs(*d) > floatMax)
        return static_cast<float>(std::copysign(floatMax, *d));
    // Infinities and the plain NaN skip both range tests and convert as they are.
    return static_cast<float>(*d);
}

void TJsonObjectWriter::append(const char* name, const QString& valueText)
{
    // Each member adds at least a name and a colon, so empty text means this is the first one and
    // needs no comma. valueText goes in unescaped and must already be valid JSON.
    if (!FMembers.isEmpty())
        FMembers += QLatin1Char(',');
    FMembers += JsonQuote(QLatin1String(name));
    FMembers += QLatin1Char(':');
    FMembers += valueText;
}

// FPath ends in a dot for a nested reader, so member b inside a is reported as a.b. It must not
// return: the reader uses the empty optional's value right after the call.
void TJsonObjectReader::fail(const char* name, const char* expected) const
{
    throw EQuv(tecJSON_INVALID, QStringLiteral("JSON member \"%1%2\": %3 expected")
                                    .arg(FPath, QLatin1String(name), QLatin1String(expected)));
}

} // namespace quv
