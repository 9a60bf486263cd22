/*
 * Declares the text resources, the lookup functions and the process-wide formats that captions and
 * messages are built with. A caller passes a TLangRes constant to LoadLangText, then fills its
 * placeholders with FillPlaceholders or splits an item list with LangTextItems. SetLanguage has to
 * run first for translated texts; until then lookups give the base texts and the format settings
 * keep their defaults. The long list of constants ties each number to its base text, so a number
 * must agree with the table's row while the constant's name is free.
 */
#pragma once
// The language table and the text lookup, the language descriptions and the program's format
// settings.
//
// Every caption and message is a text resource: a text number and a base text. The table
// (resources/langtext.json, compiled in) gives, for each rowed number, an English and a German
// text; the development language shows the number itself. SetLanguage resolves every row once,
// so a lookup is two array indexes. A resource without a row, and every resource before
// SetLanguage has run, yields its base text. After start-up the table is read-only, so worker
// threads read texts without locking.

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

namespace quv {

// A plain pair that is cheap to copy. The constants below point base at string literals, which
// live as long as the program, so a copy kept in TLanguageInfo stays valid.
struct TLangRes {
    // Sixteen bits bound the numbers to 65535. A constant written with a larger one does not
    // compile, because brace initialization refuses the narrowing.
    std::uint16_t number;  // text number, 0 for a resource without a row
    // Decoded with QString::fromUtf8, since many texts hold typographic quotes, apostrophes or an
    // ellipsis beyond ASCII.
    const char* base;      // UTF-8 base text
};

// The values are the column positions in a table row as loadTable builds it: English, German,
// development. Reordering them here alone would show one language under the name of another.
enum TLanguage : int { langEnglish = 0, langGerman = 1, langDevelopment = 2 };
// Sizes the row arrays and bounds ClampLanguage. Raised to 4 without a fourth text in loadTable,
// it would let index 3 through and give empty texts for every row.
inline constexpr int LanguageCount = 3;

// GetLanguageInfo fills this by position, and three of the fields are plain int, so a swapped
// order would compile without a complaint.
struct TLanguageInfo {
    // The low ten bits of Locale: 1031 gives 7 for German and 1033 gives 9 for English. The
    // development language holds 0 here although its Locale is 1033.
    int LangID;          // Windows primary language identifier
    int Locale;          // Windows locale identifier (1033, 1031)
    // A resource rather than a finished text, so the name is looked up when it is shown and
    // follows the language applied by then.
    TLangRes CaptionRes; // the language's name
    // Not the language index: German is language 1 with image 2, development is language 2 with
    // image 1.
    int FlagImageIndex;
    // Two letters, de or en; the development language shares en with English.
    QString InternetSuffix;
    bool DevOnly;        // not offered by the language choice
};

// The resource's text in the current language, or its base text.
QString LoadLangText(const TLangRes& res);
// The resource's text in a given language (clamped), whatever the current language is: for
// names stored in one language and looked up under another.
QString LoadLangTextIn(const TLangRes& res, int language);
// Replaces each "%s" or "%d" of text, in order, by the next argument.
QString FillPlaceholders(const QString& text, std::initializer_list<QString> args);
// The items of an item-list text ("a","b,c" -> a | b,c).
QStringList LangTextItems(const QString& commaText);

// Anything outside 0 to 2 gives English, so a damaged stored value still leads to a usable
// language.
int ClampLanguage(int index);
// Clamps the index itself, so an unknown index gives the description of English.
TLanguageInfo GetLanguageInfo(int index);
// Falls back to the English suffix when a description has an empty one, so the result can be used
// without a test.
QString GetInternetSuffix(int index);
// The language applied at start; 0 until SetLanguage runs.
int CurrentLanguage();
// Applies the table for ClampLanguage(index), stores it as the current language, applies the
// format settings and returns the applied index. Called by the start-up before any window.
int SetLanguage(int index);

// The process-wide date, time and number formats. Patterns use the program's pattern language
// (core/ucQuvDateTime.h).
struct TFormatSettings {
    // These initial values hold until the first ApplyFormatSettings. They equal what a date value
    // of 0 and a point as decimal separator would give, apart from the locale's thousands
    // separator.
    QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    // ApplyFormatSettings gives it the same pattern as the short date, so the two differ only if
    // code sets them apart.
    QString LongDateFormat = QStringLiteral("yyyy-MM-dd");
    // Kept beside the pattern, which already contains it. ApplyFormatSettings takes both from one
    // table entry, so that dd.MM.yyyy comes with a point and dd/MM/yyyy with a slash.
    QChar DateSeparator = QLatin1Char('-');
    QString ShortTimeFormat = QStringLiteral("HH:mm");
    QString LongTimeFormat = QStringLiteral("HH:mm:ss");
    QChar TimeSeparator = QLatin1Char(':');
    // Comes from the configuration, not from Locale, so it may differ from what Locale itself
    // would use.
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QLocale Locale;  // month and day names, thousands separator
};
// The reference is to the one object that ApplyFormatSettings assigns over, so a reference kept by
// a caller shows the new values afterwards. Copy it where the formats must stay the same through a
// longer job.
const TFormatSettings& FormatSettings();
// From the registry configuration (LocDate, LocDecimalSeparator); run by every SetLanguage.
void ApplyFormatSettings();
// Takes the two values directly and leaves the registry configuration alone, so a later
// SetLanguage goes back to the configured ones. A locDate outside 1 to 5 counts as 0, and every
// locDecimalSeparator but 1 gives a point.
void ApplyFormatSettings(int locDate, int locDecimalSeparator);
// The date pattern of a LocDate value 0..5; empty for any other value.
QString DateFormatPattern(int index);

// The rows of the table, named by their English text (a duplicate text carries its number).
inline constexpr TLangRes ltBasicSettings_2{2, "Basic settings"};
// The table's text wins over the base text once a language is applied, in English as well. A
// wording changed only here therefore shows only before SetLanguage or when the row is missing.
inline constexpr TLangRes ltDeviceInformation{4, "Device information"};
inline constexpr TLangRes ltModel_5{5, "Model"};
inline constexpr TLangRes ltFirmware_6{6, "Firmware"};
inline constexpr TLangRes ltNotes{8, "Notes"};
inline constexpr TLangRes ltCode{9, "Code"};
// Activate exists as 10 and as 74. Equal English texts keep separate numbers, so each place can
// have its own German wording; do not merge them because the base texts match.
inline constexpr TLangRes ltActivate_10{10, "Activate"};
inline constexpr TLangRes ltDeactivate_11{11, "Deactivate"};
// The compiler joins the pieces without a blank. The break falls inside a word here, so adding a
// space at the seam would show in the text.
inline constexpr TLangRes ltTheBLEModuleCanBe{12,
    "The BLE module can be switched on and off using the logger’s blue button or via [act"
    "ivate] and [deactivate]. During operation, [time-controlled connection] under [BLE -"
    "> data transfer] should be turned off."};
inline constexpr TLangRes ltDisplaySettings{15, "Display settings"};
inline constexpr TLangRes ltChannelSettings{16, "Channel settings"};
inline constexpr TLangRes ltThresholdSettings{17, "Threshold settings"};
inline constexpr TLangRes ltBLESettings_18{18, "BLE settings"};
inline constexpr TLangRes ltWiFiSettings_19{19, "Wi-Fi settings"};
// The blank at the end belongs to the text, and LoadLangText does not trim it. Number 378 has the
// same words without it, so the two do not compare equal.
inline constexpr TLangRes ltDeviceConfiguration_20{20, "Device configuration "};
inline constexpr TLangRes ltRecording_21{21, "Recording "};
inline constexpr TLangRes ltCalibration_22{22, "Calibration "};
inline constexpr TLangRes ltWarning{23, "Warning"};
inline constexpr TLangRes ltRecordingCondition{25, "Recording condition"};
inline constexpr TLangRes ltAlarmCondition{26, "Alarm condition"};
inline constexpr TLangRes ltT1{27, "T1"};
inline constexpr TLangRes ltT2{28, "T2"};
inline constexpr TLangRes ltCrossChannel{29, "Cross-channel"};
inline constexpr TLangRes ltBLECondition{30, "BLE condition"};
// The same words also occur as entries of the item lists 186 and 209. A changed wording has to be
// made in all of them to stay uniform.
inline constexpr TLangRes ltClosed0V{31, "closed (0 V)"};
inline constexpr TLangRes ltOpen3V{32, "open (3 V)"};
inline constexpr TLangRes ltThisDataHasNotBeen{33, "This data has not been loaded yet."};
inline constexpr TLangRes ltGain_34{34, "Gain"};
inline constexpr TLangRes ltID_35{35, "ID"};
inline constexpr TLangRes ltTODOSExValidationFailed{37, "TO-DO: SExValidationFailed"};
inline constexpr TLangRes ltWrite{39, "Write"};
inline constexpr TLangRes ltControlTheBLEModulesStatus{40,
    "Control the BLE module’s status via [activate] or [deactivate] with direct feedback"};
inline constexpr TLangRes ltState_41{41, "State"};
inline constexpr TLangRes ltModule{42, "Module"};
inline constexpr TLangRes ltBLEInfo{44, "BLE info"};
inline constexpr TLangRes ltBLEConnectionInfo{45, "BLE connection info"};
inline constexpr TLangRes ltAutomaticConnect{46, "Automatic connect"};
inline constexpr TLangRes ltDays{47, "Days"};
inline constexpr TLangRes ltCurrentReadings{49, "Current readings"};
inline constexpr TLangRes ltRecordingStatus{52, "Recording status"};
inline constexpr TLangRes ltThresholds_53{53, "Thresholds"};
inline constexpr TLangRes ltTimeOffsetQUVPC{54, "Time offset (QUV-PC)"};
inline constexpr TLangRes ltStartMode{55, "Start mode"};
inline constexpr TLangRes ltOn{56, "On"};
inline constexpr TLangRes ltOff_57{57, "Off"};
inline constexpr TLangRes ltRecordingControl_58{58, "Recording control"};
// The name is built from the English words and has no effect on the lookup, which goes by the
// number 59 alone.
inline constexpr TLangRes ltMeasurementParametersToBeRecorded{59,
    "Measurement parameters to be recorded"};
inline constexpr TLangRes ltSetTheCustomBaseQuantity{61,
    "Set the custom base quantity and output quantity for each measurement channel"};
inline constexpr TLangRes ltEffectiveQuantitySettings{62, "Effective quantity settings"};
inline constexpr TLangRes ltCustomBaseQuantity{63, "Custom base quantity"};
inline constexpr TLangRes ltCustomOutputQuantity{64, "Custom output quantity"};
inline constexpr TLangRes ltTestTheWiFiModule{66,
    "Test the Wi-Fi module configuration and view the connection status directly "};
// The text quotes the captions Activate, Deactivate, Result and Status code. They are written out,
// not looked up, so renaming a caption leaves this text behind.
inline constexpr TLangRes ltClickActivateToTestThe{67,
    "Click \"Activate\" to test the Wi-Fi module configuration. The meaning of the values s"
    "hown in \"Result\" and \"Status code\" is described in the manual \"Supplementary Quick G"
    "uide QUVN7W in the Wi-Fi Network\". After the test, switch the module off again using"
    " \"Deactivate\". If the test is unsuccessful, you can adjust the network settings on t"
    "he right. These settings are normally configured in the \"Device configuration\" wizar"
    "d. "};
inline constexpr TLangRes ltWiFiVersion{68, "Wi-Fi version"};
inline constexpr TLangRes ltState_69{69, "State"};
inline constexpr TLangRes ltResult{70, "Result"};
inline constexpr TLangRes ltStateCode{71, "State code"};
inline constexpr TLangRes ltWiFiModuleInfo{72, "Wi-Fi module info"};
inline constexpr TLangRes ltMAC{73, "MAC"};
inline constexpr TLangRes ltActivate_74{74, "Activate"};
inline constexpr TLangRes ltDeactivate_75{75, "Deactivate"};
inline constexpr TLangRes ltBLESettings_77{77, "BLE settings"};
inline constexpr TLangRes ltBLEVersion{78, "BLE version"};
// The name stem is cut before the words that matter: 80 is graph 1 and 81 is graph 2. Only the
// number in the name tells them apart.
inline constexpr TLangRes ltSetChannelsAxesRangeAnd_80{80,
    "Set channels, axes, range, and style for graph 1 of 2 "};
inline constexpr TLangRes ltSetChannelsAxesRangeAnd_81{81,
    "Set channels, axes, range, and style for graph 2 of 2 "};
inline constexpr TLangRes ltWiFiNetworkSettings{82, "Wi-Fi network settings"};
inline constexpr TLangRes ltConfigureTheWiFiModules{83,
    "Configure the Wi-Fi module’s network settings"};
inline constexpr TLangRes ltWriteKey{84, "Write key"};
// The limit is an argument, not part of the text: FillPlaceholders with "32" gives (max. 32
// characters). The argument is a QString even for %d, so the caller converts the number first.
inline constexpr TLangRes ltMaxCharacters{85, "(max. %d characters)"};
// Takes one argument like number 85, while number 87 has the same hint without a limit and takes
// none.
inline constexpr TLangRes ltWriteOnlyMaxCharacters{86, "(write-only, max. %d characters)"};
inline constexpr TLangRes ltWriteOnly{87, "(write-only)"};
inline constexpr TLangRes ltNetwork{88, "Network"};
inline constexpr TLangRes ltURL{89, "URL"};
inline constexpr TLangRes ltLocalIPs{90, "Local IPs"};
inline constexpr TLangRes ltNetworkSSID{91, "Network (SSID)"};
inline constexpr TLangRes ltNetworkKeyWPA2{92, "Network key (WPA2)"};
inline constexpr TLangRes ltServerNameIP{93, "Server name / IP"};
inline constexpr TLangRes ltDestination{94, "Destination"};
inline constexpr TLangRes ltMeasurementChannelSettings{95, "Measurement channel settings"};
inline constexpr TLangRes ltYAxis{96, "Y-axis"};
inline constexpr TLangRes ltMinimum{97, "minimum"};
inline constexpr TLangRes ltStepSize{98, "step size"};
inline constexpr TLangRes ltNumberFormat_99{99, "Number format"};
inline constexpr TLangRes ltMaximum{100, "maximum"};
inline constexpr TLangRes ltID_101{101, "ID"};
inline constexpr TLangRes ltName_102{102, "Name"};
inline constexpr TLangRes ltUnit_103{103, "Unit"};
inline constexpr TLangRes ltFormat_104{104, "Format"};
inline constexpr TLangRes ltCalibrated{105, "Calibrated"};
// Lower case, as are 107, 345 and 346, whereas the answers 591 and 592 begin with a capital.
// Choose by where the word stands, not by the English name.
inline constexpr TLangRes ltYes_106{106, "yes"};
inline constexpr TLangRes ltNo_107{107, "no"};
inline constexpr TLangRes ltNotEditable{108, "not editable"};
inline constexpr TLangRes ltDaylightSavingTimeScheme{109, "Daylight-saving time scheme"};
// An item list of two entries: LangTextItems gives off at position 0 and 2000/84/EG at position 1.
// A translation has to keep the number and order of the items, since a position means nothing
// without them.
inline constexpr TLangRes ltOff200084EG{110, "\"off\",\"2000/84/EG\""};
inline constexpr TLangRes ltSetBasicDisplaySettings{111, "Set basic display settings "};
inline constexpr TLangRes ltLoggerName{112, "Logger name"};
inline constexpr TLangRes ltDisplayBasicSettings{113, "Display basic settings"};
inline constexpr TLangRes ltTimeout{114, "Timeout"};
inline constexpr TLangRes ltDisplayOffS{115, "Display off (s)"};
inline constexpr TLangRes ltRestartWithLogoS{116, "Restart with logo (s)"};
inline constexpr TLangRes ltMiscellaneous{117, "Miscellaneous"};
inline constexpr TLangRes ltAlternativeLogo{118, "Alternative logo"};
inline constexpr TLangRes ltChannelList{119, "Channel list"};
inline constexpr TLangRes ltRow{120, "Row"};
inline constexpr TLangRes ltDisplaySettingsStartupScreen{121, "Display settings: startup screen"};
inline constexpr TLangRes ltDisplaySettingsGraph{122, "Display settings: Graph"};
inline constexpr TLangRes ltChannelsToDisplay{123, "Channels to display"};
inline constexpr TLangRes ltChannel_124{124, "Channel"};
inline constexpr TLangRes ltColor_125{125, "Color"};
inline constexpr TLangRes ltCurve{126, "Curve"};
inline constexpr TLangRes ltLineWidth{127, "Line width"};
inline constexpr TLangRes ltCalculationWizard{129, "Calculation wizard"};
// A complete sentence without a placeholder; which channel is meant does not come from this text.
inline constexpr TLangRes ltGainAndOffsetCannotBe{130, "Gain and offset cannot be calculated!"};
inline constexpr TLangRes ltBasicInformation{132, "Basic information"};
inline constexpr TLangRes ltName_133{133, "Name"};
inline constexpr TLangRes ltUnit_134{134, "Unit"};
inline constexpr TLangRes ltDisplayFormat{135, "Display format"};
inline constexpr TLangRes ltCustomSettings{136, "Custom settings"};
inline constexpr TLangRes ltUseCustomSettings{137, "Use custom settings"};
inline constexpr TLangRes ltCustomBaseQuantitySettings{138, "Custom base quantity settings"};
inline constexpr TLangRes ltFactorySettings{139, "Factory settings"};
inline constexpr TLangRes ltCustomOutputQuantitySettings{140, "Custom output quantity settings"};
inline constexpr TLangRes ltOutputQuantity{141, "Output quantity"};
inline constexpr TLangRes ltGain_142{142, "Gain"};
inline constexpr TLangRes ltOffset{143, "Offset"};
inline constexpr TLangRes ltBasicSettings_145{145, "Basic settings"};
inline constexpr TLangRes ltSetTheDataLoggersBasic{146, "Set the data logger’s basic settings "};
inline constexpr TLangRes ltTargetValue{148, "Target value "};
inline constexpr TLangRes ltActualValue_149{149, "Actual value"};
inline constexpr TLangRes ltBluetoothConfigurationPassword{151,
    "Bluetooth configuration: password"};
// The break splits the word password between the two pieces, so neither piece may gain a blank at
// the seam.
inline constexpr TLangRes ltIfYouWantToConnect{152,
    "If you want to connect the data logger to the QUV app, you can set a Bluetooth passw"
    "ord here."};
// Lower case without a colon. Numbers 199 and 200 are the same words with one, and 586 and 587
// begin with a capital.
inline constexpr TLangRes ltFrom_153{153, "from"};
inline constexpr TLangRes ltTo_154{154, "to"};
inline constexpr TLangRes ltPassword{155, "Password"};
// The lt prefix is what allows a name to go on with a digit here, since an identifier cannot begin
// with one.
inline constexpr TLangRes lt4Digits{156, "(4 digits)"};
inline constexpr TLangRes ltDataTransferToTheQUV{157, "Data transfer to the QUV base station"};
// The two asterisks point to number 366, whose text begins with the same mark. Both go together:
// one shown without the other leaves a mark that leads nowhere.
inline constexpr TLangRes ltAutomaticallySendOnlineValuesWhen{158,
    "Automatically send online values when a connection exists**"};
// 159 speaks of online values and 161 of a full memory page. The name stems are equal, so check
// the number when using one.
inline constexpr TLangRes ltAutomaticallyEstablishAConnectionWhen_159{159,
    "Automatically establish a connection when online values are available"};
inline constexpr TLangRes ltAutomaticallySendFullMemoryPages{160,
    "Automatically send full memory pages when a connection exists"};
inline constexpr TLangRes ltAutomaticallyEstablishAConnectionWhen_161{161,
    "Automatically establish a connection when a memory page is full"};
inline constexpr TLangRes ltConnectionTest{162, "Connection test"};
inline constexpr TLangRes ltBluetoothConfigurationNotes{163, "Bluetooth configuration: notes"};
inline constexpr TLangRes ltInTheNextStepsYou{164,
    "In the next steps you can set the Bluetooth options. Here is some preliminary inform"
    "ation."};
inline constexpr TLangRes ltBluetoothConfigurationScheduledBroadcasting{165,
    "Bluetooth configuration: scheduled broadcasting"};
// 166 is about offering a Bluetooth connection and 176 about connecting to Wi-Fi, although the
// names differ only in the number.
inline constexpr TLangRes ltDefineWhetherAndWhenThe_166{166,
    "Define whether and when the data logger should automatically offer a connection (bro"
    "adcasting)."};
inline constexpr TLangRes ltBluetoothConfigurationDataTransferTo{167,
    "Bluetooth configuration: data transfer to the QUV base station"};
inline constexpr TLangRes ltIfYouUseTheData{168,
    "If you use the data logger together with an QUV base station, define here which data"
    " should be transmitted."};
inline constexpr TLangRes ltOptions{169, "Options"};
inline constexpr TLangRes ltTimeFrameConfiguration{170, "Time frame configuration"};
inline constexpr TLangRes ltOff_171{171, "Off"};
inline constexpr TLangRes ltWiFiSettings_172{172, "Wi-Fi settings"};
inline constexpr TLangRes ltTimeWindow1{173, "Time window 1"};
inline constexpr TLangRes ltTimeWindow2{174, "Time window 2"};
inline constexpr TLangRes ltWiFiDataTransfer{175, "Wi-Fi data transfer"};
inline constexpr TLangRes ltDefineWhetherAndWhenThe_176{176,
    "Define whether and when the data logger should connect to Wi-Fi to send the measurem"
    "ents."};
inline constexpr TLangRes ltPowerSavingMode{177, "Power-saving mode"};
inline constexpr TLangRes ltAutomaticallySwitchOnWiFi{178,
    "Automatically switch on Wi-Fi after a power-on reset"};
// The line breaks are part of the text and make two paragraphs. The option name it quotes is
// shorter than the caption in number 197, so a search for the full caption does not find this
// place.
inline constexpr TLangRes ltBecauseAWiFiConnection{179,
    "Because a Wi-Fi connection requires comparatively more energy, you can optimize batt"
    "ery consumption with a configuration adapted to your use case.\n\nImmediate transmissi"
    "on of every reading via Wi-Fi is not possible. Typically, only full memory pages are"
    " transferred. With the “Every full hour” option, however, all new readings are trans"
    "ferred even if the memory page is not yet full."};
// FillPlaceholders replaces only the %s: with "12" it gives [B]12 h[/B] at the end. The [B] marks
// pass through unchanged, so the place that shows the text has to understand them.
inline constexpr TLangRes ltEstimatedTimeUntilAPage{180,
    "* Estimated time until a page is full: [B]%s h[/B]"};
inline constexpr TLangRes ltConnectionSchedule{181, "Connection schedule "};
// Lower case, while 57 and 171 are written Off. Numbers 348 and 350 are lower case again.
inline constexpr TLangRes ltOff_182{182, "off"};
inline constexpr TLangRes ltOnceEveryFullHourFor{183, "Once every full hour for 5 min"};
inline constexpr TLangRes ltTimeFrame{184, "Time frame"};
inline constexpr TLangRes ltOnAlarm{185, "on alarm"};
// Two quoted entries: position 0 is closed and position 1 is open. Number 209 carries the same
// list, so a change of order has to reach both.
inline constexpr TLangRes ltClosed0VOpen3_186{186, "\"closed (0 V)\",\"open (3 V)\""};
// Four entries, positions 0 to 3. The same words stand alone, in the same order, as the numbers
// 341 to 344.
inline constexpr TLangRes ltNeverLikeAlarmLikeRecording{187,
    "\"never\",\"like alarm\",\"like recording\",\"always\""};
// The seven days take consecutive numbers from Sunday at 188 to Saturday at 194. Qt counts Monday
// as 1 and Sunday as 7, so its day modulo 7 is the distance from 188: Wednesday, 3, gives 191, and
// Sunday, 7, gives 188.
inline constexpr TLangRes ltSunday{188, "Sunday"};
inline constexpr TLangRes ltMonday{189, "Monday"};
inline constexpr TLangRes ltTuesday{190, "Tuesday"};
inline constexpr TLangRes ltWednesday{191, "Wednesday"};
inline constexpr TLangRes ltThursday{192, "Thursday"};
inline constexpr TLangRes ltFriday{193, "Friday"};
inline constexpr TLangRes ltSaturday{194, "Saturday"};
inline constexpr TLangRes ltAutomaticWiFiConnection{195, "Automatic Wi-Fi connection "};
inline constexpr TLangRes ltWhenAMemoryPageIs{196, "When a memory page is full "};
inline constexpr TLangRes ltEveryFullHourForUp{197, "Every full hour for up to 5 min "};
inline constexpr TLangRes ltAccordingToTheScheduleOn{198,
    "According to the schedule on the right "};
// The colon is in the text, so nothing should add another one behind it.
inline constexpr TLangRes ltFrom_199{199, "from:"};
inline constexpr TLangRes ltTo_200{200, "to:"};
// Its counterpart for the start time is number 235, well apart from this one; the two sentences
// differ only in that word.
inline constexpr TLangRes ltAbortedBecauseTheStopTime{201,
    "Aborted because the stop time is invalid!"};
inline constexpr TLangRes ltSensors{202, "Sensors"};
inline constexpr TLangRes ltImmediateStart{203, "Immediate start"};
inline constexpr TLangRes ltStartDateTime{204, "Start date/time"};
inline constexpr TLangRes ltStartTimeOptions{205, "Start time options"};
inline constexpr TLangRes ltStopAt_206{206, "Stop at"};
inline constexpr TLangRes ltStartAndStopViaButton{207, "Start and stop via button"};
inline constexpr TLangRes ltStartAndStopViaControl{208, "Start and stop via control input"};
inline constexpr TLangRes ltClosed0VOpen3_209{209, "\"closed (0 V)\",\"open (3 V)\""};
inline constexpr TLangRes ltIfAvailable{210, "(if available)"};
inline constexpr TLangRes ltFastPeak{211, "Fast peak:"};
inline constexpr TLangRes ltStartOptions{212, "Start options"};
inline constexpr TLangRes ltConsiderThreshold{213, "Consider threshold"};
// Eight entries, positions 0 to 7, from always to never. The quotes are needed because the sixth
// entry, start > T1, stop < T2, holds a comma itself: split at every comma, the text would fall
// into nine parts.
inline constexpr TLangRes ltAlwaysLtT2GtT2{214,
    "\"always\",\"< T2\",\"> T2\",\"> T1 and < T2\",\"< T1 or > T2\",\"start > T1, stop < T2\",\"thres"
    "hold of another channel\",\"never\""};
// Six entries, positions 0 to 5. Position 1 means < T1 here but < T2 in number 214, so a position
// from one list must not be used in the other.
inline constexpr TLangRes ltOffLtT1GtT1{215,
    "\"Off\",\"< T1\",\"> T1\",\"> T1 and < T2\",\"< T1 or > T2\",\"Start > T1, stop < T2\""};
// From here on the numbers go on with gaps, such as 217, which has no constant. A gap is harmless:
// the index holds 0 for a number without a row.
inline constexpr TLangRes ltAlarmOutput{216, "Alarm output"};
inline constexpr TLangRes ltActualValue_218{218, "Actual value"};
inline constexpr TLangRes ltMeasurement{219, "Measurement"};
inline constexpr TLangRes ltApplyCalibration{220, "Apply calibration "};
inline constexpr TLangRes ltUseCalibration{221, "Use calibration"};
inline constexpr TLangRes ltPleaseChooseANameAnd{223,
    "Please choose a name and location for the configuration file:"};
inline constexpr TLangRes ltSensorSelection{225, "Sensor selection"};
inline constexpr TLangRes ltForEachSensorOrChannel{226,
    "For each sensor or channel, choose the desired sampling rate or disable it if it sho"
    "uld not be recorded."};
inline constexpr TLangRes ltUseThresholds{227, "Use thresholds?"};
inline constexpr TLangRes ltUsingThresholdsCanTriggerAlarms{228,
    "Using thresholds can trigger alarms and control the sensors’ recording behavior. Cho"
    "ose here whether you want to use thresholds."};
inline constexpr TLangRes ltWouldYouLikeToDefine{229, "Would you like to define thresholds?"};
inline constexpr TLangRes ltDoNotUseThresholds{230, "Do not use thresholds"};
inline constexpr TLangRes ltSetThresholds{231, "Set thresholds "};
inline constexpr TLangRes ltRecordingStartAndStopTime{232, "Recording start and stop time"};
inline constexpr TLangRes ltHereYouCanDefineWhen{233,
    "Here you can define when the recording should start and stop."};
inline constexpr TLangRes ltRecordingControl_234{234, "Recording control"};
inline constexpr TLangRes ltAbortedBecauseTheStartTime{235,
    "Aborted because the start time is invalid!"};
// In a Qt button or menu text the & marks the shortcut letter and is not drawn. This one and
// number 238 both claim C, so in one window they would share Alt+C.
inline constexpr TLangRes ltClose{237, "&Close"};
// For places where Qt does not interpret the &, numbers 594 and 663 give the same word without it.
inline constexpr TLangRes ltCancel_238{238, "&Cancel"};
inline constexpr TLangRes ltLoadStoredSettings{239, "Load stored settings"};
inline constexpr TLangRes ltLoadDeviceSettings{240, "Load device settings"};
inline constexpr TLangRes ltSelectSectionsToBeApplied{241, "Select sections to be applied"};
inline constexpr TLangRes ltSelectSectionsToBeLoaded{242, "Select sections to be loaded"};
inline constexpr TLangRes ltSelectSectionsToBeSaved{243, "Select sections to be saved"};
// Begins with an asterisk as a footnote. This one speaks of a file, number 245 of sections still
// to be read from the logger.
inline constexpr TLangRes ltGreyedOutItemsAreNot{244,
    "* Greyed out items are not present in the file."};
inline constexpr TLangRes ltGreyedOutItemsNeedTo{245,
    "* Greyed out items need to be read out first."};
inline constexpr TLangRes ltChannelCalibration{247, "Channel calibration"};
inline constexpr TLangRes ltReferencePoint1{248, "Reference point 1"};
// Setpoint appears as 249 and 253, following the captions for reference points 1 and 2 at 248 and
// 252.
inline constexpr TLangRes ltSetpoint_249{249, "Setpoint"};
inline constexpr TLangRes ltActualValue_250{250, "Actual value"};
inline constexpr TLangRes ltMeasure{251, "Measure"};
inline constexpr TLangRes ltReferencePoint2{252, "Reference point 2"};
inline constexpr TLangRes ltSetpoint_253{253, "Setpoint"};
inline constexpr TLangRes ltRecordingIsActiveToPerform{255,
    "Recording is active. To perform this action, stop the recording first."};
// The \n makes a second line for the warning. A label or message box has to allow more than one
// line to show it whole.
inline constexpr TLangRes ltDoYouReallyWantTo{257,
    "Do you really want to format the memory?\nThis process must not be interrupted!"};
inline constexpr TLangRes ltThisWillReadDataFrom{258,
    "This will read data from the data logger’s memory.\nTo read data from the SD card,\nus"
    "e the Cardora program under External tools."};
// Word for word the same as number 709; each number is looked up on its own.
inline constexpr TLangRes ltDataLoggerConfigurationFiles_259{259,
    "Data logger configuration files"};
inline constexpr TLangRes ltPleaseChooseAConfigurationFile{260,
    "Please choose a configuration file to create the virtual data logger:"};
// Says that the port is gone, while number 710, with the same name stem, says that it is back.
// Mixing the two numbers would tell the user the opposite.
inline constexpr TLangRes ltTheDevicesCOMPortIs_261{261,
    "The device’s COM port is no longer active. Please connect the device to enable the c"
    "ontrols again!"};
inline constexpr TLangRes ltTheSelectedFunctionalityIsPlanned{263,
    "The selected functionality is planned but not yet implemented!"};
inline constexpr TLangRes ltViews{264, "Views"};
inline constexpr TLangRes ltWelcome{265, "Welcome"};
inline constexpr TLangRes ltDataLoggers{266, "Data loggers"};
inline constexpr TLangRes ltDataFiles{267, "Data files"};
inline constexpr TLangRes ltSaveAbortedNoChangesOr{269, "Save aborted. No changes or errors."};
// Carries the shortcut mark; 436 and 520 are the same word without it.
inline constexpr TLangRes ltHelp_270{270, "&Help"};
inline constexpr TLangRes ltBack{271, "&Back"};
inline constexpr TLangRes ltNext{272, "&Next"};
inline constexpr TLangRes ltFinish{273, "&Finish"};
// The answers Yes and No are explained in the sentence itself, so it needs buttons with just those
// meanings.
inline constexpr TLangRes ltQUVSoftwareHasBeenNewly{275,
    "QUV software has been newly installed.\nUse the previous settings (Yes) or apply the "
    "default settings (No)?"};
inline constexpr TLangRes ltRecordingStarts{277, "Recording starts"};
inline constexpr TLangRes ltRecordingActive{278, "Recording active"};
inline constexpr TLangRes ltReady{279, "Ready"};
inline constexpr TLangRes ltFreeMemory{280, "Free memory"};
inline constexpr TLangRes ltRecording_281{281, "Recording"};
inline constexpr TLangRes ltInactive_282{282, "Inactive "};
inline constexpr TLangRes ltWizards{284, "Wizards "};
inline constexpr TLangRes ltConfigurationManagement{285, "Configuration management "};
inline constexpr TLangRes ltSupport{286, "Support"};
// Ends in a question about changing the view, so it needs a yes or no answer and not a plain
// notice.
inline constexpr TLangRes ltAllDataFilesHaveBeen{287,
    "All data files have been successfully read out. Would you like to switch to the data"
    " files view?"};
inline constexpr TLangRes ltDeviceConfigurationChangesPending{288,
    "Device configuration changes pending"};
// Yes means discarding the changes, since the question is whether to discard them. Buttons and
// their handling have to follow that sense.
inline constexpr TLangRes ltThereAreConfigurationChangesThat{289,
    "There are configuration changes that have not been applied to the data logger yet.\nD"
    "iscard these changes and return to the logger overview?"};
inline constexpr TLangRes ltApplyToDataLogger_290{290, "Apply to data logger"};
// Takes three arguments in order: "1", "2" and "3" give Version 1.2.3. With only two arguments the
// last %d would stay in the text.
inline constexpr TLangRes ltVersion{292, "Version %d.%d.%d"};
inline constexpr TLangRes ltToolbar{294, "Toolbar"};
inline constexpr TLangRes ltFileName{296, "File name"};
inline constexpr TLangRes ltRecordingEnd{297, "Recording end"};
inline constexpr TLangRes ltMeasuredValues{298, "Measured values"};
inline constexpr TLangRes ltFirstMeasurement{299, "First measurement"};
inline constexpr TLangRes ltLastMeasurement{300, "Last measurement"};
inline constexpr TLangRes ltDataSource{301, "Data source"};
inline constexpr TLangRes ltSortData{302, "Sort data"};
inline constexpr TLangRes ltView{303, "View"};
inline constexpr TLangRes ltTools_304{304, "Tools"};
inline constexpr TLangRes ltExport{305, "Export"};
inline constexpr TLangRes ltID_306{306, "ID"};
inline constexpr TLangRes ltName_307{307, "Name"};
inline constexpr TLangRes ltRecordingStart{308, "Recording start"};
inline constexpr TLangRes ltChannel_309{309, "Channel"};
inline constexpr TLangRes ltUnit_310{310, "Unit"};
inline constexpr TLangRes ltModel_311{311, "Model"};
inline constexpr TLangRes ltSerialNumber_312{312, "Serial number"};
inline constexpr TLangRes ltChartExport{314, "Chart export"};
inline constexpr TLangRes ltDateTime_315{315, "Date/time"};
inline constexpr TLangRes ltRealTimeSettings{316, "Real-time settings"};
inline constexpr TLangRes ltChartTools{317, "Chart tools"};
inline constexpr TLangRes ltViewerOptions{319, "Viewer options"};
inline constexpr TLangRes ltShowConnectionLog{320, "Show connection log"};
inline constexpr TLangRes ltAllowInternetConnectionForEnhanced{321,
    "Allow internet connection for enhanced application functionality"};
inline constexpr TLangRes ltShowTheRangeSelectionDialog{322,
    "Show the range selection dialog when values exceed:"};
inline constexpr TLangRes ltDoNotShowTheImportant{323,
    "Do not show the important message on startup."};
inline constexpr TLangRes ltGeneralOptions{324, "General options"};
inline constexpr TLangRes ltQUVFile{326, "QUV file"};
inline constexpr TLangRes ltQUVTemplate{327, "QUV template"};
// The quotes around the name are part of the text, so the file name is passed without any. Number
// 1806 says much the same but ends with a full stop.
inline constexpr TLangRes ltCannotOpenFile{328, "Cannot open file \"%s\"!"};
// Ends with a colon and has no placeholder, so the location has to be added after the looked-up
// text.
inline constexpr TLangRes ltTheFileWasExportedTo{330,
    "The file was exported to the following location:"};
// The entries from 332 to 340 are single texts for the conditions listed in number 214. Names use
// Lt and Gt because an identifier cannot hold the signs.
inline constexpr TLangRes ltLtT2{332, "< T2"};
inline constexpr TLangRes ltGtT2{333, "> T2"};
inline constexpr TLangRes ltLtT1{334, "< T1"};
inline constexpr TLangRes ltGtT1{335, "> T1"};
inline constexpr TLangRes ltGtT1AndLtT2{336, "> T1 and < T2"};
inline constexpr TLangRes ltLtT1OrGtT2{337, "< T1 or > T2"};
// Written with a small s, while the last entry of list 215 begins with a capital. Comparing the
// two as texts would fail.
inline constexpr TLangRes ltStartGtT1StopLt{338, "start > T1, stop < T2"};
inline constexpr TLangRes ltThresholdOfAnotherChannel{339, "threshold of another channel "};
// Never has the numbers 340 and 341: the first follows the threshold conditions, the second opens
// the run from never to always that matches list 187.
inline constexpr TLangRes ltNever_340{340, "never"};
inline constexpr TLangRes ltNever_341{341, "never"};
inline constexpr TLangRes ltLikeAlarm{342, "like alarm"};
inline constexpr TLangRes ltLikeRecording{343, "like recording"};
inline constexpr TLangRes ltAlways_344{344, "always"};
inline constexpr TLangRes ltYes_345{345, "yes"};
inline constexpr TLangRes ltNo_346{346, "no"};
inline constexpr TLangRes ltAlways_347{347, "always"};
inline constexpr TLangRes ltOff_348{348, "off"};
inline constexpr TLangRes ltOff_350{350, "off"};
// States a rule that depends on how the logger is used, so it can only advise: the text itself
// does not stop a password from being set.
inline constexpr TLangRes ltAPasswordMayOnlyBe{352,
    "A password may only be set if BLE is used exclusively with the QUV app. If an QUV ba"
    "se station (Vexabox) is used, no password may be used."};
inline constexpr TLangRes ltRecordingRegardlessOfTheOption{353,
    "Recording (regardless of the option selected above) starts only after the data logge"
    "r has been put into standby using the start command. The start command can be sent a"
    "t the end of this wizard or later to the logger. In standby, the data logger will co"
    "nsume slightly more power even if recording has not yet started.\n\nYou can also start"
    " the recording using the blue button on the data logger. In this case, the options a"
    "bove are overridden."};
// This literal mixes long dashes and curly quotes, all beyond ASCII. It stays readable only when
// converted as UTF-8, as LoadLangText does.
inline constexpr TLangRes ltInConnectionWithTheQUV{354,
    "In connection with the QUV app, scheduled broadcasting is particularly useful when m"
    "easurements are to be read out regularly via the QUV app—especially if the data logg"
    "er is installed in a hard-to-reach location.\n\nWith an QUV base station, scheduled br"
    "oadcasting is useful if the base station is only near the data logger at certain tim"
    "es or if data transmission should be avoided at certain times. However, if you want "
    "measurements to be transmitted immediately when they become available, you can set t"
    "his in the next step and select the “off” option here."};
inline constexpr TLangRes ltRecordingWizard{355, "Recording wizard "};
inline constexpr TLangRes ltCalibrationWizard{357, "Calibration wizard "};
inline constexpr TLangRes ltTwoPointCalibration{358, "Two-point calibration "};
inline constexpr TLangRes ltCaptureTwoReferencePointsP1{359,
    "Capture two reference points (P1/P2) per channel; gain and offset are computed autom"
    "atically. "};
inline constexpr TLangRes ltYouCanDefineAChannels{361,
    "You can define a channel’s threshold exceedance as a “cross-channel” threshold to in"
    "fluence the recording of another sensor.\n\nFor example, you can ensure that a specifi"
    "c sensor records only as long as another sensor exceeds its threshold (defined as a "
    "“cross-channel” threshold)."};
inline constexpr TLangRes ltResetToDefaultValues{362, "Reset to default values"};
// Four breaks of two \n each make five paragraphs. In the development language the whole text
// shrinks to its number, 363, so a layout must not depend on its height.
inline constexpr TLangRes ltYouCanConnectTheData{363,
    "You can connect the data logger via Bluetooth (BLE) to an QUV base station and/or th"
    "e QUV app to transfer online values or recorded measurements.\n\nIn the following step"
    "s you can select the relevant options.\n\nFor a device to connect to the data logger, "
    "it must be in advertising mode (broadcasting/advertising). Broadcasting can be trigg"
    "ered by the button on the data logger or scheduled in the following steps.\n\nDuring b"
    "roadcasting, an QUV base station (Vexabox) or the QUV smartphone app can establish a"
    " BLE connection to the data logger to transfer data.\n\nWith the QUV app, connection s"
    "etup and data transfer are controlled manually."};
inline constexpr TLangRes ltIfYouConfiguredThresholdsOnly{364,
    "If you configured thresholds, only those measurements that meet the “BLE condition” "
    "are transferred as online values. Otherwise, values from all channels are transferre"
    "d."};
inline constexpr TLangRes ltPleaseNoteThatEstablishingA{365,
    "Please note that establishing a connection does not automatically transfer measureme"
    "nt data. If you use an QUV base station, specify here which data (online values and/"
    "or recorded measurements) should be transmitted."};
// The footnote to the mark at the end of number 158.
inline constexpr TLangRes ltNotYetAvailable{366, "** Not yet available"};
// Speaks of S1 and S2, while the condition texts call the thresholds T1 and T2.
inline constexpr TLangRes ltDefineTheThresholdsS1And{367,
    "Define the thresholds S1 and S2 for each measurement channel. "};
inline constexpr TLangRes ltP1Setpoint{369, "P1 setpoint"};
inline constexpr TLangRes ltP1ActualValue{370, "P1 actual value"};
inline constexpr TLangRes ltP2Setpoint{371, "P2 setpoint"};
inline constexpr TLangRes ltP2ActualValue{372, "P2 actual value"};
inline constexpr TLangRes ltTask{373, "Task"};
inline constexpr TLangRes ltThresholds_375{375, "Thresholds"};
inline constexpr TLangRes ltDataLoggerInformation{377, "Data logger information"};
// The same two words stand at 20, 378, 379, 518 and 668, the first with a blank at its end.
inline constexpr TLangRes ltDeviceConfiguration_378{378, "Device configuration"};
inline constexpr TLangRes ltDeviceConfiguration_379{379, "Device configuration"};
inline constexpr TLangRes ltRecording_380{380, "Recording"};
inline constexpr TLangRes ltCalibration_381{381, "Calibration"};
// The colour names from 383 to 395 are followed after a break by white, yellow and light blue at
// 399 to 401, so the colours do not form one unbroken run of numbers.
inline constexpr TLangRes ltBlue2{383, "Blue 2"};
inline constexpr TLangRes ltBlue3{384, "Blue 3"};
inline constexpr TLangRes ltDarkBlue{385, "Dark blue"};
inline constexpr TLangRes ltLightGreen{386, "Light green"};
inline constexpr TLangRes ltGreen2{387, "Green 2"};
inline constexpr TLangRes ltGreen3{388, "Green 3"};
inline constexpr TLangRes ltGreen4{389, "Green 4"};
inline constexpr TLangRes ltDarkGreen{390, "Dark green"};
inline constexpr TLangRes ltLightRed{391, "Light red"};
inline constexpr TLangRes ltRed2{392, "Red 2"};
inline constexpr TLangRes ltRed3{393, "Red 3"};
inline constexpr TLangRes ltDarkRed{394, "Dark red"};
inline constexpr TLangRes ltBlack{395, "Black"};
inline constexpr TLangRes ltThisChannelHasBeenAdjusted{396,
    "This channel has been adjusted (calibrated).\n\nBecause the adjustment was performed b"
    "ased on the base unit, this unit may no longer be changed.\n\nTo change the base unit,"
    " first remove the adjustment using the calibration wizard."};
inline constexpr TLangRes ltActive_397{397, "Active"};
// Three dashes. The name says only that it is a text, because the dashes give no words to build a
// name from.
inline constexpr TLangRes ltText{398, "---"};
inline constexpr TLangRes ltWhite{399, "White"};
inline constexpr TLangRes ltYellow{400, "Yellow"};
inline constexpr TLangRes ltLightBlue{401, "Light blue"};
inline constexpr TLangRes ltSelectChannelsToDisplayOn{402,
    "Select channels to display on the startup screen "};
inline constexpr TLangRes ltDisplayBasicSettingsTimeout{403, "Display basic settings: timeout"};
inline constexpr TLangRes ltStop{405, "Stop"};
inline constexpr TLangRes ltFormat_406{406, "Format"};
inline constexpr TLangRes ltCOMPort{408, "COM port"};
inline constexpr TLangRes ltConfig{409, "Config"};
inline constexpr TLangRes ltSN_410{410, "S/N"};
inline constexpr TLangRes ltNoActivePort{411, "No active port!"};
inline constexpr TLangRes ltStartType{412, "Start type"};
inline constexpr TLangRes ltNotAllSelectedDataLoggers{414,
    "Not all selected data loggers support readout during an active recording. Affected d"
    "ata loggers are ignored here. "};
inline constexpr TLangRes ltDataLoggerOptions{415, "Data logger options"};
inline constexpr TLangRes ltConfiguration{416, "Configuration "};
inline constexpr TLangRes ltRealTime{417, "Real-time"};
inline constexpr TLangRes ltStart{418, "Start"};
inline constexpr TLangRes ltReadout{419, "Readout"};
inline constexpr TLangRes ltLoadFromFile{421, "Load from file"};
inline constexpr TLangRes ltSaveToFile{422, "Save to file"};
inline constexpr TLangRes ltPrintToPDF{423, "Print to PDF"};
inline constexpr TLangRes ltConfigurationTime{425, "Configuration time:"};
// The brackets are no placeholders for FillPlaceholders, which looks only for %s and %d. They
// reach the receiver as they are and have to stay exact in a translation.
inline constexpr TLangRes ltPageTotalPages{426, "[Page #]/[Total Pages]"};
// Ends with the single ellipsis character, while 603 and 60004 end with three full stops. The
// texts look alike but do not compare equal.
inline constexpr TLangRes ltCanceling_427{427, "Canceling…"};
inline constexpr TLangRes ltExecuting{428, "Executing"};
inline constexpr TLangRes ltConfigurationHasChangedAndMust{430,
    "Configuration has changed and must be applied before it is reflected in the data log"
    "ger and the report below."};
inline constexpr TLangRes ltExit_431{431, "Exit"};
inline constexpr TLangRes ltLoadFromDataLogger{432, "Load from data logger"};
inline constexpr TLangRes ltMenu{434, "Menu"};
inline constexpr TLangRes ltSettings_435{435, "Settings"};
inline constexpr TLangRes ltHelp_436{436, "Help"};
inline constexpr TLangRes ltExternalTools{437, "External tools"};
inline constexpr TLangRes ltNotice{438, "Notice"};
inline constexpr TLangRes ltAppliedAfterRestart{439, "Applied after restart "};
inline constexpr TLangRes ltApplicationLanguage{440, "Application language:"};
inline constexpr TLangRes ltEnglish{441, "English"};
inline constexpr TLangRes ltExternalToolsAreListedBelow{442,
    "External tools are listed below and can be launched by double-click."};
inline constexpr TLangRes ltQuvoraForDataLoggers{444, "Quvora for Data Loggers"};
inline constexpr TLangRes ltEssentialSoftwareForDataManagement{445,
    "Essential software for data management and visualization."};
inline constexpr TLangRes ltSN_447{447, "S/N"};
inline constexpr TLangRes ltViewer_448{448, "Viewer"};
inline constexpr TLangRes ltQUVFolder{449, "QUV folder"};
inline constexpr TLangRes ltNewFiles{450, "New files"};
inline constexpr TLangRes ltPurgeMissing{451, "Purge missing"};
inline constexpr TLangRes ltFilterBuilder{452, "Filter builder"};
inline constexpr TLangRes ltTimeFilter{453, "Time filter"};
inline constexpr TLangRes ltRecording_454{454, "Recording"};
inline constexpr TLangRes ltChannel_455{455, "Channel"};
inline constexpr TLangRes ltUnit_456{456, "Unit"};
// Ends with a blank that sits in its own piece of the literal, so the last piece is easy to
// mistake for an empty one.
inline constexpr TLangRes ltChooseAnActionWriteTo{458,
    "Choose an action: write to the data logger, save to a file, or store it temporarily."
    " "};
inline constexpr TLangRes ltIfYouDoNotChoose{459,
    "If you do not choose an option here, the configuration will be cached and shown in t"
    "he program window. You can write it to the data logger later or save it to a file."};
inline constexpr TLangRes ltWriteConfigurationToTheData{460,
    "Write configuration to the data logger "};
inline constexpr TLangRes ltSendStartCommandToThe{461, "Send start command to the data logger "};
inline constexpr TLangRes ltSaveConfigurationToAFile{462, "Save configuration to a file… "};
// Promises that cancelling leaves the logger's configuration unchanged. Code behind the wizard has
// to keep to that: a write before the last page would make the text untrue.
inline constexpr TLangRes ltTheSettingsYouDefineIn{463,
    "The settings you define in the following steps are cached and not transferred direct"
    "ly to the data logger.\n\nAt the end of the wizard you can transfer the settings to th"
    "e data logger and/or save them to a file.\n\nYou can cancel the wizard at any time. In"
    " this case, the existing data logger configuration remains unchanged."};
inline constexpr TLangRes ltSkipThisPageNextTime{464, "Skip this page next time."};
inline constexpr TLangRes ltBeforeYouBegin{465, "Before you begin "};
inline constexpr TLangRes ltInformationAboutThisConfigurationWizard{466,
    "Information about this configuration wizard"};
inline constexpr TLangRes ltApplyConfiguration{467, "Apply configuration "};
inline constexpr TLangRes ltFile{469, "File"};
inline constexpr TLangRes ltValues{470, "Values"};
inline constexpr TLangRes ltFollowMouse{471, "Follow mouse"};
inline constexpr TLangRes ltVisibility_472{472, "Visibility"};
inline constexpr TLangRes ltMonitor_473{473, "Monitor"};
inline constexpr TLangRes ltFormat_474{474, "Format"};
inline constexpr TLangRes ltColor_475{475, "Color"};
inline constexpr TLangRes ltTools_476{476, "Tools"};
inline constexpr TLangRes ltPosition{477, "Position"};
// The four sides come in the order right, left, top, bottom. Numbers 59971 to 59974 repeat them in
// the same order.
inline constexpr TLangRes ltRight{478, "Right"};
inline constexpr TLangRes ltLeft{479, "Left"};
inline constexpr TLangRes ltTop{480, "Top"};
inline constexpr TLangRes ltBottom{481, "Bottom"};
inline constexpr TLangRes ltUpdatedRTForController{482, "Updated RT for controller"};
inline constexpr TLangRes ltSaveChartAsAnImage{483, "Save chart as an image"};
inline constexpr TLangRes ltSaveChartAsCSVFile{484, "Save chart as CSV file"};
inline constexpr TLangRes ltSaveChartAsHTMLFile{485, "Save chart as HTML file"};
inline constexpr TLangRes ltSaveChartAsXMLFile{486, "Save chart as XML file"};
inline constexpr TLangRes ltSaveChartAsXLSFile{487, "Save chart as XLS file"};
inline constexpr TLangRes ltSaveChartAsJSONFile{488, "Save chart as JSON file"};
inline constexpr TLangRes ltViewer_489{489, "Viewer"};
inline constexpr TLangRes ltRefresh{490, "Refresh"};
inline constexpr TLangRes ltActive_491{491, "Active"};
inline constexpr TLangRes ltInterval{492, "Interval"};
inline constexpr TLangRes ltExit_493{493, "Exit"};
inline constexpr TLangRes ltTable_494{494, "Table"};
inline constexpr TLangRes ltCursor{495, "Cursor"};
inline constexpr TLangRes ltLegend{496, "Legend"};
inline constexpr TLangRes ltClipboard{497, "Clipboard"};
inline constexpr TLangRes ltDataTable{498, "Data table"};
inline constexpr TLangRes ltLoadingFiles{499, "Loading files"};
// Starts with a small letter, as a word to stand behind a count and not as a heading.
inline constexpr TLangRes ltBlocks{500, "blocks"};
inline constexpr TLangRes ltNoChannelsWereSelectedFor{501, "No channels were selected for RT!"};
inline constexpr TLangRes ltBeginDateTime{503, "Begin date & time:"};
inline constexpr TLangRes ltEndDateTime{504, "End date & time:"};
inline constexpr TLangRes ltApplyFiltering{505, "Apply filtering"};
inline constexpr TLangRes ltFilterDataFilesByTime{506, "Filter data files by time"};
inline constexpr TLangRes ltApplyTimeFilteringTo{507, "Apply time filtering to:"};
inline constexpr TLangRes ltRecordingTime{508, "Recording time"};
inline constexpr TLangRes ltMeasurementStartTime{509, "Measurement start time"};
inline constexpr TLangRes ltMeasurementEndTime{510, "Measurement end time"};
inline constexpr TLangRes ltDataFilesViewOptions{512, "Data files view options"};
inline constexpr TLangRes ltBLESetup{514, "BLE setup"};
inline constexpr TLangRes ltStatus{515, "Status"};
inline constexpr TLangRes ltRecording_517{517, "Recording"};
inline constexpr TLangRes ltDeviceConfiguration_518{518, "Device configuration"};
inline constexpr TLangRes ltCalibration_519{519, "Calibration"};
inline constexpr TLangRes ltHelp_520{520, "Help"};
// The language names are resources too, so under German each is shown by its German text. French
// has a name here, but TLanguage has no such language.
inline constexpr TLangRes ltGerman{522, "German"};
inline constexpr TLangRes ltFrench{523, "French"};
inline constexpr TLangRes ltDevelopment{524, "Development"};
inline constexpr TLangRes ltGeneral{525, "General"};
inline constexpr TLangRes ltExportSelectedFilesToCSV{527, "Export selected files to CSV"};
inline constexpr TLangRes ltTable_528{528, "Table"};
inline constexpr TLangRes ltGroup{529, "Group"};
inline constexpr TLangRes ltPages{531, "Pages"};
inline constexpr TLangRes ltUnit_532{532, "Unit"};
inline constexpr TLangRes ltSelectAllWithSameStart{533, "Select all with same start time"};
inline constexpr TLangRes ltUnselectAll{534, "Unselect all"};
inline constexpr TLangRes ltSelectAll{535, "Select all"};
inline constexpr TLangRes ltName_536{536, "Name"};
inline constexpr TLangRes ltStartTimestamp{537, "Start timestamp "};
inline constexpr TLangRes ltColor_539{539, "Color"};
inline constexpr TLangRes ltDateTime_540{540, "Date/time"};
inline constexpr TLangRes ltExportVisibleChannelsToCSV{541, "Export visible channels to CSV"};
inline constexpr TLangRes ltChannelName_542{542, "Channel name"};
inline constexpr TLangRes ltLatestValue{543, "Latest value"};
inline constexpr TLangRes ltVisibility_544{544, "Visibility"};
inline constexpr TLangRes ltMonitor_545{545, "Monitor"};
inline constexpr TLangRes ltUnitFormat{546, "Unit format"};
inline constexpr TLangRes ltSelect{548, "Select…"};
inline constexpr TLangRes ltApplyToDataLogger_549{549, "Apply to data logger"};
inline constexpr TLangRes ltArmed{552, "Armed "};
inline constexpr TLangRes ltNotSupported{553, "Not supported "};
inline constexpr TLangRes ltNewerSoftwareRequired{554, "Newer software required "};
inline constexpr TLangRes ltDownloadCompleted{556, "Download completed. "};
inline constexpr TLangRes ltEndTimestamp{558, "End timestamp "};
inline constexpr TLangRes ltQRECFile{560, "QREC file"};
inline constexpr TLangRes ltExportOfTheDisplayedLive{561,
    "Export of the displayed live data to an QREC file is not possible."};
// This is the success message and number 563 the failure, with the same name stem. The failure
// ends with a colon, so its reason has to be added behind the text.
inline constexpr TLangRes ltExportToTheQRECFile_562{562, "Export to the QREC file completed."};
inline constexpr TLangRes ltExportToTheQRECFile_563{563, "Export to the QREC file failed:"};
inline constexpr TLangRes ltSaveChartDataAsQREC{564, "Save chart data as QREC file"};
inline constexpr TLangRes ltLoadingApplication{566, "Loading application..."};
inline constexpr TLangRes ltImportantNotice{568, "Important notice"};
inline constexpr TLangRes ltANewVersionOfQuvora{570,
    "A new version of Quvora is available. Click this notification to download it directl"
    "y."};
inline constexpr TLangRes ltSaveLatestQuvora{571, "Save latest Quvora"};
inline constexpr TLangRes ltStartAt{573, "Start at"};
inline constexpr TLangRes ltStopAt_574{574, "Stop at"};
inline constexpr TLangRes ltPreparingQRECFileExport{576, "Preparing QREC file export"};
inline constexpr TLangRes ltExportingQRECFile{577, "Exporting QREC file"};
inline constexpr TLangRes ltLoadingRealTimeView{578, "Loading real-time view"};
inline constexpr TLangRes ltInvalidTimeRangeSelection{580, "Invalid time range selection"};
inline constexpr TLangRes ltCalculating{582, "Calculating..."};
inline constexpr TLangRes ltChannelName_583{583, "Channel name"};
inline constexpr TLangRes ltChannelUnit{584, "Channel unit"};
inline constexpr TLangRes ltEstimatedValuesInSelectedPeriod{585,
    "Estimated values in selected period"};
inline constexpr TLangRes ltFrom_586{586, "From"};
inline constexpr TLangRes ltTo_587{587, "To"};
// The block from 589 to 598 holds dialog answers without shortcut marks, unlike &Close and &Cancel
// above.
inline constexpr TLangRes ltNoToAll{589, "No to all"};
inline constexpr TLangRes ltYesToAll{590, "Yes to all"};
inline constexpr TLangRes ltYes_591{591, "Yes"};
inline constexpr TLangRes ltNo_592{592, "No"};
inline constexpr TLangRes ltOK{593, "OK"};
inline constexpr TLangRes ltCancel_594{594, "Cancel"};
inline constexpr TLangRes ltCancellation{595, "Cancellation"};
inline constexpr TLangRes ltRepeat{596, "Repeat"};
inline constexpr TLangRes ltIgnore{597, "Ignore"};
inline constexpr TLangRes ltAll{598, "All"};
inline constexpr TLangRes ltSelectTimeRange{600, "Select time range "};
// Meant for the case where a file is over the display limit; the limit itself is not named, so a
// changed setting needs no new wording.
inline constexpr TLangRes ltTheSelectedFileContainsToo{601,
    "The selected file contains too much data to display at once. Select a time range to "
    "open in the viewer. "};
inline constexpr TLangRes ltCanceling_603{603, "Canceling..."};
inline constexpr TLangRes ltRenameTask{605, "Rename Task"};
inline constexpr TLangRes ltRecordingOptions_606{606, "Recording options "};
inline constexpr TLangRes ltBlueLEDFlashesDuringRecording{607,
    "Blue LED flashes during recording "};
inline constexpr TLangRes ltOverwriteOldDataWhenMemory{608,
    "Overwrite old data when memory is full "};
inline constexpr TLangRes ltUseBlueButtonAsMarker{609, "Use blue button as marker "};
inline constexpr TLangRes ltAcknowledgeAlarmsWithBlueButton{610,
    "Acknowledge alarms with blue button "};
inline constexpr TLangRes ltStartOnly{611, "start only"};
inline constexpr TLangRes ltRecordingOptions_612{612, "Recording options "};
inline constexpr TLangRes ltSetHowTheDataLogger{613,
    "Set how the data logger behaves during recording "};
inline constexpr TLangRes ltSensorName{615, "Sensor name"};
inline constexpr TLangRes ltSearchBar{617, "Search bar "};
inline constexpr TLangRes ltShowColumnsForRecordingStart{619,
    "Show columns for recording start and end "};
inline constexpr TLangRes ltShowFullFilePathIn{620, "Show full file path in the File name column "};
inline constexpr TLangRes ltSearch{622, "Search"};
inline constexpr TLangRes ltEnterSearchText{623, "Enter search text... "};
inline constexpr TLangRes ltMissingNumber{625, "Missing number"};
inline constexpr TLangRes ltEmpty{626, "Empty"};
inline constexpr TLangRes ltColumnForDateTime{627, "Column for date/time"};
// Five entries, positions 0 to 4: one column in seconds, one with milliseconds, one without, two
// columns, three columns. The slashes inside the entries do not separate anything; only commas
// outside quotes do.
inline constexpr TLangRes lt1ColumnSeconds1Column{628,
    "\"1 column seconds\",\"1 column date/time with ms\",\"1 column date/time without ms\",\"2 c"
    "olumns date/time without ms\",\"3 columns date/time/ms\""};
inline constexpr TLangRes ltDateFormat{629, "Date format"};
inline constexpr TLangRes ltTimeFormat{630, "Time format"};
inline constexpr TLangRes ltFileExtension{631, "File extension"};
inline constexpr TLangRes ltTimeRangeSelection{632, "Time range selection"};
inline constexpr TLangRes ltReadoutRecordings{633, "Readout recordings "};
inline constexpr TLangRes ltSelectRecordingsToReadOut{634, "Select recordings to read out "};
// Tells the user that each channel of a recording becomes its own file. A change in how the
// readout stores channels has to be carried into this sentence.
inline constexpr TLangRes ltUseTheTableBelowTo{635,
    "Use the table below to select a recording. Right-click to select all recordings with"
    " the same start time. A separate file will be created for each channel in the record"
    "ing."};
inline constexpr TLangRes ltSelectChannels{636, "Select channels"};
inline constexpr TLangRes ltSelectChannelsForLiveData{637, "Select channels for live data view"};
inline constexpr TLangRes ltSelectTheChannelsYouWant{638,
    "Select the channels you want to see in the live data view by ticking the checkboxes "
    "or using the selection buttons below. To select all channels of a single data logger"
    ", tick the checkbox next to it."};
inline constexpr TLangRes ltConfigureCSVExportOptions{639, "Configure CSV export options"};
inline constexpr TLangRes ltSettings_640{640, "Settings"};
inline constexpr TLangRes ltFieldDelimiter{641, "Field delimiter"};
inline constexpr TLangRes ltSystemSetting{642, "System setting"};
inline constexpr TLangRes ltDecimalSeparator{643, "Decimal separator"};
inline constexpr TLangRes ltNumberFormat_644{644, "Number format"};
inline constexpr TLangRes ltComplete{645, "Complete"};
inline constexpr TLangRes ltConnected{647, "Connected"};
inline constexpr TLangRes ltClosing{648, "Closing"};
inline constexpr TLangRes ltInactive_649{649, "Inactive "};
inline constexpr TLangRes ltAdvertising{650, "Advertising"};
inline constexpr TLangRes ltGroupBy{652, "Group by"};
inline constexpr TLangRes ltCheckingIndexedFiles{653, "Checking indexed files..."};
inline constexpr TLangRes ltImportingQRECFiles{654, "Importing QREC files..."};
// The XLSX start message has the numbers 655, 720 and 59959, the CSV one 659, 719 and 59958, all
// with equal base texts.
inline constexpr TLangRes ltStartingXLSXExport_655{655, "Starting XLSX export..."};
inline constexpr TLangRes ltExportFailed{656, "Export failed."};
inline constexpr TLangRes ltExportCompletedSuccessfully{657, "Export completed successfully."};
inline constexpr TLangRes ltNoFilesSelectedForExport{658, "No files selected for export."};
inline constexpr TLangRes ltStartingCSVExport_659{659, "Starting CSV export..."};
inline constexpr TLangRes ltResetZoom{661, "Reset zoom"};
inline constexpr TLangRes ltCancel_663{663, "Cancel"};
inline constexpr TLangRes ltDataFilesFolder{665, "Data files folder "};
inline constexpr TLangRes ltChart{666, "Chart "};
inline constexpr TLangRes ltProcessing{667, "Processing... "};
inline constexpr TLangRes ltDeviceConfiguration_668{668, "Device configuration"};
inline constexpr TLangRes ltRecordingConfiguration{669, "Recording configuration"};
inline constexpr TLangRes ltCalibrationConfiguration{670, "Calibration configuration"};
inline constexpr TLangRes ltSelectConfiguration_671{671, "Select configuration"};
inline constexpr TLangRes ltSelectConfiguration_672{672, "Select configuration"};
inline constexpr TLangRes ltSelectConfiguration_673{673, "Select configuration"};
inline constexpr TLangRes ltZoom{674, "Zoom"};
inline constexpr TLangRes ltFullWidth{675, "Full width "};
inline constexpr TLangRes ltTimeZone{676, "Time zone "};
inline constexpr TLangRes ltClosingApplication{677, "Closing application... "};
inline constexpr TLangRes ltZoomIn{678, "Zoom in"};
inline constexpr TLangRes ltZoomOut{679, "Zoom out"};
inline constexpr TLangRes ltActualSize{680, "Actual size "};
inline constexpr TLangRes ltGeneratedOn{681, "Generated on:"};
// Together with 690 and 691 it gives the states of a configuration section: changed, read out, or
// not read yet.
inline constexpr TLangRes ltModifiedNotYetWrittenTo{682,
    "Modified (not yet written to the data logger) "};
inline constexpr TLangRes ltDataLoggerConfiguration{683, "Data Logger Configuration"};
inline constexpr TLangRes ltFirmware_684{684, "Firmware"};
inline constexpr TLangRes ltSerialNumber_685{685, "Serial number"};
inline constexpr TLangRes ltConfigurationSection{686, "Configuration section"};
inline constexpr TLangRes ltConfigurationDateTime{687, "Configuration date/time "};
inline constexpr TLangRes ltNotAvailableInThisVersion{688, "Not available in this version"};
inline constexpr TLangRes ltConfigurationSectionStatus{689, "Configuration section status "};
inline constexpr TLangRes ltReadOutFromDataLogger{690, "Read out (from data logger) "};
inline constexpr TLangRes ltNotYetReadOutNot{691,
    "Not yet read out (not included in this document) "};
inline constexpr TLangRes ltLanguageAndTimeZone{692, "Language and time zone "};
inline constexpr TLangRes ltWholePage{693, "Whole page "};
inline constexpr TLangRes ltMeasurementChannelsCustomBaseQuantity{694,
    "Measurement channels: Custom base quantity settings"};
inline constexpr TLangRes ltMeasurementChannelsCustomOutputQuantity{695,
    "Measurement channels: Custom output quantity settings"};
inline constexpr TLangRes ltMeasurementChannelsEffectiveQuantitySettings{696,
    "Measurement channels: Effective quantity settings"};
// Reading, applying and finishing up each end with the ellipsis character, so no dots should be
// added for a progress display.
inline constexpr TLangRes ltReading{697, "Reading…"};
inline constexpr TLangRes ltApplying{698, "Applying…"};
inline constexpr TLangRes ltFinishingUp{699, "Finishing up…"};
inline constexpr TLangRes ltStopRecording{700, "Stop recording?"};
inline constexpr TLangRes ltRecordingIsCurrentlyActiveTo{701,
    "Recording is currently active. To apply the configuration, recording must be stopped"
    ". Do you want to stop recording now?"};
inline constexpr TLangRes ltWhenTheBLEConditionIs{702,
    "When the BLE condition is met, the corresponding measurements are transmitted to the"
    " base station, provided that the Bluetooth configuration is set to automatically tra"
    "nsfer online values (this can be configured in one of the next steps)."};
inline constexpr TLangRes ltSelectTheConfigurationFileTo{703,
    "Select the configuration file to load:"};
inline constexpr TLangRes ltGettingStartedWithTheSoftware{704,
    "Getting started with the software (YouTube)"};
inline constexpr TLangRes ltWeWelcomeYourFeedback{705, "We welcome your feedback "};
// Ends with a blank because the address in number 707 is to follow directly. Trimmed, the two
// would run together.
inline constexpr TLangRes ltForFeedbackQuestionsOrSuggestions{706,
    "For feedback, questions or suggestions for improving the software, please contact us"
    " by email at "};
// An address kept as a text resource. In the development language the lookup gives 707 instead, so
// a link built from the result would not work there.
inline constexpr TLangRes ltContactMail{707, "support@example.com"};
// Both serial numbers must be equal for the configuration to be applied; the text names neither of
// them.
inline constexpr TLangRes ltTheDataLoggersSerialNumber{708,
    "The data logger’s serial number does not match the one in the file. Both must match "
    "to apply the configuration."};
inline constexpr TLangRes ltDataLoggerConfigurationFiles_709{709,
    "Data logger configuration files"};
inline constexpr TLangRes ltTheDevicesCOMPortIs_710{710,
    "The device’s COM port is active again. The interrupted setup has been resumed."};
inline constexpr TLangRes ltCOMPortDisconnectedDeviceWill{711,
    "COM port disconnected. Device will be removed."};
inline constexpr TLangRes ltConnectedSuccessfully{712, "Connected successfully."};
inline constexpr TLangRes ltUnknownError{713, "Unknown error."};
inline constexpr TLangRes ltUnsupportedDeviceType{714, "Unsupported device type."};
inline constexpr TLangRes ltRetrying{715, "Retrying..."};
inline constexpr TLangRes ltCouldNotOpenCOMPort{716, "Could not open COM port."};
// Follows the single failures such as number 716 when no further try is made, so it is the last
// message of such a series.
inline constexpr TLangRes ltMaximumNumberOfAttemptsReached{717,
    "Maximum number of attempts reached. No further attempts will be made."};
inline constexpr TLangRes ltLiveDataViewCancelledBy{718, "Live data view cancelled by user."};
inline constexpr TLangRes ltStartingCSVExport_719{719, "Starting CSV export..."};
inline constexpr TLangRes ltStartingXLSXExport_720{720, "Starting XLSX export..."};
inline constexpr TLangRes ltQRECFiles{721, "QREC files"};
inline constexpr TLangRes ltDeviceConfigurationWizard{722, "Device configuration wizard "};

// Texts of the program's own, beyond the table's numbers.
inline constexpr TLangRes ltDialogTitleError{900, "Error"};
// Numbers from 900 leave room above 722, the last of the list before, so that the two groups can
// grow without meeting.
inline constexpr TLangRes ltDialogTitleInformation{901, "Information"};
inline constexpr TLangRes ltDialogTitleConfirm{902, "Confirm"};
// The argument is the field's caption: "Gain" gives Please enter a number for "Gain". The quotes
// are already in the text.
inline constexpr TLangRes ltPleaseEnterANumberFor{903, "Please enter a number for \"%s\"."};
inline constexpr TLangRes ltTheMeasurementFailed{904, "The measurement failed."};

// The web message service and the download of a new version.
inline constexpr TLangRes ltTheServerDidNotAnswerInTime{1300, "The server did not answer in time."};
// With "404" the sentence ends in HTTP status 404. The status is passed as a QString, like every
// argument of FillPlaceholders.
inline constexpr TLangRes ltTheServerAnsweredWithHTTPStatus{1301, "The server answered with HTTP status %d."};
inline constexpr TLangRes ltTheAnswerIsTooLarge{1302, "The answer is too large."};
inline constexpr TLangRes ltTheAnswerCouldNotBeStored{1303, "The answer could not be stored."};
inline constexpr TLangRes ltTheServerRedirectedToAnAddress{1304,
    "The server redirected to an address that is not allowed."};
inline constexpr TLangRes ltTheRequestIsNotAllowed{1305, "The request is not allowed."};
inline constexpr TLangRes ltTheAnswerIsNotAJSONObject{1306, "The answer is not a JSON object."};
// Says that nothing was downloaded, so it fits only where the address is refused before the
// transfer begins.
inline constexpr TLangRes ltTheDownloadAddressIsNotSecure{1307,
    "The download address is not a secure (https) address. Nothing was downloaded."};
inline constexpr TLangRes ltInternetUseIsNotAllowed{1308, "Internet use is not allowed."};
inline constexpr TLangRes ltDownloading{1309, "Downloading..."};
// The reason takes the place of %s and the second line states that no file was saved. It should
// therefore be shown only after a partial file is gone.
inline constexpr TLangRes ltTheDownloadFailed{1310, "The download failed: %s\nNo file was saved."};

// Texts of the data files view and its dialogs.
inline constexpr TLangRes ltUnableToOpenTheDataFilesCache{1701, "Unable to open the data files cache."};
// Ends with a colon: the file names are to be listed behind it, as the text has no placeholder for
// them.
inline constexpr TLangRes ltDataFilesSkipped{1702, "These data files could not be read and were skipped:"};
inline constexpr TLangRes ltSelectedRangeSatisfactory{1703, "Selected range will provide satisfactory charting experience"};
// The two match texts name the ways of joining conditions: with all, one failed condition excludes
// a file; with any, one that holds is enough.
inline constexpr TLangRes ltFilterMatchAll{1704, "All conditions must hold"};
inline constexpr TLangRes ltFilterMatchAny{1705, "Any condition must hold"};
inline constexpr TLangRes ltFilterAddCondition{1706, "Add condition"};
inline constexpr TLangRes ltFilterClear{1707, "Clear"};
// These six operators are written to stand between a column name and a value, hence the small
// letters.
inline constexpr TLangRes ltFilterEquals{1708, "equals"};
inline constexpr TLangRes ltFilterNotEquals{1709, "does not equal"};
inline constexpr TLangRes ltFilterContains{1710, "contains"};
inline constexpr TLangRes ltFilterBeginsWith{1711, "begins with"};
inline constexpr TLangRes ltFilterLess{1712, "is less than"};
inline constexpr TLangRes ltFilterGreater{1713, "is greater than"};

// The export's texts (a block of its own).
inline constexpr TLangRes ltExportJobIsAlreadyRunning{1801, "Export job is already running."};
inline constexpr TLangRes ltNoInputFilesSpecified{1802, "No input files specified."};
inline constexpr TLangRes ltOutputDirectoryIsNotSet{1803, "Output directory is not set."};
inline constexpr TLangRes ltCancelledByUser{1804, "Cancelled by user"};
// The file name goes in once and is not scanned again, so a name such as 100%s.qrec appears
// unchanged.
inline constexpr TLangRes ltFileNotFound{1805, "File not found: %s"};
inline constexpr TLangRes ltCannotOpenFileExport{1806, "Cannot open file \"%s\"."};
inline constexpr TLangRes ltNoChannelsSelectedForCSV{1807, "No channels selected for CSV export."};
inline constexpr TLangRes ltNoChannelsSelectedForXLSX{1808, "No channels selected for XLSX export."};
inline constexpr TLangRes ltWritingCSVHeaderTo{1809, "Writing CSV header to %s"};
inline constexpr TLangRes ltWritingCSVData{1810, "Writing CSV data"};
// The first argument is the block reached and the second the total: "3" and "10" give (3/10
// blocks). Arguments are taken strictly in order, so a translation cannot put the total first.
inline constexpr TLangRes ltWritingCSVDataBlocks{1811, "Writing CSV Data (%d/%d blocks)"};
inline constexpr TLangRes ltCSVExportFinished{1812, "CSV export finished"};
inline constexpr TLangRes ltWritingXLSXTo{1813, "Writing XLSX to %s"};
inline constexpr TLangRes ltWritingXLSXData{1814, "Writing XLSX data"};
inline constexpr TLangRes ltWritingXLSXDataBlocks{1815, "Writing XLSX data (%d/%d blocks)"};
inline constexpr TLangRes ltXLSXExportFinished{1816, "XLSX export finished"};
inline constexpr TLangRes ltExportFormatNotSupported{1817, "Export format not supported."};
// The row limit is an argument, so the sentence stays right if the limit in the code changes. It
// counts data rows, so a header row has to be taken off before.
inline constexpr TLangRes ltWorksheetRowLimit{1818,
    "The data does not fit into one worksheet (at most %d data rows). Choose a shorter time range or "
    "export to CSV."};
// Counts columns, not channels: a date or time column uses up part of the limit as well.
inline constexpr TLangRes ltWorksheetColumnLimit{1819,
    "The data does not fit into one worksheet (at most %d columns). Select fewer channels or export "
    "to CSV."};
// Two arguments: the file name first, the reason second. Swapped, the reason would stand in the
// quotes.
inline constexpr TLangRes ltCannotWriteFile{1820, "Cannot write file \"%s\": %s"};
inline constexpr TLangRes ltCannotCreateFolder{1821, "Cannot create folder \"%s\"."};
inline constexpr TLangRes ltInvalidOutputFileName{1822, "Invalid output file name: %s"};
inline constexpr TLangRes ltCannotReadFile{1823, "Cannot read file \"%s\": %s"};
inline constexpr TLangRes ltExportSelectedFilesToXLSX{1824, "Export selected files to XLSX"};
inline constexpr TLangRes ltExportVisibleChannelsToXLSX{1825, "Export visible channels to XLSX"};
// Suffixed with its number although no other constant here shares the name stem; the suffix does
// not always point to a twin.
inline constexpr TLangRes ltTheLoggerCannotBeReached_2120{2120,
    "The order was aborted: the logger cannot be reached. Check that it is still connected."};
inline constexpr TLangRes ltTheLoggerDidNotAnswer_2121{2121,
    "The order was aborted: the logger or its module did not answer as expected."};
inline constexpr TLangRes ltTheOrderWasCancelled_2123{2123,
    "The order was cancelled. The module state shown may be out of date."};
// The status bar's texts, shown in the interface language.
inline constexpr TLangRes ltFinishedItsOrder{2170, " finished its order: "};
// The blanks at both ends are needed, because the text stands between a name and an order when the
// line is put together. Trimmed, the three parts would run into each other.
inline constexpr TLangRes ltAbortedItsOrder{2171, " aborted its order: "};
// The first argument stands left of the x and the second right of it: "800" and "600" give 800 x
// 600.
inline constexpr TLangRes ltOuterWindowSize{2172, "Outer window size: %d x %d"};
inline constexpr TLangRes ltCurrentlySelectedLogger{2173, "Currently Selected Logger"};

// The live view's texts.
inline constexpr TLangRes ltLoggerNotAnswering_2000{2000, "not answering"};

// The viewer's texts, numbered apart from the main table.
inline constexpr TLangRes ltExportFailed_59272{59272, "Export failed."};
// Shares its words with number 657 but has its own row, so the viewer's wording can change alone.
// Numbers this high cost little: the index has one 16-bit entry per number, and the rows stay
// dense.
inline constexpr TLangRes ltExportCompletedSuccessfully_59273{59273, "Export completed successfully."};
inline constexpr TLangRes ltPreparingQRECFileExport_59952{59952, "Preparing QREC file export"};
inline constexpr TLangRes ltExportingQRECFile_59953{59953, "Exporting QREC file"};
inline constexpr TLangRes ltExportOfTheDisplayedLive_59954{59954, "Export of the displayed live data to an QREC file is not possible."};
inline constexpr TLangRes ltExportToTheQRECFileCompleted_59955{59955, "Export to the QREC file completed."};
// Ends with a colon like number 563, so the reason follows outside the text.
inline constexpr TLangRes ltExportToTheQRECFileFailed_59956{59956, "Export to the QREC file failed:"};
inline constexpr TLangRes ltResetZoom_59957{59957, "Reset zoom"};
inline constexpr TLangRes ltStartingCSVExport_59958{59958, "Starting CSV export..."};
inline constexpr TLangRes ltStartingXLSXExport_59959{59959, "Starting XLSX export..."};
inline constexpr TLangRes ltQRECFiles_59960{59960, "QREC files"};
inline constexpr TLangRes ltColor_59968{59968, "Color"};
inline constexpr TLangRes ltTools_59969{59969, "Tools"};
inline constexpr TLangRes ltPosition_59970{59970, "Position"};
inline constexpr TLangRes ltRight_59971{59971, "Right"};
inline constexpr TLangRes ltLeft_59972{59972, "Left"};
inline constexpr TLangRes ltTop_59973{59973, "Top"};
inline constexpr TLangRes ltBottom_59974{59974, "Bottom"};
inline constexpr TLangRes ltChannelName_59975{59975, "Channel name"};
inline constexpr TLangRes ltLatestValue_59976{59976, "Latest value"};
inline constexpr TLangRes ltVisibility_59977{59977, "Visibility"};
inline constexpr TLangRes ltMonitor_59978{59978, "Monitor"};
inline constexpr TLangRes ltUnitFormat_59979{59979, "Unit format"};
inline constexpr TLangRes ltColor_59980{59980, "Color"};
inline constexpr TLangRes ltDateTime_59981{59981, "Date/time"};
inline constexpr TLangRes ltExportVisibleChannelsToCSV_59982{59982, "Export visible channels to CSV"};
inline constexpr TLangRes ltQRECFile_59983{59983, "QREC file"};
inline constexpr TLangRes ltViewer_59984{59984, "Viewer"};
inline constexpr TLangRes ltRefresh_59985{59985, "Refresh"};
inline constexpr TLangRes ltActive_59986{59986, "Active"};
inline constexpr TLangRes ltInterval_59987{59987, "Interval"};
inline constexpr TLangRes ltExit_59988{59988, "Exit"};
inline constexpr TLangRes ltTable_59989{59989, "Table"};
inline constexpr TLangRes ltCursor_59990{59990, "Cursor"};
inline constexpr TLangRes ltLegend_59991{59991, "Legend"};
inline constexpr TLangRes ltChart_59992{59992, "Chart"};
inline constexpr TLangRes ltClipboard_59993{59993, "Clipboard"};
inline constexpr TLangRes ltFile_59994{59994, "File"};
inline constexpr TLangRes ltValues_59995{59995, "Values"};
inline constexpr TLangRes ltFollowMouse_59996{59996, "Follow mouse"};
inline constexpr TLangRes ltVisibility_59997{59997, "Visibility"};
inline constexpr TLangRes ltMonitor_59998{59998, "Monitor"};
inline constexpr TLangRes ltFormat_59999{59999, "Format"};
// The run goes on past 60000 without a change of scheme. The largest number in this list is 60473,
// still below the 16-bit bound of 65535.
inline constexpr TLangRes ltChartExport_60000{60000, "Chart export"};
inline constexpr TLangRes ltDateTime_60001{60001, "Date/time"};
inline constexpr TLangRes ltLoadingFiles_60003{60003, "Loading files"};
inline constexpr TLangRes ltCanceling_60004{60004, "Canceling..."};
inline constexpr TLangRes ltLoadingRealTimeView_60005{60005, "Loading real-time view"};
inline constexpr TLangRes ltBlocks_60006{60006, "blocks"};
inline constexpr TLangRes ltNoChannelsWereSelectedForRT_60007{60007, "No channels were selected for RT!"};
inline constexpr TLangRes ltUpdatedRTForController_60008{60008, "Updated RT for controller"};
inline constexpr TLangRes ltSaveChartDataAsQRECFile_60015{60015, "Save chart data as QREC file"};
// Differs from number 1702 in that it does not say the files were skipped; use it where nothing is
// promised about the rest.
inline constexpr TLangRes ltTheseDataFilesCouldNot_60020{60020, "These data files could not be read:"};
inline constexpr TLangRes ltExportToCSVAndXLSX_60021{60021, "Export to CSV and XLSX is not available yet."};
inline constexpr TLangRes ltRealTimeSettings_60030{60030, "Real-time settings"};
inline constexpr TLangRes ltChartTools_60031{60031, "Chart tools"};
// A state word in small letters, like 2000 and 60062, so that the three look alike in the same
// place.
inline constexpr TLangRes ltLoggerDisconnected_60060{60060, "disconnected"};
// The argument is the target file. The check behind this message has to compare names across all
// loggers of one export, not just with files on disk.
inline constexpr TLangRes ltTargetFileChosenTwice_60061{60061, "The file %s is already the target of another logger in this export. Please choose another name."};
inline constexpr TLangRes ltLoggerBusy_60062{60062, "busy with another order"};
// Lists the allowed values 0, 1 and 2 in words, so a wider range in the code needs a new text.
inline constexpr TLangRes ltOnly01Or2DecimalPlaces_60400{60400, "Only 0, 1, or 2 decimal places are supported."};
// The limit is in bytes of UTF-8, not letters: 20 times ü is 40 bytes. A check by QString length
// would let such a name through.
inline constexpr TLangRes ltTheNetworkNameSSIDMay_60401{60401,
    "The network name (SSID) may have at most %d bytes; a letter beyond ASCII takes two or more."};
inline constexpr TLangRes ltTheNetworkKeyMayHave_60402{60402,
    "The network key may have at most %d bytes; a letter beyond ASCII takes two or more."};
inline constexpr TLangRes ltTheServerNameMayHave_60403{60403,
    "The server name may have at most %d bytes; a letter beyond ASCII takes two or more."};
// The WLAN module's state words, the WLAN test's command hint and the key field's lock button.
inline constexpr TLangRes ltModuleScanning_60440{60440, "scanning"};
// The module's states take the numbers 60440 to 60446 without a gap. Joined and connected are
// different states here, so they must not be used for one another.
inline constexpr TLangRes ltModuleJoined_60441{60441, "joined"};
inline constexpr TLangRes ltModuleConnected_60442{60442, "connected"};
inline constexpr TLangRes ltModuleReady_60443{60443, "ready"};
inline constexpr TLangRes ltModuleRetry_60444{60444, "retry"};
inline constexpr TLangRes ltModuleGetVersion_60445{60445, "get version"};
inline constexpr TLangRes ltModuleInactive_60446{60446, "inactive"};
inline constexpr TLangRes ltWiFiSetup_60447{60447, "WiFi Setup"};
inline constexpr TLangRes ltDoNotWriteKey_60448{60448, "Do not write key"};
// Shown while the PC scans for networks.
inline constexpr TLangRes ltSearchingForNetworks_60449{60449, "Searching for networks…"};
// A write refused: another logger on the port, or a virtual one.
inline constexpr TLangRes ltAnotherDataLoggerOnThePort_60450{60450,
    "The data logger on this port is not the one this configuration was read from. Nothing was written. Read the "
    "configuration of this data logger first."};
// Refuses a write for a logger that exists only in the program; there is no port to try, so a
// retry cannot help.
inline constexpr TLangRes ltAVirtualDataLoggerHasNoDevice_60451{60451,
    "A virtual data logger has no device: its configuration cannot be written to one."};
// An export with no times, and times a logger cannot keep.
inline constexpr TLangRes ltTheSelectedFilesHoldNoValues{60471, "The selected files hold no values to export."};
// The argument is the local time that does not exist: when the clocks go from 2:00 to 3:00, 2:30
// is such a time. The sentence promises that nothing was written, so the check has to come before
// the write.
inline constexpr TLangRes ltTheTimeCannotBeSentSkipped{60472,
    "The time %s cannot be sent to the data logger: the clock change skips it. Nothing was written."};
// Three arguments in order: the refused time, then the earliest and the latest the logger can
// keep.
inline constexpr TLangRes ltTheTimeLiesOutsideLogger{60473,
    "The time %s lies outside what the data logger can keep (%s to %s). Nothing was written."};

// The second family's record wizard, radio pages.
inline constexpr TLangRes ltTheBLEPasswordMayHave_2080{2080,
    "The BLE password may have at most %d characters, and only characters of the Western European set (Latin-1)."};

// Number fields and values a logger cannot take.
inline constexpr TLangRes ltPleaseEnterANumberFromTo{3600, "Please enter a number from %2 to %3 for \"%1\"."};
// Equal actual values would make the gain a division by zero, and equal setpoints would give a
// gain of 0, so both pairs have to differ.
inline constexpr TLangRes ltTheReferencePointsNeedDifferent{3601,
    "The two reference points need different setpoints and different actual values."};
// Filled by FillPlaceholders with %s, unlike its neighbours 3600 and 3604, which need
// QString::arg. Check the marks before choosing the function.
inline constexpr TLangRes ltTheStepSizeMustBeAbove0{3602, "\"%s\" must be greater than 0."};
// The limit is an argument and counts characters, not bytes as the network texts do.
inline constexpr TLangRes ltTheLoggerNameMayHaveAtMost{3603, "The logger name may have at most %d characters."};
// For QString::arg: %1 is the field and %2 the character. Passing both in one call keeps a % typed
// by the user from being taken for a mark.
inline constexpr TLangRes ltCannotHoldTheCharacter{3604, "\"%1\" cannot hold the character \"%2\"."};
// Names two rules: the second window starts after the end of the first, and it ends after its own
// start. A window that runs past midnight breaks the second one.
inline constexpr TLangRes ltTheSecondTimeWindowMustLie{3605,
    "The second time window must start after the first one ends, and end after it starts."};

} // namespace quv
