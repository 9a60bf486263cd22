/*
 * Shows a single page with export options and a time range, fills it from the remembered CSV
 * settings and writes the user's choices back to those settings and to the caller. The page is
 * built with empty lists and captions; loadLanguageRes supplies the texts and must have run before
 * Execute, because fillValues selects among the items. The order of the items is part of the
 * logic, since the remembered settings and readBack work with their indexes. The two time edits
 * limit each other through their change handlers, which block signals so that one does not set off
 * the other.
 */
#include "export/wizard/uWizardExportConfig.h"

#include "core/uLangText.h"
#include "core/utCsvFormatConfig.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace quv {

namespace {

constexpr qint64 kGapMs = 1000;

QComboBox* makeList(QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(true);
    // Typed text must not become an item: it would shift the indexes that are remembered, and
    // ItemIndex could no longer tell it from the fixed items by returning -1.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMinimumContentsLength(24);
    return list;
}

QDateTimeEdit* makeDateEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(false);
    edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->setTimeSpec(Qt::UTC);  // naive local wall time: no daylight-saving shift moves a value
    return edit;
}

QString systemItem(const QString& value)
{
    return LoadLangText(ltSystemSetting) + QStringLiteral(" (") + value + QLatin1Char(')');
}

void setItems(QComboBox* list, const QStringList& items)
{
    // Clearing and filling change the current text, which would run the time column's handler on a
    // half-filled list.
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
}

// The remembered index when it names an item, else item 0.
void selectRemembered(QComboBox* list, int index)
{
    // The -1 that readBack stores for typed text ends at item 0 too, as does an index of 3 in a
    // list of three items.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
}

// The list's text, or the remembered text in place of item 0.
void selectRememberedText(QComboBox* list, int index, const QString& text)
{
    if (index != 0) {
        // Must come before the text is set, because selecting no item clears the edit field.
        list->setCurrentIndex(-1);
        list->setEditText(text);
    } else {
        list->setCurrentIndex(0);
    }
}

QDateTime toEdit(TDateTime dt)
{
    // The same time spec as in makeDateEdit, so the local time appears with its own digits and is
    // not shifted on the way into the edit.
    return DateTimeToQDateTime(dt, Qt::UTC);
}

} // namespace

TWizardExportConfig::TWizardExportConfig(QWidget* AOwner, TBaseController* InController)
    : TBaseWizard(AOwner, InController)
{
    setObjectName(QStringLiteral("WizardExportConfig"));
    buildPage();
}

void TWizardExportConfig::buildPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    lgTimeRange = new QGroupBox(page);
    lgTimeRange->setObjectName(QStringLiteral("lgTimeRange"));
    FRangeLayout = new QFormLayout(lgTimeRange);
    deStartTime = makeDateEdit(lgTimeRange, "deStartTime");
    deEndTime = makeDateEdit(lgTimeRange, "deEndTime");
    // The labels start empty; loadLanguageRes finds them through their fields and fills in the
    // captions.
    FRangeLayout->addRow(new QLabel(lgTimeRange), deStartTime);
    FRangeLayout->addRow(new QLabel(lgTimeRange), deEndTime);
    layout->addWidget(lgTimeRange);

    lgSettings = new QGroupBox(page);
    lgSettings->setObjectName(QStringLiteral("lgSettings"));
    FSettingsLayout = new QFormLayout(lgSettings);
    cbxColumnSeparator = makeList(lgSettings, "cbxColumnSeparator");
    cbxDecimalSeparator = makeList(lgSettings, "cbxDecimalSeparator");
    cbxNumberFormat = makeList(lgSettings, "cbxNumberFormat");
    cbxNaN = makeList(lgSettings, "cbxNaN");
    cbxTimeColumn = makeList(lgSettings, "cbxTimeColumn");
    cbxDateFormat = makeList(lgSettings, "cbxDateFormat");
    cbxTimeFormat = makeList(lgSettings, "cbxTimeFormat");
    cbxFileExt = makeList(lgSettings, "cbxFileExt");
    for (QComboBox* list : {cbxColumnSeparator, cbxDecimalSeparator, cbxNumberFormat, cbxNaN, cbxTimeColumn,
                            cbxDateFormat, cbxTimeFormat, cbxFileExt})
        FSettingsLayout->addRow(new QLabel(lgSettings), list);
    layout->addWidget(lgSettings);
    layout->addStretch(1);
    addPage(page);  // no header: the form's caption says it all
    btnNext->hide();  // one page: Finish or Cancel
    setMinimumWidth(520);

    // Connected after the page is built, so building it runs no handler. The text signal reports
    // typing as well as selecting, which an index signal would not.
    connect(cbxTimeColumn, &QComboBox::currentTextChanged, this, [this] { cbxTimeColumnPropertiesChange(); });
    connect(deStartTime, &QDateTimeEdit::dateTimeChanged, this, [this] { deStartTimePropertiesChange(); });
    connect(deEndTime, &QDateTimeEdit::dateTimeChanged, this, [this] { deEndTimePropertiesChange(); });
}

