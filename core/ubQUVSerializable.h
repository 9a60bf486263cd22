#pragma once
// Device-model items that turn themselves and their lists into JSON text and back; the logger
// configuration files carry these texts.
//
// An item is one JSON object: one member per public field under its declared name, in
// declaration order, base class fields first; records are nested objects. A list is a JSON
// array of strings, each the object text of one item. Reading a list fills the existing items in
// order and never creates or removes one.

#include "core/ucJson.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quv {

class TBaseQUVSerializableItem {
public:
    TBaseQUVSerializableItem() = default;
    virtual ~TBaseQUVSerializableItem() = default;
    TBaseQUVSerializableItem(const TBaseQUVSerializableItem&) = delete;
    TBaseQUVSerializableItem& operator=(const TBaseQUVSerializableItem&) = delete;

    virtual QString SerializeItem() const;
    // Sets the fields from an item text. Text that is no JSON object, or a member that does not
    // fit its field, raises EQuv(tecJSON_INVALID) and leaves every field as it was.
    virtual void DeserializeItem(const QString& text);
    // Raises what DeserializeItem would raise for the text; changes nothing.
    void checkItemText(const QString& text);

protected:
    // Each class adds its own members after calling the inherited operation.
    virtual void writeJson(TJsonObjectWriter& writer) const {}
    virtual void readJson(TJsonObjectReader& reader) {}
};

// An owning list of items of class T (or of classes derived from it).
template <class T>
class TQuvSerializableList {
public:
    TQuvSerializableList() = default;
    virtual ~TQuvSerializableList() = default;
    TQuvSerializableList(const TQuvSerializableList&) = delete;
    TQuvSerializableList& operator=(const TQuvSerializableList&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises std::out_of_range for a position outside the list.
    T* getItem(int index) const
    {
        if (index < 0 || index >= Count())
            throw std::out_of_range("list index out of range");
        return FItems[static_cast<std::size_t>(index)].get();
    }
    T& operator[](int index) const { return *getItem(index); }

    T* add(std::unique_ptr<T> item)
    {
        FItems.push_back(std::move(item));
        return FItems.back().get();
    }
    template <class U = T, class... Args>
    U* addNew(Args&&... args)
    {
        auto item = std::make_unique<U>(std::forward<Args>(args)...);
        U* raw = item.get();
        FItems.push_back(std::move(item));
        return raw;
    }
    void clear() { FItems.clear(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    QString SerializeList() const
    {
        QStringList texts;
        texts.reserve(Count());
        for (const auto& item : FItems)
            texts.append(item->SerializeItem());
        return JsonStringArray(texts);
    }

    // Text that is no JSON changes nothing. JSON that is no array, or an element of the first
    // min(array length, Count) that is no fitting item text, raises EQuv(tecJSON_INVALID) before
    // any item changes.
    void DeserializeList(const QString& text)
    {
        const std::optional<QJsonArray> array = ParseJsonArrayText(text);
        if (!array)
            return;
        const int n = std::min(Count(), static_cast<int>(array->size()));
        QStringList texts;
        for (int i = 0; i < n; ++i) {
            const QJsonValue element = array->at(i);
            if (!element.isString())
                throw EQuv(tecJSON_INVALID, QStringLiteral("List element %1 is no item text").arg(i));
            texts.append(element.toString());
            FItems[static_cast<std::size_t>(i)]->checkItemText(texts.back());
        }
        for (int i = 0; i < n; ++i)
            FItems[static_cast<std::size_t>(i)]->DeserializeItem(texts[i]);
    }

    // Clears the list, then appends a createCopy of every source item in order.
    virtual void copyFrom(const TQuvSerializableList& source)
    {
        if (&source == this)
            return;
        std::vector<std::unique_ptr<T>> copies;
        copies.reserve(source.FItems.size());
        for (const auto& item : source.FItems)
            copies.push_back(item->createCopy());
        FItems = std::move(copies);
    }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

} // namespace quv
