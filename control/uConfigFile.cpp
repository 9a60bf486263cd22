/*
 * Stores a logger model as INI text and loads chosen sections of such text back. A store runs from
 * StoreConfigurationOf through BuildConfigurationIni to the file; a load runs from
 * LoadConfigurationOf through ReadConfigurationFile to ApplyConfigurationIni. The channel and task
 * lists are read from General, so a loaded section draws on two places: the fields of its order in
 * those lists, and its own keys through the family object. LoadedSections carries the names found
 * in the file through the load, an empty name meaning that the section is not taken.
 */
#include "control/uConfigFile.h"

#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "control/ucSectionFields.h"
#include "core/uLangText.h"
#include "core/ucQuvDateTime.h"
#include "core/ucReadBound.h"
#include "core/ucWinTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace quv {
namespace {

const QString kVersion = QStringLiteral("Version");
const QString kInfo = QStringLiteral("Info");
const QString kGeneral = QStringLiteral("General");
const QString kStoredSections = QStringLiteral("Configuration sections");
const QString kSectionStored = QStringLiteral("section_stored");

// A configuration file of 40 channels is some 100 KB; anything near this is no such file.
constexpr qint64 kMaxConfigFileSize = 16 * 1024 * 1024;

// The language-table texts that name the sections, by the order that reads each.
struct SectionText {
    TOrder order;
    TLangRes name;
};
constexpr std::array<SectionText, 3> kSectionTexts = {{
    {orderReadCfgDevice, ltDeviceConfiguration_668},
    {orderReadCfgRecord, ltRecordingConfiguration},
    {orderReadCfgCalibration, ltCalibrationConfiguration},
}};

// Which sections a load takes, and the name each has in the file.
struct LoadedSections {
    QString device;
    QString record;
    QString calibration;