QChar TWizardExportConfig::RegionalDecimalSeparator()
{
    return FormatSettings().DecimalSeparator;
}

// The system has no list separator of its own here: the one that goes with the decimal separator.
QChar TWizardExportConfig::RegionalListSeparator()
{
    // With a decimal comma the columns are split by ";", so "1,5" stays one value; with any other
    // decimal separator they are split by ",".
    return RegionalDecimalSeparator() == QLatin1Char(',') ? QLatin1Char(';') : QLatin1Char(',');
}

void TWizardExportConfig::loadLanguageRes()
{
    TBaseWizard::loadLanguageRes();
    setWindowTitle(LoadLangText(ltConfigureCSVExportOptions));
    lgTimeRange->setTitle(LoadLangText(ltTimeRangeSelection));
    lgSettings->setTitle(LoadLangText(ltSettings_640));
    const std::pair<QWidget*, TLangRes> captions[] = {
        {deStartTime, ltStartTimestamp},      {deEndTime, ltEndTimestamp},
        {cbxColumnSeparator, ltFieldDelimiter}, {cbxDecimalSeparator, ltDecimalSeparator},
        {cbxNumberFormat, ltNumberFormat_644}, {cbxNaN, ltMissingNumber},
        {cbxTimeColumn, ltColumnForDateTime},  {cbxDateFormat, ltDateFormat},
        {cbxTimeFormat, ltTimeFormat},         {cbxFileExt, ltFileExtension},
    };
    for (const auto& [field, res] : captions) {
        // The field's parent group box tells which of the two forms holds its row; setRowShown
        // decides in the same way.
        QFormLayout* form = field->parentWidget() == lgTimeRange ? FRangeLayout : FSettingsLayout;
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(field)))
            label->setText(LoadLangText(res));
    }
    const TFormatSettings& fs = FormatSettings();
    // readBack maps these positions to characters: 1 is ";", 2 the tab character shown here as a
    // word, 3 ",". A change of order has to be made in both places.
    setItems(cbxColumnSeparator, {systemItem(RegionalListSeparator()), QStringLiteral(";"), QStringLiteral("TAB"),
                                  QStringLiteral(",")});
    // Positions 1 and 2 are read back as "." and ",", anything else as the regional separator.
    setItems(cbxDecimalSeparator, {systemItem(RegionalDecimalSeparator()), QStringLiteral("."), QStringLiteral(",")});
    setItems(cbxNumberFormat, {QStringLiteral("0.000"), QStringLiteral("0.000E+00"), LoadLangText(ltComplete)});
    setItems(cbxNaN, {LoadLangText(ltEmpty), QStringLiteral("0"), QStringLiteral("NaN")});
    setItems(cbxTimeColumn, LangTextItems(LoadLangText(lt1ColumnSeconds1Column)));
    // The pattern lists have just the system item; any other pattern is typed and remembered as
    // text.
    setItems(cbxDateFormat, {systemItem(fs.ShortDateFormat)});
    setItems(cbxTimeFormat, {systemItem(fs.LongTimeFormat)});
    // fillValues tests for exactly these two indexes, 0 and 1; a third item would need its own
    // index there.
    setItems(cbxFileExt, {QStringLiteral("csv"), QStringLiteral("txt")});
}

int TWizardExportConfig::ItemIndex(const QComboBox* list)
{
    // Goes by the text because typing leaves the list's current index unchanged. A typed "txt"
    // counts as the item "txt", while "TXT" matches none and gives -1.
    const QString text = list->currentText();
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == text)
            return i;
    return -1;
}

void TWizardExportConfig::setRowShown(QWidget* field, bool shown)
{
    QFormLayout* form = field->parentWidget() == lgTimeRange ? FRangeLayout : FSettingsLayout;
    // Hides the label together with the field and closes the gap in the form.
    form->setRowVisible(field, shown);
}

