/*
 * Registers the program's settings, each with its key, default value, group and caption, and
 * defines the global pointer to the list. The pointers that addSetting returns go into the members
 * the accessors read, so registration has to run before any accessor is used. Captions and the
 * folder default are read once, at that moment, so the language and the registry configuration
 * have to be in place first.
 */
#include "core/uApplicationSettings.h"

#include "core/uLangText.h"
#include "core/ucQuvReg.h"

namespace quv {

std::unique_ptr<TApplicationSettings> AppSettings;

void TApplicationSettings::initializeSettings()
{
    // Before SetLanguage has run, these lookups give the base texts, and the settings would be
    // registered with those.
    const QString G = LoadLangText(ltGeneralOptions);
    const QString V = LoadLangText(ltViewerOptions);
    const QString D = LoadLangText(ltDataFilesViewOptions);
    // Settings registered with this empty text pass false before it; those with a caption pass
    // true. Keep the two in step when adding one.
    const QString none;

    FUseInternet = addSetting(QStringLiteral("use_internet"), true, G, true,
                              LoadLangText(ltAllowInternetConnectionForEnhanced));
    // The key is spelled with one p. It names the setting, so a corrected spelling would name a
    // different one.
    FSuppressImpMsg = addSetting(QStringLiteral("supress_imp_msg"), false, G, true,
                                 LoadLangText(ltDoNotShowTheImportant));
    FLatestImpMsgSig = addSetting(QStringLiteral("latest_imp_msg_sig"), QString(), G, false, none);
    FShowConLog = addSetting(QStringLiteral("show_con_log"), false, G, true, LoadLangText(ltShowConnectionLog));
    FShowRangeFinder = addSetting(QStringLiteral("show_range_finder"), 5000000, V, true,
                                  LoadLangText(ltShowTheRangeSelectionDialog));
    FSkipPageInfoDevice = addSetting(QStringLiteral("skip_page_info_device"), false, G, false, none);
    FSkipPageInfoRecord = addSetting(QStringLiteral("skip_page_info_record"), false, G, false, none);
    FSkipPageInfoBle = addSetting(QStringLiteral("skip_page_info_ble"), false, G, false, none);
    FShowRecordTimeColumns = addSetting(QStringLiteral("show_record_time_columns"), false, D, true,
                                        LoadLangText(ltShowColumnsForRecordingStart));
    FFilesShowFullPath = addSetting(QStringLiteral("files_show_full_path"), false, D, true,
                                    LoadLangText(ltShowFullFilePathIn));
    // The default is the registry's folder as it stands now; a later change of sRegFileDir does
    // not reach it.
    FUserDataFolder = addSetting(QStringLiteral("user_data_folder"), RegistryConfig.sRegFileDir, D, true,
                                 LoadLangText(ltDataFilesFolder));
    FRtInterval = addSetting(QStringLiteral("rt_interval"), 0, V, false, none);
    FCursorShow = addSetting(QStringLiteral("cursor_show"), true, V, false, none);
    FCursorShowValues = addSetting(QStringLiteral("cursor_show_values"), true, V, false, none);
    FCursorFollowMouse = addSetting(QStringLiteral("cursor_follow_mouse"), true, V, false, none);
    FLegendShow = addSetting(QStringLiteral("legend_show"), true, V, false, none);
    FLegendShowVisibility = addSetting(QStringLiteral("legend_show_visibility"), true, V, false, none);
    FLegendShowMonitor = addSetting(QStringLiteral("legend_show_monitor"), true, V, false, none);
    FLegendShowFormat = addSetting(QStringLiteral("legend_show_format"), true, V, false, none);
    FLegendShowColor = addSetting(QStringLiteral("legend_show_color"), true, V, false, none);
    FLegendPosition = addSetting(QStringLiteral("legend_position"), 0, V, false, none);
    FLegendWidth = addSetting(QStringLiteral("legend_width"), 550, V, false, none);
    FRecordGroupIndex = addSetting(QStringLiteral("record_group_index"), 2, D, false, none);
}

} // namespace quv
