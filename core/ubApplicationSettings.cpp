/*
 * Keeps typed application settings and the main window's placement in an INI file. A setting takes
 * its kind from its initial value, and later values must convert to that kind. initialize() stores
 * the host callbacks, sets up the settings and then loads the file over their defaults; shutdown()
 * writes the current state back once, and the destructor calls it too. Window coordinates go in a
 * section named by the host's monitor signature, so a different signature selects a different
 * saved placement.
 */
#include "core/ubApplicationSettings.h"

#include <limits>

#include "core/ucFiles.h"
#include "core/ucWinTools.h"
#include "core/ucIniFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QtDebug>

namespace quv {

namespace {

bool fitsInt(std::int64_t value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

TSettingKind kindOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: return TSettingKind::Boolean;
    case QMetaType::QString: return TSettingKind::String;
    case QMetaType::Double:
    case QMetaType::Float: return TSettingKind::Float;
    default: return TSettingKind::Integer;
    }
}

// Returns nullopt for text that does not fit the kind, so the caller can keep its old value. Empty
// text is valid for String alone.
std::optional<QVariant> convertText(TSettingKind kind, const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    switch (kind) {
    case TSettingKind::String:
        // Returns the untrimmed text, because spaces at either end may belong to a string value.
        return QVariant(text);
    case TSettingKind::Boolean:
        if (t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return QVariant(true);
        if (t == QLatin1String("0") || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return QVariant(false);
        return std::nullopt;
    case TSettingKind::Float: {
        QString normal = t;
        // Accepts a decimal comma: "1,5" becomes "1.5". Thousands separators are not supported,
        // since "1,234.5" becomes "1.234.5" and fails to parse.
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
        const double d = normal.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case TSettingKind::Integer: {
        const int n = t.toInt(&ok, 10);
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

// ---- TApplicationSetting ----

TApplicationSetting::TApplicationSetting(const QString& aName, const QString& aGroup, const QVariant& aValue,
                                         bool AddToMainMenu, const QString& aCaption)
    : FMainMenu(AddToMainMenu),
      FName(aName),
      FGroupName(aGroup),
      FControlCaption(aCaption.isEmpty() ? aName : aCaption),
      FKind(kindOf(aValue)),
      FValue(aValue)
{
}

// Apart from a bool given to a Boolean setting, values pass through their text form, so an int 1
// turns a Boolean on but a bool given to an Integer is rejected as "true" or "false". On failure
// FValue stays unchanged and the result is false.
bool TApplicationSetting::setValue(const QVariant& value)
{
    if (FKind == TSettingKind::Boolean && value.typeId() == QMetaType::Bool) {
        FValue = value;
        return true;
    }
    const auto converted = convertText(FKind, value.toString());
    if (!converted)
        return false;
    FValue = *converted;
    return true;
}

bool TApplicationSetting::setFromText(const QString& text)
{
    return setValue(QVariant(text));
}

QString TApplicationSetting::valueText() const
{
    if (FKind == TSettingKind::Boolean)
        return FValue.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // 17 significant digits are enough to restore any double exactly, at the price of longer text:
    // 0.1 gives "0.10000000000000001".
    if (FKind == TSettingKind::Float)
        return QString::number(FValue.toDouble(), 'g', 17);
    return FValue.toString();
}

// ---- monitor signature ----

QString MonitorSignature(const std::vector<TMonitorInfo>& monitors)
{
    QStringList parts;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const TMonitorInfo& m = monitors[i];
        parts << QStringLiteral("%1=%2DPI(%3,%4,%5,%6,%7)")
                     .arg(i)
                     .arg(m.dpi)
                     .arg(m.primary ? QStringLiteral("True") : QStringLiteral("False"))
                     .arg(m.geometry.left())
                     .arg(m.geometry.top())
                     .arg(m.geometry.width())
                     .arg(m.geometry.height());
    }
    return parts.join(QLatin1Char(':'));
}

// ---- TBaseApplicationSettings ----

TBaseApplicationSettings::TBaseApplicationSettings() = default;

TBaseApplicationSettings::~TBaseApplicationSettings()
{
    // The save may call the host callbacks, so whatever they use must outlive this object unless
    // shutdown() has already run.
    shutdown();
}

void TBaseApplicationSettings::initialize(const QString& iniFileLocation, TSettingsHost host)
{
    FHost = std::move(host);
    FIniFileLocation = iniFileLocation.isEmpty() ? DefaultIniFileLocation() : iniFileLocation;
    // Must come before loading, which reads keys just for settings already in FSettingsList.
    initializeSettings();
    FWindowPlacement = TWindowPlacement{};
    loadSettingsFromIniFile();
}

bool TBaseApplicationSettings::shutdown()
{
    if (FSaved)
        return true;
    // Set before the attempt, so a failed write is not repeated by a later call or by the
    // destructor.
    FSaved = true;
    QString error;
    if (saveSettingsToIniFile(&error))
        return true;
    qWarning().noquote() << "The settings file" << FIniFileLocation << "could not be written:" << error;
    return false;
}

TApplicationSetting* TBaseApplicationSettings::addSetting(const QString& aName, const QVariant& aValue,
                                                          const QString& aGroup, bool AddToMainMenu,
                                                          const QString& aCaption)
{
    // The list owns each setting through a unique_ptr, so the returned pointer stays valid when
    // the vector grows.
    FSettingsList.push_back(std::make_unique<TApplicationSetting>(aName, aGroup, aValue, AddToMainMenu, aCaption));
    return FSettingsList.back().get();
}

// Compares names case-sensitively and ignores the group. If a name occurs twice, the setting added
// first is returned.
TApplicationSetting* TBaseApplicationSettings::find(const QString& name) const
{
    for (const auto& setting : FSettingsList)
        if (setting->Name() == name)
            return setting.get();
    return nullptr;
}

QString TBaseApplicationSettings::generateApplicationTitle() const
{
    return FApplicationName + QStringLiteral(" (beta) v") + GetFileVersionText(QCoreApplication::applicationFilePath());
}

QString TBaseApplicationSettings::windowSection() const
{
    return FHost.monitorSignature ? FHost.monitorSignature() : QString();
}

// If the file is absent or cannot be loaded, the settings keep their defaults and the placement
// stays as initialize() reset it.
void TBaseApplicationSettings::loadSettingsFromIniFile()
{
    IniFile ini;
    if (!QFileInfo::exists(FIniFileLocation) || !ini.load(FIniFileLocation))
        return;

    const QString section = windowSection();
    // An empty section name means there is no layout to look up, so the placement is left alone.
    if (!section.isEmpty()) {
        TWindowPlacement& p = FWindowPlacement;
        p.length = kWindowPlacementLength;
        // Right and bottom in a wider type: values each in range can still overflow together.
        const std::int64_t top = ini.readInteger(section, QStringLiteral("Top"), -1);
        const std::int64_t left = ini.readInteger(section, QStringLiteral("Left"), -1);
        const std::int64_t bottom = top + ini.readInteger(section, QStringLiteral("Height"), -1);
        const std::int64_t right = left + ini.readInteger(section, QStringLiteral("Width"), -1);
        // A top of 2147483000 with a height of 1000 gives 2147484000, above the int maximum of
        // 2147483647, so the whole rectangle is dropped rather than wrapped to a negative edge.
        if (fitsInt(bottom) && fitsInt(right)) {
            p.normalTop = static_cast<int>(top);
            p.normalLeft = static_cast<int>(left);
            p.normalBottom = static_cast<int>(bottom);
            p.normalRight = static_cast<int>(right);
        } else {
            p = TWindowPlacement{};
        }
        p.showCmd = ini.readInteger(section, QStringLiteral("WindowState"), SW_SHOWNORMAL);
    }

    // The current value is passed as the fallback for each read, and setValue() ignores results it
    // cannot convert.
    for (const auto& s : FSettingsList) {
        switch (s->kind()) {
        case TSettingKind::Float:
            s->setValue(ini.readFloat(s->GroupName(), s->Name(), s->toDouble()));
            break;
        case TSettingKind::Boolean:
            s->setValue(ini.readBool(s->GroupName(), s->Name(), s->toBool()));
            break;
        case TSettingKind::String:
            s->setValue(ini.readString(s->GroupName(), s->Name(), s->toString()));
            break;
        case TSettingKind::Integer:
            s->setValue(ini.readInteger(s->GroupName(), s->Name(), s->toInt()));
            break;
        }
    }
}

bool TBaseApplicationSettings::saveSettingsToIniFile(QString* error)
{
    IniFile ini;
    // Keep every other section and key of the file exactly as it is.
    if (!ini.load(FIniFileLocation, error))
        return false;

    // Without a callback, or when it returns nothing, the placement loaded earlier is written
    // back.
    if (FHost.currentPlacement)
        if (const auto placement = FHost.currentPlacement())
            FWindowPlacement = *placement;
    FWindowPlacement.length = kWindowPlacementLength;

    const QString section = windowSection();
    if (!section.isEmpty()) {
        const TWindowPlacement& p = FWindowPlacement;
        ini.writeInteger(section, QStringLiteral("Top"), p.normalTop);
        ini.writeInteger(section, QStringLiteral("Left"), p.normalLeft);
        ini.writeInteger(section, QStringLiteral("Height"), p.height());
        ini.writeInteger(section, QStringLiteral("Width"), p.width());
        ini.writeInteger(section, QStringLiteral("WindowState"), p.showCmd);
    }

    for (const auto& s : FSettingsList) {
        switch (s->kind()) {
        case TSettingKind::Float: ini.writeFloat(s->GroupName(), s->Name(), s->toDouble()); break;
        case TSettingKind::Boolean: ini.writeBool(s->GroupName(), s->Name(), s->toBool()); break;
        case TSettingKind::String: ini.writeString(s->GroupName(), s->Name(), s->toString()); break;
        case TSettingKind::Integer: ini.writeInteger(s->GroupName(), s->Name(), s->toInt()); break;
        }
    }
    return ini.save(FIniFileLocation, error);
}

QString TBaseApplicationSettings::DefaultIniFileLocation()
{
    // No separator is added, so the folder text must already end with one.
    return GetAppDataFolder() + GetAppNameNoExt() + QStringLiteral("-settings.ini");
}

QString GetAppNameNoExt()
{
    // Removes just the last suffix: "my.app.exe" gives "my.app".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace quv