bool TWizardExportConfig::isRowShown(QWidget* field) const
{
    // isHidden reflects what was set on the field itself, so the answer also holds before the
    // dialog is on screen, when isVisible would be false.
    return !field->isHidden();
}

int TWizardExportConfig::Execute(TQuvExportOptions& aExportOptions, TDateTime& aStartTime, TDateTime& aEndTime,
                                 TQuvExportFormat aExportFormat, bool aShowTimeRange)
{
    fillValues(aStartTime, aEndTime, aExportFormat, aShowTimeRange);
    const int result = ShowModalGeneric();
    // With any other result the caller's options and times and the remembered settings stay
    // untouched, as filling the page only reads them.
    if (result == wrKeptInMemory)
        readBack(aExportOptions, aStartTime, aEndTime);
    return result;
}

void TWizardExportConfig::fillValues(const TDateTime& start, const TDateTime& end, TQuvExportFormat format,
                                     bool showRange)
{
    const TCsvFormatConfig& c = CsvFormatConfig;
    selectRemembered(cbxColumnSeparator, c.iListSeparator);
    selectRemembered(cbxDecimalSeparator, c.iDecimalSeparator);
    selectRemembered(cbxNumberFormat, c.iNumberFormat);
    selectRemembered(cbxNaN, c.iNanFormat);
    selectRemembered(cbxTimeColumn, c.iTimeColumn);
    selectRememberedText(cbxDateFormat, c.iDateFormat, c.sDateFormat);
    selectRememberedText(cbxTimeFormat, c.iTimeFormat, c.sTimeFormat);
    // Other values mean a typed extension. The -1 passed below merely selects the text branch of
    // selectRememberedText; any index but 0 would do.
    if (c.iFileExt == 0 || c.iFileExt == 1)
        cbxFileExt->setCurrentIndex(c.iFileExt);
    else
        selectRememberedText(cbxFileExt, -1, c.sFileExt);

    const TFormatSettings& fs = FormatSettings();
    // An empty remembered pattern gives way to the regional one, since the edits need something to
    // display. This affects the edits only, not the text in the pattern lists.
    const QString datePart = c.iDateFormat != 0 && !c.sDateFormat.isEmpty() ? c.sDateFormat : fs.ShortDateFormat;
    const QString timePart = c.iTimeFormat != 0 && !c.sTimeFormat.isEmpty() ? c.sTimeFormat : fs.LongTimeFormat;
    const QString pattern = QtDateTimePattern(datePart + QLatin1Char(' ') + timePart);
    FOfferedStart = toEdit(start);
    // An end before the start is raised to the start, so the offered range is never reversed.
    FOfferedEnd = toEdit(std::max(start, end));
    for (QDateTimeEdit* edit : {deStartTime, deEndTime}) {
        const QSignalBlocker block(edit);
        edit->setDisplayFormat(pattern);
        // Also lifts the limits that the handlers set in an earlier run; otherwise they could clip
        // the new times.
        edit->setDateTimeRange(FOfferedStart, FOfferedEnd);
    }
    {
        const QSignalBlocker blockStart(deStartTime);
        const QSignalBlocker blockEnd(deEndTime);
        deStartTime->setDateTime(FOfferedStart);
        deEndTime->setDateTime(FOfferedEnd);
    }
    // The handlers were blocked above, so the first limits are set here. For an offer of 10:00:00
    // to 10:05:00 the end cannot go below 10:00:01, nor the start above 10:04:59.
    deStartTimePropertiesChange();
    deEndTimePropertiesChange();

    lgTimeRange->setVisible(showRange);
    // Hiding only changes the display: readBack still reads the hidden lists, so their remembered
    // values survive an XLSX export.
    setRowShown(cbxColumnSeparator, format != qefXLSX);
    setRowShown(cbxFileExt, format != qefXLSX);
    // Called directly because no signal comes when the remembered item was already the current
    // one.
    cbxTimeColumnPropertiesChange();
}

void TWizardExportConfig::cbxTimeColumnPropertiesChange()
{
    // Item 0 does without the patterns; every other item, and typed text with its -1, shows both
    // rows.
    const bool patterns = ItemIndex(cbxTimeColumn) != 0;
    setRowShown(cbxDateFormat, patterns);
    setRowShown(cbxTimeFormat, patterns);
}

