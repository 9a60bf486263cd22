#pragma once
// One measuring task of a logger model: a task type and the channels it serves.

#include "core/ubQUVSerializable.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace quv {

class TQUV;

class TMTaskQUV : public TBaseQUVSerializableItem {
public:
    std::uint16_t ID = 0;  // task type
    QString Name;

    virtual std::unique_ptr<TMTaskQUV> createCopy() const;
    // ID, Name and the channel numbers. A family's override takes only a source of its own class
    // (another raises std::bad_cast).
    virtual void copyFrom(const TMTaskQUV& source);
    // Mean supply current of the task in µA.
    virtual double calculateCurrent_uA(const TQUV& model) const { return 0; }
    // Memory bytes per second of what the task records.
    virtual double calculateBytesPerSeconds(const TQUV& model) const { return 0; }
    // Measuring interval in seconds.
    virtual double getMeasureTime_s() const { return 1; }
    virtual bool isHidden() const { return false; }

    // The channels the task serves, as channel numbers; they are not part of the JSON text.
    void addChannel(std::int32_t n) { FChannels.push_back(n); }
    // Raises std::out_of_range for a position outside the list.
    std::int32_t getChannel(int i) const;
    int ChannelCount() const { return static_cast<int>(FChannels.size()); }

protected:
    void writeJson(TJsonObjectWriter& writer) const override { visitFields(writer, *this); }
    void readJson(TJsonObjectReader& reader) override { visitFields(reader, *this); }

private:
    template <class IO, class Self>
    static void visitFields(IO& io, Self& self)
    {
        io.field("ID", self.ID);
        io.field("Name", self.Name);
    }

    std::vector<std::int32_t> FChannels;
};

class TMTaskListQUV : public TQuvSerializableList<TMTaskQUV> {
public:
    // Index of the first task with this ID, or -1.
    int findTaskID(std::uint16_t ID) const;
};

} // namespace quv