    bool any() const { return !device.isEmpty() || !record.isEmpty() || !calibration.isEmpty(); }
};

QString cannotOpen(const QString& fileName)
{
    return LoadLangText(ltCannotOpenFile).replace(QStringLiteral("%s"), QDir::toNativeSeparators(fileName));
}

void writeCommonGeneral(TConfigKeyWriter& io, const TQUV& model, std::uint32_t serial)
{
    io.key("file_date_time", FormatDateTime(QString(), CurrentDateTime()));
    io.key("file_creator", QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    io.key("quv_class", model.ID.MCLASS);
    io.key("quv_version", model.ID.VER);
    io.key("quv_version_pc", model.ID.VER_PC);
    io.key("quv_sn", serial);
    io.key("quv_name", model.QUVNAME);
}

void writeHead(TQUVIniFile& ini, const TQUV& model, std::uint32_t serial)
{
    TConfigKeyWriter version(ini, kVersion);
    version.key("major", 1);
    version.key("minor", 1);
    version.key("creator", GetFileVersionText(QString()));
    TConfigKeyWriter info(ini, kInfo);
    info.key("Class", model.ID.MCLASS);
    info.key("Version", model.ID.VER);
    info.key("Version PC", model.ID.VER_PC);
    info.key("SN", serial);
    info.key("Name", model.QUVNAME);
}

// The section is written with its keys, then listed in "Configuration sections".
template <class Fill>
void writeSection(TQUVIniFile& ini, const TSection& section, Fill&& fill)
{
    TConfigKeyWriter io(ini, section.Name);
    fill(io);
    // This key must match kSectionStored, which StoredSectionName reads. The entry written next is
    // a second mark, and either one is enough for a load.
    io.key("section_stored", 1);
    ini.writeString(kStoredSections, section.Name, QStringLiteral("1"));
}

LoadedSections loadedSections(const TQUVIniFile& ini, const TSectionsList& sections)
{
    LoadedSections loaded;
    for (int i = 0; i < sections.Count(); ++i) {
        const TSection& section = *sections.getItem(i);
        // A section that is not queued is left out even if the file holds it; a queued one that
        // the file lacks gets an empty name.
        if (!section.enqLoad)
            continue;
        const QString name = StoredSectionName(ini, section);
        switch (section.Order) {
        case orderReadCfgDevice: loaded.device = name; break;
        case orderReadCfgRecord: loaded.record = name; break;
        case orderReadCfgCalibration: loaded.calibration = name; break;
        default: break;
        }
    }
    return loaded;
}

// The file channel that takes the place of work channel i: the first with the same channel ID,
// else (no ID, or none has it) the one at the same position.
const TChannelQUV* matchChannel(const TChannelListQUV& file, const TChannelQUV& work, int i)
{
    // With IDs 3 and 7 in the file, a work channel at position 0 with ID 7 takes the file's second
    // entry. ID 0 counts as none and goes straight to the position.
    if (work.Info.chID != 0)
        for (const auto& candidate : file)
            if (candidate->Info.chID == work.Info.chID)
                return candidate.get();
    // The lists may differ in length: a work channel past the end of the file's list gets null,
    // and copyChannels leaves it as it is.
    return i < file.Count() ? file.getItem(i) : nullptr;
}

// The file task for work task i: the first with the same ID, or by position for a task without.
const TMTaskQUV* matchTask(const TMTaskListQUV& file, const TMTaskQUV& work, int i)
{
    if (work.ID == 0)
        return i < file.Count() ? file.getItem(i) : nullptr;
    // Unlike matchChannel there is no fallback: a task whose ID the file lacks keeps its values
    // rather than taking those of another task at its position.
    const int at = file.findTaskID(work.ID);
    return at >= 0 ? file.getItem(at) : nullptr;
}

void copyChannels(const TChannelListQUV& file, TQUV& model, const LoadedSections& loaded, bool flex)
{
    TChannelListQUV& work = model.Channels();
    if (file.Count() == 0 || work.Count() == 0)
        return;
    for (int i = 0; i < work.Count(); ++i) {
        const TChannelQUV* found = matchChannel(file, work[i], i);
        if (!found)
            continue;
        // Both sides must be TChannelQUVLevels, or the reference cast throws std::bad_cast.
        // ApplyConfigurationIni passes its copy as the model, so a throw midway does not reach the
        // real one.
        const auto& from = dynamic_cast<const TChannelQUVLevels&>(*found);
        auto& to = dynamic_cast<TChannelQUVLevels&>(work[i]);
        if (!loaded.device.isEmpty())
            CopyChannelSectionFields(from, to, orderReadCfgDevice, model.Tasks().Count(), flex);
        if (!loaded.record.isEmpty())
            CopyChannelSectionFields(from, to, orderReadCfgRecord, model.Tasks().Count(), flex);
        if (!loaded.calibration.isEmpty())
            CopyChannelSectionFields(from, to, orderReadCfgCalibration, model.Tasks().Count(), flex);
    }
}

// The model's channel and task lists become copies of the file's.
void takeListsOf(const TChannelListQUV& channels, const TMTaskListQUV& tasks, TQUV& model)
{
    // The items are copied, not moved, because ApplyConfigurationIni matches against the file's
    // lists again afterwards. An empty file list leaves the model's list empty too.
    model.Channels().clear();
    for (int i = 0; i < channels.Count(); ++i)
        model.Channels().add(channels[i].createCopy());
    model.Tasks().clear();
    for (int i = 0; i < tasks.Count(); ++i)
        model.Tasks().add(tasks[i].createCopy());
}

void copyTasks(const TMTaskListQUV& file, TQUV& model, const LoadedSections& loaded, bool names)
{
    TMTaskListQUV& work = model.Tasks();
    if (file.Count() == 0 || work.Count() == 0)
        return;
    for (int i = 0; i < work.Count(); ++i) {
        const TMTaskQUV* found = matchTask(file, work[i], i);
        if (!found)
            continue;
        // Tasks have fields for the device and record sections here; a Take load of calibration
        // alone passes through without copying any.
        if (!loaded.device.isEmpty())
            CopyTaskSectionFields(*found, work[i], orderReadCfgDevice, names);
        if (!loaded.record.isEmpty())
            CopyTaskSectionFields(*found, work[i], orderReadCfgRecord, names);
    }
}

void markLoaded(TSectionsList& sections, const LoadedSections& loaded)
{
    const TDateTime now = CurrentDateTime();
    for (int i = 0; i < sections.Count(); ++i) {
        TSection& section = *sections.getItem(i);
        const bool taken = (section.Order == orderReadCfgDevice && !loaded.device.isEmpty())
                           || (section.Order == orderReadCfgRecord && !loaded.record.isEmpty())
                           || (section.Order == orderReadCfgCalibration && !loaded.calibration.isEmpty());
        // A section that was queued but not found keeps enqLoad set and its other flags as they
        // were.
        if (!section.enqLoad || !taken)
            continue;
        section.enqLoad = false;
        section.isRead = true;
        section.isChanged = true;
        section.ChangedTime = now;
    }
}

// Runs a task operation; the reason of a failure also goes to the debug text.
template <class Fn>
bool reporting(TController& controller, Fn&& fn)
{
    // EQuv is thrown on after the debug text, so the caller still has to handle it; other
    // exception types pass through without a debug text.
    try {
        return fn();
    } catch (const EQuv& e) {
        controller.addDebugText(e.message());
        throw;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
TQUVIniFile BuildConfigurationIni(const TQUV& model, const TSectionsList& sections, std::uint32_t serial,
                                  const TConfigFileFamily& family)
{
    TQUVIniFile ini;
    writeHead(ini, model, serial);
    TConfigKeyWriter general(ini, kGeneral);
    writeCommonGeneral(general, model, serial);
    family.writeGeneral(general, model);

    for (const TOrder order : {orderReadCfgDevice, orderReadCfgRecord, orderReadCfgCalibration}) {
        const TSection* section = sections.getSectionByOrder(order);
        if (!section || !section->enqSave)
            continue;
        // Calibration gets no keys of its own, just its marks: on a load its values come from the
        // channel list of General through CopyChannelSectionFields.
        writeSection(ini, *section, [&](TConfigKeyWriter& io) {
            if (order == orderReadCfgDevice)
                family.writeDevice(io, model);
            else if (order == orderReadCfgRecord)
                family.writeRecord(io, model);
        });
    }
    return ini;
}

bool ApplyConfigurationIni(const TQUVIniFile& ini, TQUV& model, TSectionsList& sections,
                           const TConfigFileFamily& family, TLoadLists lists)
{
    // Settled before anything is copied: when the file holds no queued section, the model and the
    // flags stay as they are, even for a Take load.
    const LoadedSections loaded = loadedSections(ini, sections);
    if (!loaded.any())
        return false;

    // Everything goes into a copy first, so that a list the model cannot take changes nothing.
    const std::unique_ptr<TBaseQUV> copy = model.createCopy();
    TQUV& target = dynamic_cast<TQUV&>(*copy);
    TConfigKeyReader general(ini, kGeneral);

    TChannelListQUV fileChannels;
    general.list("channel_list", fileChannels, [&] { return family.newChannel(); });
    const bool takeLists = lists == TLoadLists::Take;
    // A Match load of calibration alone needs no tasks, so an overlong task list in the file
    // cannot stop it. A device load needs them just in a family with tasksWithDevice.
    const bool withTasks =
        takeLists || !loaded.record.isEmpty() || (family.tasksWithDevice() && !loaded.device.isEmpty());
    TMTaskListQUV fileTasks;
    if (withTasks)
        general.list("task_list", fileTasks, [&] { return family.newTask(); });
    // This must come before the matching: with 12 channels in the file and 4 in the model,
    // copyChannels would otherwise fill 4 and drop 8.
    if (takeLists)
        takeListsOf(fileChannels, fileTasks, target);

    copyChannels(fileChannels, target, loaded, family.flexWithDevice());
    if (withTasks)
        copyTasks(fileTasks, target, loaded, family.tasksWithDevice());
    // The section's own keys follow the lists, on the same copy. General is passed as well because
    // a family may keep device values there.
    if (!loaded.device.isEmpty()) {
        TConfigKeyReader io(ini, loaded.device);
        family.readDevice(io, general, target);
    }
    if (!loaded.record.isEmpty()) {
        TConfigKeyReader io(ini, loaded.record);
        family.readRecord(io, target);
    }

    // The real model changes here and nowhere earlier. The sections are marked afterwards, so a
    // throw up to this point leaves them queued.
    model.copyFrom(target);
    markLoaded(sections, loaded);
    return true;
}

QString StoredSectionName(const TQUVIniFile& ini, const TSection& section)
{
    // The section's current name is tried first, then its name in each language; the first match
    // wins if the file holds several.
    QStringList names{section.Name};
    for (const SectionText& text : kSectionTexts)
        if (text.order == section.Order)
            for (int language = 0; language < LanguageCount; ++language)
                names << LoadLangTextIn(text.name, language);
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        if (ini.readInteger(name, kSectionStored, 0) == 1 || !ini.readString(kStoredSections, name, {}).isEmpty())
            return name;
    }
    return {};
}

TQUVIniFile ReadConfigurationFile(const QString& fileName, const QString& extension)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxConfigFileSize)
        throw EQuv(tecNO_QUV_EXCEPTION, cannotOpen(fileName));
    // One byte more than the limit is asked for: a file that grew after size() was called then
    // yields 16777217 bytes and is refused rather than cut off.
    const QByteArray bytes = file.read(kMaxConfigFileSize + 1);
    if (bytes.size() > kMaxConfigFileSize)
        throw EQuv(tecNO_QUV_EXCEPTION, cannotOpen(fileName));
    std::optional<QByteArray> text = bytes;
    // suffix() returns no dot, while the extension is expected with one, so mid(1) drops it:
    // ".abc" is compared as "abc". With any other suffix the bytes stay as they are.
    if (QFileInfo(fileName).suffix().compare(extension.mid(1), Qt::CaseInsensitive) == 0)
        text = DecodeConfigBytes(bytes);
    // Lines of a byte each would unfold a hundredfold in memory: the whole is bounded first.
    if (!text || !TReadBound(bytes.size()).hold(TQUVIniFile::HeldBytes(*text)))
        throw EQuv(tecNO_QUV_EXCEPTION, cannotOpen(fileName));
    TQUVIniFile ini;
    ini.setBytes(*text);
    return ini;
}

bool StoreConfigurationOf(TController& controller, const TConfigFileFamily& family)
{
    if (controller.SettingsFile().isEmpty())
        return false;
    return reporting(controller, [&] {
        // The whole text is built in memory before the file is touched, so a throw here leaves an
        // earlier file as it was.
        const TQUVIniFile ini = BuildConfigurationIni(*controller.QUVWork(), controller.Sections(),
                                                      controller.QuvPort().id_sn, family);
        // The settings file itself may have another extension: "site.ini" with the extension
        // ".abc" is stored as "site.abc".
        const QString target = ReplaceFileExt(controller.SettingsFile(), controller.getConfigFileExtension());
        QString error;
        if (!WriteOwnerOnlyFile(target, EncodeConfigBytes(ini.bytes()), &error))
            throw EQuv(tecNO_QUV_EXCEPTION, cannotOpen(target) + QStringLiteral(" (") + error + QLatin1Char(')'));
        return true;
    });
}

bool LoadConfigurationOf(TController& controller, const TConfigFileFamily& family, TLoadLists lists)
{
    if (controller.SettingsFile().isEmpty())
        return false;
    return reporting(controller, [&] {
        const TQUVIniFile ini = ReadConfigurationFile(controller.SettingsFile(), controller.getConfigFileExtension());
        const bool loaded = ApplyConfigurationIni(ini, *controller.QUVWork(), controller.Sections(), family, lists);
        // Finding no chosen section is not an exception: the caller gets false, and the debug text
        // tells this case from a missing settings file, which returns false as well.
        if (!loaded)
            controller.addDebugText(QStringLiteral("The configuration file holds none of the chosen sections"));
        return loaded;
    });
}

} // namespace quv