// The two edits stay a second apart, but only where the offered range leaves room for that: a
// range shorter than a second keeps both ends, and no limit leaves the offered range.
void TWizardExportConfig::deStartTimePropertiesChange()
{
    const QDateTime start = deStartTime->dateTime();
    // A value of 0 or less means no time was offered, and the limits stay as they are.
    if (QDateTimeToDateTime(start) <= 0)
        return;
    const bool room = FOfferedStart.msecsTo(FOfferedEnd) >= kGapMs;
    // An offer of exactly 1000 ms still counts as room: the lowest end is then the offered end
    // itself. With 400 ms there is no room, and the end may go down to the offered start.
    const QDateTime lowest = room ? std::min(start.addMSecs(kGapMs), FOfferedEnd) : FOfferedStart;
    // A new minimum may move the end's value; unblocked, that would call the other handler, which
    // sets a limit on this edit in turn.
    const QSignalBlocker block(deEndTime);
    deEndTime->setMinimumDateTime(lowest);
}

void TWizardExportConfig::deEndTimePropertiesChange()
{
    const QDateTime end = deEndTime->dateTime();
    if (QDateTimeToDateTime(end) <= 0)
        return;
    const bool room = FOfferedStart.msecsTo(FOfferedEnd) >= kGapMs;
    // The mirror image: an end of 10:03:00 lets the start go up to 10:02:59, but the limit is
    // never earlier than the offered start.
    const QDateTime highest = room ? std::max(end.addMSecs(-kGapMs), FOfferedStart) : FOfferedEnd;
    const QSignalBlocker block(deStartTime);
    deStartTime->setMaximumDateTime(highest);
}

void TWizardExportConfig::readBack(TQuvExportOptions& o, TDateTime& start, TDateTime& end) const
{
    TCsvFormatConfig& c = CsvFormatConfig;
    const TFormatSettings& fs = FormatSettings();

    c.iListSeparator = ItemIndex(cbxColumnSeparator);
    // Entry 0 is there so that array positions equal list positions.
    const QChar separators[] = {RegionalListSeparator(), QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(',')};
    // The range test keeps -1 from being used as an array index; typed text and item 0 both take
    // the regional separator.
    o.CSV.ColumnSeparator = c.iListSeparator >= 1 && c.iListSeparator <= 3 ? separators[c.iListSeparator]
                                                                           : RegionalListSeparator();
    c.iDecimalSeparator = ItemIndex(cbxDecimalSeparator);
    o.DecimalSeparator = c.iDecimalSeparator == 1   ? QLatin1Char('.')
                       : c.iDecimalSeparator == 2 ? QLatin1Char(',')
                                                  : RegionalDecimalSeparator();
    // The same index goes to the options and to the remembered settings, including -1 for typed
    // text.
    o.NumberFormatIndex = c.iNumberFormat = ItemIndex(cbxNumberFormat);
    o.NaNFormatIndex = c.iNanFormat = ItemIndex(cbxNaN);
    o.TimeColumnIndex = c.iTimeColumn = ItemIndex(cbxTimeColumn);

    c.iDateFormat = ItemIndex(cbxDateFormat);
    // For item 0 the pattern itself is stored, not the caption around it. The remembered index 0
    // makes the next run select the system item again, so it follows a changed regional setting.
    c.sDateFormat = c.iDateFormat != 0 ? cbxDateFormat->currentText() : fs.ShortDateFormat;
    o.DateFormat = c.sDateFormat;
    c.iTimeFormat = ItemIndex(cbxTimeFormat);
    c.sTimeFormat = c.iTimeFormat != 0 ? cbxTimeFormat->currentText() : fs.LongTimeFormat;
    o.TimeFormat = c.sTimeFormat;

    // The extension goes into the user's own file name: no folder parts.
    QString ext = cbxFileExt->currentText();
    // "a/b" becomes "ab". A leading dot stays in the text and is removed where the file name is
    // put together.
    ext.remove(QLatin1Char('/'));
    ext.remove(QLatin1Char('\\'));
    // Looked up from the list's own text, not the cleaned one: "t/xt" is remembered as -1 with the
    // text "txt".
    c.iFileExt = ItemIndex(cbxFileExt);
    c.sFileExt = ext;
    o.CSV.FileExtension = ext;

    // These are still local wall times, and they are written even when the range box was hidden;
    // turning them into instants is the caller's part.
    start = QDateTimeToDateTime(deStartTime->dateTime());
    end = QDateTimeToDateTime(deEndTime->dateTime());
}

} // namespace quv
