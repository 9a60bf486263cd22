#pragma once
// Logger configuration files, the part both families share: the INI text of a store (Version,
// Info, General, then each section queued for saving), the load of the sections the user chose
// (lists, matching of channels and tasks, section flags), and the file on disk (the container of
// core/ucConf2Ini.h). Each family names its own keys: uConfigFileQUVT2, uConfigFileQUVN4.
//
// Section names are texts of the interface language at the time of storing; a load looks a
// section up under its name in every language, so a file stored under the German interface
// loads under the English one and back.
//
// Everything in such a file is outside input: numbers that do not fit their field keep the
// field's value, lists are bounded, a task number outside the model's tasks is ignored, and a
// load changes the model only when the whole file could be read.

#include "control/uQUVT2.h"
#include "core/ubExceptions.h"
#include "core/ubQUV.h"
#include "core/ubSections.h"
#include "core/ucConf2Ini.h"
#include "core/ucJson.h"

#include <QJsonArray>
#include <QString>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace quv {

class TController;

// The most items a list of a configuration file may have.
inline constexpr int kMaxConfigListItems = 256;

// Writes the keys of one INI section.
class TConfigKeyWriter {
public:
    TConfigKeyWriter(TQUVIniFile& ini, QString section) : FIni(ini), FSection(std::move(section)) {}

    template <class T>
    void key(const char* name, const T& value)
    {
        const QString k = QLatin1String(name);
        if constexpr (std::is_same_v<T, QString>)
            FIni.WriteString(FSection, k, value);
        else if constexpr (std::is_same_v<T, bool>)
            FIni.writeString(FSection, k, value ? QStringLiteral("1") : QStringLiteral("0"));
        else if constexpr (std::is_integral_v<T>)
            FIni.writeString(FSection, k, QString::number(value));
        else if constexpr (std::is_same_v<T, float>)
            FIni.writeString(FSection, k, std::isfinite(value) ? JsonSingleText(value) : QString::number(value));
        else
            FIni.WriteFloat(FSection, k, value);
    }
    void date(const char* name, double value) { key(name, value); }
    // The file keeps the local time alone, not its pass.
    void localTime(const char* name, double value, TLocalPass, TLocalPass) { date(name, value); }
    template <class L>
    void list(const char* name, const L& items)
    {
        FIni.WriteString(FSection, QLatin1String(name), items.SerializeList());
    }
    // The reader's form; the writer needs no new items.
    template <class L, class Make>
    void list(const char* name, const L& items, Make&&)
    {
        list(name, items);
    }

private:
    TQUVIniFile& FIni;
    QString FSection;
};

// Reads the keys of one INI section into fields; a key that is missing or does not fit keeps
// the field as it is.
class TConfigKeyReader {
public:
    TConfigKeyReader(const TQUVIniFile& ini, QString section) : FIni(ini), FSection(std::move(section)) {}

    template <class T>
    void key(const char* name, T& field)
    {
        const std::optional<QString> text = FIni.value(FSection, QLatin1String(name));
        if (!text)
            return;
        if constexpr (std::is_same_v<T, QString>) {
            field = FIni.ReadString(FSection, QLatin1String(name), field);
        } else if constexpr (std::is_integral_v<T>) {
            bool ok = false;
            const qlonglong n = text->toLongLong(&ok, 10);
            if (!ok)
                return;
            if constexpr (std::is_same_v<T, bool>) {
                field = n != 0;
            } else {
                if (std::in_range<T>(n))
                    field = static_cast<T>(n);
            }
        } else {
            const double d = FIni.readFloat(FSection, QLatin1String(name), NAN);
            if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))
                field = static_cast<T>(d);
        }
    }
    // A date-time as a day count: only between 1899-12-30 and 9999-12-31.
    void date(const char* name, double& field)
    {
        double d = field;
        key(name, d);
        if (d >= 0 && d <= kLastDay)
            field = d;
    }
    // A local time read from a file means, in a repeated hour, the pass given.
    void localTime(const char* name, double& field, TLocalPass& pass, TLocalPass loaded)
    {
        if (FIni.value(FSection, QLatin1String(name)))
            pass = loaded;
        date(name, field);
    }
    // Fills the list with new items up to the length of the key's JSON array, then reads the
    // items. Text that is no JSON changes nothing; JSON that is no array, or longer than
    // kMaxConfigListItems, raises EQuv(tecJSON_INVALID).
    template <class L, class Make>
    void list(const char* name, L& items, Make&& make)
    {
        const std::optional<QString> text = FIni.value(FSection, QLatin1String(name));
        if (!text)
            return;
        const std::optional<QJsonArray> array = ParseJsonArrayText(*text);
        if (!array)
            return;
        if (array->size() > kMaxConfigListItems)
            throw EQuv(tecJSON_INVALID, QStringLiteral("The list %1 holds %2 items, more than %3")
                                            .arg(QLatin1String(name))
                                            .arg(array->size())
                                            .arg(kMaxConfigListItems));
        while (items.Count() < array->size())
            items.add(make());
        items.DeserializeList(*text);
    }

