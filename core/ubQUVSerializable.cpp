#include "core/ubQUVSerializable.h"

namespace quv {

QString TBaseQUVSerializableItem::SerializeItem() const
{
    TJsonObjectWriter writer;
    writeJson(writer);
    return writer.text();
}

void TBaseQUVSerializableItem::DeserializeItem(const QString& text)
{
    const QJsonObject object = ParseJsonObjectText(text);
    // Checked whole first, so that a bad member leaves no field half set.
    TJsonObjectReader check(object, false);
    readJson(check);
    TJsonObjectReader apply(object, true);
    readJson(apply);
}

void TBaseQUVSerializableItem::checkItemText(const QString& text)
{
    TJsonObjectReader check(ParseJsonObjectText(text), false);
    readJson(check);
}

} // namespace quv
