#pragma once
// JSON text of the device-model items.
//
// The writer keeps the members in the order they are added (QJsonObject would sort them), writes
// singles and doubles in their shortest form that reads back to the same value, and writes the
// values JSON has no number for as the texts "NaN", "Infinity" and "-Infinity".
//
// The reader goes over the same members as the writer. A member that is missing leaves its field
// as it is; a member whose value does not fit its field raises EQuv(tecJSON_INVALID). A reader
// made with apply = false only checks, so an item can be checked whole before any field changes.

#include "core/ubExceptions.h"
#include "core/utQuvSet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>

namespace quv {

// A JSON string literal of the text, with quotes.
QString JsonQuote(const QString& text);
// Shortest round-trip forms; "NaN", "Infinity", "-Infinity" (quoted) for the others.
QString JsonSingleText(float value);
QString JsonDoubleText(double value);
// A JSON array whose elements are the given texts as JSON strings.
QString JsonStringArray(const QStringList& items);

// The object of an item text; raises EQuv(tecJSON_INVALID) when the text is no JSON object.
QJsonObject ParseJsonObjectText(const QString& text);
// The array of a list text. Empty when the text is not JSON at all; raises EQuv(tecJSON_INVALID)
// when it is JSON but not an array.
std::optional<QJsonArray> ParseJsonArrayText(const QString& text);

// Conversions of a member's value; empty when the value does not fit.
std::optional<std::int64_t> JsonInteger(const QJsonValue& value, std::int64_t min, std::int64_t max);
std::optional<float> JsonSingle(const QJsonValue& value);
std::optional<double> JsonDouble(const QJsonValue& value);

class TJsonObjectWriter {
public:
    template <class V>
    void field(const char* name, const V& value)
    {
        if constexpr (std::is_same_v<V, bool>)
            append(name, value ? QStringLiteral("true") : QStringLiteral("false"));
        else if constexpr (IsQuvSet<V>::value)
            append(name, QString::number(value.bits()));
        else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>)
            append(name, QString::number(static_cast<qint64>(value)));
        else if constexpr (std::is_integral_v<V>)
            append(name, QString::number(static_cast<quint64>(value)));
        else if constexpr (std::is_same_v<V, float>)
            append(name, JsonSingleText(value));
        else if constexpr (std::is_same_v<V, double>)
            append(name, JsonDoubleText(value));
        else if constexpr (std::is_same_v<V, QString>)
            append(name, JsonQuote(value));
        else
            static_assert(!sizeof(V), "no JSON form for this field type");
    }

    // A nested object: fill(writer) adds its members.
    template <class F>
    void object(const char* name, F&& fill)
    {
        TJsonObjectWriter sub;
        fill(sub);
        append(name, sub.text());
    }

    QString text() const { return QLatin1Char('{') + FMembers + QLatin1Char('}'); }

private:
    void append(const char* name, const QString& valueText);

    QString FMembers;
};

class TJsonObjectReader {
public:
    TJsonObjectReader(QJsonObject object, bool apply, QString path = {})
        : FObject(std::move(object)), FApply(apply), FPath(std::move(path))
    {
    }

    template <class V>
    void field(const char* name, V& target)
    {
        const QLatin1String key(name);
        if (!FObject.contains(key))
            return;
        const QJsonValue v = FObject.value(key);
        V value{};
        if constexpr (std::is_same_v<V, bool>) {
            if (!v.isBool())
                fail(name, "true or false");
            value = v.toBool();
        } else if constexpr (IsQuvSet<V>::value) {
            using Bits = typename V::BitsType;
            const auto n = JsonInteger(v, 0, std::numeric_limits<Bits>::max());
            if (!n)
                fail(name, "a set of bits");
            value = V::fromBits(static_cast<Bits>(*n));
        } else if constexpr (std::is_integral_v<V>) {
            const auto n = JsonInteger(v, std::numeric_limits<V>::min(), std::numeric_limits<V>::max());
            if (!n)
                fail(name, "a whole number in range");
            value = static_cast<V>(*n);
        } else if constexpr (std::is_same_v<V, float>) {
            const auto f = JsonSingle(v);
            if (!f)
                fail(name, "a single");
            value = *f;
        } else if constexpr (std::is_same_v<V, double>) {
            const auto d = JsonDouble(v);
            if (!d)
                fail(name, "a number");
            value = *d;
        } else if constexpr (std::is_same_v<V, QString>) {
            if (!v.isString())
                fail(name, "a text");
            value = v.toString();
        } else {
            static_assert(!sizeof(V), "no JSON form for this field type");
        }
        if (FApply)
            target = std::move(value);
    }

    template <class F>
    void object(const char* name, F&& read)
    {
        const QLatin1String key(name);
        if (!FObject.contains(key))
            return;
        const QJsonValue v = FObject.value(key);
        if (!v.isObject())
            fail(name, "an object");
        TJsonObjectReader sub(v.toObject(), FApply, FPath + QLatin1String(name) + QLatin1Char('.'));
        read(sub);
    }

private:
    [[noreturn]] void fail(const char* name, const char* expected) const;

    QJsonObject FObject;
    bool FApply;
    QString FPath;
};

} // namespace quv