private:
    static constexpr double kLastDay = 2958465.99999;
    const TQUVIniFile& FIni;
    QString FSection;
};

// The record-section keys both families share, written and read alike; `between` adds the
// family's keys after REC_OPT. The limits travel under the key of the task list.
template <class IO, class M, class Between>
void visitRecordKeys(IO& io, M& m, Between&& between)
{
    io.key("REC_CTRL", m.REC_CTRL);
    io.key("REC_PAGE", m.REC_PAGE);
    // Loaded times mean the first pass for the start and the second for the stop.
    io.localTime("REC_STARTTIME", m.REC_STARTTIME, m.REC_STARTPASS, TLocalPass::lpFirst);
    io.localTime("REC_STOPTIME", m.REC_STOPTIME, m.REC_STOPPASS, TLocalPass::lpSecond);
    io.key("REC_STARTMODE", m.REC_STARTMODE);
    io.key("REC_STOPMODE", m.REC_STOPMODE);
    io.key("REC_OPT", m.REC_OPT);
    between();
    io.key("REC_CAP", m.REC_CAP);
    io.list("task_list", m.Limits(), [] { return std::make_unique<TQuvChannelLimit>(); });
    io.key("LIMIT_CFG0", m.LIMIT_CFG0);
}

// What a family adds to the shared store and load.
class TConfigFileFamily {
public:
    virtual ~TConfigFileFamily() = default;
    // The family's keys of General, after quv_name.
    virtual void writeGeneral(TConfigKeyWriter& io, const TQUV& model) const = 0;
    // The keys of the device and the record section, before section_stored.
    virtual void writeDevice(TConfigKeyWriter& io, const TQUV& model) const = 0;
    virtual void writeRecord(TConfigKeyWriter& io, const TQUV& model) const = 0;
    // The keys of a loaded section; General is the file's General section.
    virtual void readDevice(TConfigKeyReader& io, TConfigKeyReader& general, TQUV& model) const = 0;
    virtual void readRecord(TConfigKeyReader& io, TQUV& model) const = 0;
    virtual std::unique_ptr<TChannelQUV> newChannel() const = 0;
    virtual std::unique_ptr<TMTaskQUV> newTask() const = 0;
    // First family: the task list also loads with the device section (its task names).
    virtual bool tasksWithDevice() const = 0;
    // Second family: the flex-sensor fields of a channel load with the device section.
    virtual bool flexWithDevice() const = 0;
};

// A family whose channels and tasks are of the given classes.
template <class Channel, class Task>
class TConfigFileFamilyOf : public TConfigFileFamily {
public:
    std::unique_ptr<TChannelQUV> newChannel() const override { return std::make_unique<Channel>(); }
    std::unique_ptr<TMTaskQUV> newTask() const override { return std::make_unique<Task>(); }
};

// The INI text of a store from the model: Version, Info, General, then the device, record and
// calibration sections whose enqSave is set, each followed by its key in "Configuration
// sections". serial is the logger's serial number as the port probe read it.
TQUVIniFile BuildConfigurationIni(const TQUV& model, const TSectionsList& sections, std::uint32_t serial,
                                  const TConfigFileFamily& family);

// How a load treats the channel and task lists: Match fits the file's entries to the model's
// own (a logger has the channels it has); Take gives the model the file's lists first (the
// virtual logger is what its file describes).
enum class TLoadLists { Match, Take };

// Loads every section whose enqLoad is set and that the text holds into the model, and marks it
// read and changed. False, changing nothing, when the text holds none of them. Raises EQuv for a
// list the model cannot take; the model is then unchanged.
bool ApplyConfigurationIni(const TQUVIniFile& ini, TQUV& model, TSectionsList& sections,
                           const TConfigFileFamily& family, TLoadLists lists = TLoadLists::Match);

// The name under which the text holds the section (its INI section has section_stored = 1, or
// "Configuration sections" has a non-empty key of that name), in any language; empty when the
// text does not hold it.
QString StoredSectionName(const TQUVIniFile& ini, const TSection& section);

// The INI text of a file: a container of the family's extension is unpacked in memory, any other
// file is read as plain INI text. Raises EQuv with a message in the interface language when the
// file cannot be read, is too large, or is damaged.
TQUVIniFile ReadConfigurationFile(const QString& fileName, const QString& extension);

// The task operations of both families, on the controller's work copy and sections.
// Store: False without a settings file; writes the settings file's name with the family's
// extension; raises EQuv (nothing written, an earlier file kept) when
// a step fails; True when this store's file was committed. Load: False without a settings file
// or when the file holds none of the chosen sections; raises EQuv for a damaged file.
// A failure's reason also goes to the controller's debug text.
bool StoreConfigurationOf(TController& controller, const TConfigFileFamily& family);
bool LoadConfigurationOf(TController& controller, const TConfigFileFamily& family,
                         TLoadLists lists = TLoadLists::Match);

} // namespace quv
