// The display pages of the second family's device wizard: timeouts, start-screen lines and the
// two graphs. Lines and curves store channel indexes, as the logger and the report read them.
#include "setup/quvn4/uWizardSettingsDeviceQUVN4.h"

#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ucConvert.h"
#include "core/ucQuvDlg.h"
#include "setup/wizards/ucNumberEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>
#include <utility>

namespace quv {

namespace {

// The "---" entry of each channel combo carries this number as its data, so findData finds it and
// comboChannel does not take it for a loaded channel that lacks an entry.
constexpr int kChannelNone = 255;
// Also the last index of cbxYFmt: yfmt, the combo index and the count of decimals are one and the
// same number.
constexpr int kMaxAxisDecimals = 2; // the number formats "0", "0.0" and "0.00"
constexpr const char* kLoadedProperty = "loadedChannel"; // the channel number the combo was loaded with

// The position in this table is the colour number stored with a curve, so the order must not
// change. The table has 16 entries, and loadGraphic compares against that count.
const TLangRes* const kColourNames[] = {&ltBlack,     &ltWhite,     &ltYellow, &ltLightBlue, &ltBlue2,     &ltBlue3,
                                        &ltDarkBlue,  &ltLightGreen, &ltGreen2, &ltGreen3,    &ltGreen4,    &ltDarkGreen,
                                        &ltLightRed,  &ltRed2,      &ltRed3,   &ltDarkRed};

// A single as the entries show it: the shortest fixed text that reads back to the same single.
QString singleText(float value)
{
    // A finite single always fits: the largest has 39 digits before the point, the smallest about
    // 45 decimals after it. A much shorter buffer would make to_chars fail for such values.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // to_chars writes no terminating zero, so the length is taken from the end pointer. For the
    // single nearest to 0.1 the text is "0.1", not the longer digits a double would show.
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // to_chars writes a point whatever the locale, while the entries use the separator of the
    // format settings.
    return text.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
}

// The axis entries take as many decimals as the graph's number format shows; the step is no
// negative number.
TNumberRule axisRule(const QComboBox* format, bool negative)
{
    TNumberRule rule;
    rule.negative = negative;
    // The index is the number of decimals: "0.0" stands at index 1 and allows one. With nothing
    // selected the index is -1, which counts as none.
    rule.decimals = std::max(format->currentIndex(), 0);
    return rule;
}

// The channel number a line or curve combo stands for. A combo left as it was loaded keeps a
// loaded channel that is not offered (disabled or a flex sensor) but is still a channel of the
// logger; an index past the channel list is never written back.
std::uint8_t comboChannel(const QComboBox* combo, int channelCount)
{
    const int loaded = combo->property(kLoadedProperty).toInt();
    // All three conditions are needed: the combo shows "---" or nothing, the loaded channel has no
    // entry, and the logger still has that channel. With 8 channels, a disabled channel 3 shows as
    // "---" and is written back as 3, while a loaded 200 becomes 255.
    if (combo->currentIndex() <= 0 && combo->findData(loaded) < 0 && loaded < channelCount)
        return static_cast<std::uint8_t>(loaded);
    // The entry's data is the channel index, not its position: with channels 1 and 2 disabled,
    // channel 3 stands at position 2. Position 0 and an empty selection both give 255.
    return static_cast<std::uint8_t>(combo->currentIndex() > 0 ? combo->currentData().toInt() : kChannelNone);
}

// A line or curve combo: once the user picks an entry, the loaded channel no longer counts.
QComboBox* newChannelCombo(QWidget* parent, const QString& name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    // activated comes only from the user, and also when the entry already shown is picked again,
    // so choosing "---" really clears a channel that had no entry. currentIndexChanged would miss
    // that case and would also fire during loading, wiping the number loadChannelCombo has just
    // set.
    QObject::connect(combo, &QComboBox::activated, combo, [combo] { combo->setProperty(kLoadedProperty, kChannelNone); });
    return combo;
}

// Shows a stored channel in a combo that fillChannelCombo has already filled; the lookup goes by
// entry data, so an unfilled combo would find nothing.
void loadChannelCombo(QComboBox* combo, int channel)
{
    // The raw number is kept even when no entry matches it, since the combo then shows "---" and
    // comboChannel could not tell it from a line without a channel.
    combo->setProperty(kLoadedProperty, channel);
    const int index = channel == kChannelNone ? 0 : combo->findData(channel);
    combo->setCurrentIndex(std::max(index, 0));
}

} // namespace

// Creates the controls without captions or values: loadDisplayLanguageRes sets the texts and
// loadDisplayValues the entries, so both need the pages to be built first.
QWidget* TWizardSettingsDeviceQUVN4::buildDisplayGeneralPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* timeout = new QGroupBox(page);
    cgbDisplayTimeout = timeout;
    auto* grid = new QGridLayout(timeout);
    const auto timeEdit = [timeout](const char* name) {
        auto* edit = new QLineEdit(timeout);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaximumWidth(80);
        return edit;
    };
    medTimeOff = timeEdit("medTimeOff");
    medTimeLogo = timeEdit("medTimeLogo");
    lblTimeOff = new QLabel(timeout);
    lblTimeLogo = new QLabel(timeout);
    grid->addWidget(lblTimeOff, 0, 0);
    grid->addWidget(medTimeOff, 0, 1);
    grid->addWidget(lblTimeLogo, 1, 0);
    grid->addWidget(medTimeLogo, 1, 1);
    grid->setColumnStretch(2, 1);
    layout->addWidget(timeout);
    // The alternative logo is not offered, yet its box decides the option bit.
    auto* misc = new QGroupBox(page);
    cgbDisplayMisc = misc;
    auto* miscLayout = new QVBoxLayout(misc);
    chkDisplayAltLogo = new QCheckBox(misc);
    chkDisplayAltLogo->setObjectName(QStringLiteral("chkDisplayAltLogo"));
    miscLayout->addWidget(chkDisplayAltLogo);
    misc->hide();
    layout->addWidget(misc);
    layout->addStretch(1);
    return page;
}

// Each line has a panel of its own around label and combo, so that loadDisplayValues can hide a
// line the logger does not have as a whole. storeDisplayValues later reads that visibility to
// decide which lines to write.
QWidget* TWizardSettingsDeviceQUVN4::buildDisplayListPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* list = new QGroupBox(page);
    cgbList = list;
    auto* grid = new QGridLayout(list);
    for (int n = 0; n < kLines; ++n) {
        pnlLine[n] = new QWidget(list);
        auto* line = new QHBoxLayout(pnlLine[n]);
        line->setContentsMargins(0, 0, 0, 0);
        lblLine[n] = new QLabel(pnlLine[n]);
        lblLine[n]->setMinimumWidth(70);
        cmbLine[n] = newChannelCombo(pnlLine[n], QStringLiteral("cmbLine%1").arg(n + 1));
        cmbLine[n]->setMinimumWidth(200);
        line->addWidget(lblLine[n]);
        line->addWidget(cmbLine[n], 1);
        // Lines 1 to 4 on the left, line n + 4 beside line n.
        grid->addWidget(pnlLine[n], n % 4, n / 4);
    }
    // The row below the four line rows takes the spare height and keeps the lines together at the
    // top.
    grid->setRowStretch(4, 1);
    layout->addWidget(list);
    return page;
}

// Builds the page of one graph, with g 0 or 1, and keeps its controls in graphic[g], where
// loading, checking, storing and the timer find them. The object names count from 1, as in
// "cmbGraphic1Ch1".
QWidget* TWizardSettingsDeviceQUVN4::buildDisplayGraphicPage(int g)
{
    GraphControls& c = graphic[static_cast<std::size_t>(g)];
    const QString prefix = QStringLiteral("Graphic%1").arg(g + 1);
    auto* page = new QWidget(this);
    auto* layout = new QHBoxLayout(page);
    auto* list = new QGroupBox(page);
    c.cgbList = list;
    auto* grid = new QGridLayout(list);
    // The headings stand above the combos of the curve lines, laid out like them.
    auto* headings = new QWidget(list);
    auto* headingLine = new QHBoxLayout(headings);
    headingLine->setContentsMargins(0, 0, 0, 0);
    auto* indent = new QWidget(headings);
    // The same width as the curve labels below, and the colour heading shares the minimum width of
    // the colour combos; changing one without the other moves the headings off their columns.
    indent->setFixedWidth(70);
    c.lblHeadingChannel = new QLabel(headings);
    c.lblHeadingColor = new QLabel(headings);
    c.lblHeadingColor->setMinimumWidth(120);
    headingLine->addWidget(indent);
    headingLine->addWidget(c.lblHeadingChannel, 1);
    headingLine->addWidget(c.lblHeadingColor);
    grid->addWidget(headings, 0, 0, 1, 3);
    for (int n = 0; n < kCurves; ++n) {
        c.pnlCurve[n] = new QWidget(list);
        auto* line = new QHBoxLayout(c.pnlCurve[n]);
        line->setContentsMargins(0, 0, 0, 0);
        c.lblCurve[n] = new QLabel(c.pnlCurve[n]);
        c.lblCurve[n]->setFixedWidth(70);
        c.cmbCh[n] = newChannelCombo(c.pnlCurve[n], QStringLiteral("cmb%1Ch%2").arg(prefix).arg(n + 1));
        c.cmbCh[n]->setMinimumWidth(160);
        c.cmbColor[n] = new QComboBox(c.pnlCurve[n]);
        c.cmbColor[n]->setObjectName(QStringLiteral("cmb%1Color%2").arg(prefix).arg(n + 1));
        c.cmbColor[n]->setMinimumWidth(120);
        line->addWidget(c.lblCurve[n]);
        line->addWidget(c.cmbCh[n], 1);
        line->addWidget(c.cmbColor[n]);
        // Row 0 holds the headings, so curve n stands in row n + 1 and the line width follows in
        // row kCurves + 1.
        grid->addWidget(c.pnlCurve[n], n + 1, 0, 1, 3);
    }
    c.lblPenSize = new QLabel(list);
    c.cmbPenSize = new QComboBox(list);
    c.cmbPenSize->setObjectName(QStringLiteral("cmb%1PenSize").arg(prefix));
    // The entries must stay consecutive from 1: loadGraphic and storeGraphic convert between width
    // and index by one, so width 2 is index 1.
    c.cmbPenSize->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    c.cmbPenSize->setMaximumWidth(80);
    grid->addWidget(c.lblPenSize, kCurves + 1, 0);
    grid->addWidget(c.cmbPenSize, kCurves + 1, 1);
    grid->setRowStretch(kCurves + 2, 1);
    layout->addWidget(list, 1);

    auto* axis = new QGroupBox(page);
    c.cgbYAxis = axis;
    auto* form = new QGridLayout(axis);
    const auto numberEdit = [axis](const QString& name) {
        auto* edit = new QLineEdit(axis);
        edit->setObjectName(name);
        edit->setMaximumWidth(110);
        return edit;
    };
    // The axis entries of the first graph carry no number in their names, those of the second a 2:
    // "vedYMin" and "vedY2Min".
    const QString axisName = g == 0 ? QStringLiteral("vedY") : QStringLiteral("vedY2");
    c.vedYMin = numberEdit(axisName + QStringLiteral("Min"));
    c.vedYStep = numberEdit(axisName + QStringLiteral("Step"));
    c.vedYMax = numberEdit(axisName + QStringLiteral("Max"));
    // The maximum is a result, not an entry: Timer1Timer computes it from minimum and step, and
    // storeGraphic does not write it.
    c.vedYMax->setReadOnly(true);
    c.vedYMax->setEnabled(false);
    c.cbxYFmt = new QComboBox(axis);
    c.cbxYFmt->setObjectName(g == 0 ? QStringLiteral("cbxYFmt") : QStringLiteral("cbxY2Fmt"));
    // The order is fixed by the stored yfmt, which is used directly as the index here and as the
    // number of decimals in axisRule.
    c.cbxYFmt->addItems({QStringLiteral("0"), QStringLiteral("0.0"), QStringLiteral("0.00")});
    c.lblYMin = new QLabel(axis);
    c.lblYStep = new QLabel(axis);
    c.lblYFmt = new QLabel(axis);
    c.lblYMax = new QLabel(axis);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {c.lblYMin, c.vedYMin}, {c.lblYStep, c.vedYStep}, {c.lblYFmt, c.cbxYFmt}, {c.lblYMax, c.vedYMax}};
    int row = 0;
    // Label and control share a row, as the counter moves on only after the control is placed.
    // After the loop it names the first free row, which takes the stretch.
    for (const auto& [label, control] : rows) {
        form->addWidget(label, row, 0);
        form->addWidget(control, row++, 1);
    }
    form->setRowStretch(row, 1);
    layout->addWidget(axis);
    return page;
}

// Sets the fixed captions only. The colour names and the "---" entries are filled by
// loadDisplayValues, so they take a new language when the values are loaded again.
void TWizardSettingsDeviceQUVN4::loadDisplayLanguageRes()
{
    setPageHeader(wzpDisplaySettingsGeneral, LoadLangText(ltDisplayBasicSettings), LoadLangText(ltSetBasicDisplaySettings));
    static_cast<QGroupBox*>(cgbDisplayTimeout)->setTitle(LoadLangText(ltTimeout));
    lblTimeOff->setText(LoadLangText(ltDisplayOffS));
    lblTimeLogo->setText(LoadLangText(ltRestartWithLogoS));
    static_cast<QGroupBox*>(cgbDisplayMisc)->setTitle(LoadLangText(ltMiscellaneous));
    chkDisplayAltLogo->setText(LoadLangText(ltAlternativeLogo));
    setPageHeader(wzpDisplaySettingsGeneralI, LoadLangText(ltDisplaySettingsStartupScreen),
                  LoadLangText(ltSelectChannelsToDisplayOn));
    static_cast<QGroupBox*>(cgbList)->setTitle(LoadLangText(ltChannelList));
    for (int n = 0; n < kLines; ++n)
        lblLine[n]->setText(LoadLangText(ltRow) + QStringLiteral(" %1").arg(n + 1));
    const TLangRes* descriptions[] = {&ltSetChannelsAxesRangeAnd_80, &ltSetChannelsAxesRangeAnd_81};
    for (int g = 0; g < 2; ++g) {
        GraphControls& c = graphic[static_cast<std::size_t>(g)];
        // Adding g relies on the page number of the second graph directly following that of the
        // first.
        setPageHeader(wzpDisplaySettingsGraphicI + g, LoadLangText(ltDisplaySettingsGraph) + QStringLiteral(" %1").arg(g + 1),
                      LoadLangText(*descriptions[g]));
        static_cast<QGroupBox*>(c.cgbList)->setTitle(LoadLangText(ltChannelsToDisplay));
        c.lblHeadingChannel->setText(LoadLangText(ltChannel_124));
        c.lblHeadingColor->setText(LoadLangText(ltColor_125));
        for (int n = 0; n < kCurves; ++n)
            c.lblCurve[n]->setText(LoadLangText(ltCurve) + QStringLiteral(" %1").arg(n + 1));
        c.lblPenSize->setText(LoadLangText(ltLineWidth));
        static_cast<QGroupBox*>(c.cgbYAxis)->setTitle(LoadLangText(ltYAxis));
        c.lblYMin->setText(LoadLangText(ltMinimum));
        c.lblYStep->setText(LoadLangText(ltStepSize));
        c.lblYFmt->setText(LoadLangText(ltNumberFormat_99));
        c.lblYMax->setText(LoadLangText(ltMaximum));
    }
}

// Offers the enabled channels that are no flex sensors, after a first entry for no channel. Each
// entry keeps the index in the full channel list as its data, because skipped channels shift the
// positions. Clearing leaves the loadedChannel property as it was, so loadChannelCombo has to
// follow for a line in use.
void TWizardSettingsDeviceQUVN4::fillChannelCombo(const TQUVN4& model, QComboBox* combo) const
{
    combo->clear();
    combo->addItem(QStringLiteral("---"), kChannelNone);
    for (int i = 0; i < model.Channels().Count(); ++i) {
        const TChannelQUV& channel = model.Channels()[i];
        if (channel.Enabled && channel.FlexChannelType == 0)
            combo->addItem(channel.getName(), i);
    }
}

// Fills the display pages from the model and returns false if a graph has a number format the
// pages cannot show.
bool TWizardSettingsDeviceQUVN4::loadDisplayValues(const TQUVN4& model)
{
    // Both graphs are tested before any control changes, so a refusal leaves the pages as they
    // were. A yfmt of 3 has no entry in the format combo and is refused; 2 is still accepted.
    for (const TQuvViewGraphicList* list : {&model.ViewGraphicList1(), &model.ViewGraphicList2()})
        if (list->yfmt > kMaxAxisDecimals) {
            QuvDlg().ShowErrMsg(LoadLangText(ltOnly01Or2DecimalPlaces_60400));
            return false;
        }
    for (int n = 0; n < kLines; ++n) {
        fillChannelCombo(model, cmbLine[n]);
        // Lines past the end of the logger's list are hidden; they have no stored channel to load,
        // and storing leaves them out.
        pnlLine[n]->setVisible(n < model.ViewTableList().Count());
        if (n < model.ViewTableList().Count())
            loadChannelCombo(cmbLine[n], model.ViewTableList()[n].channel);
    }
    medTimeOff->setText(QString::number(model.ViewTimeOff));
    medTimeLogo->setText(QString::number(model.ViewTimeLogo));
    chkDisplayAltLogo->setChecked(model.ViewCfg & 1);
    for (int g = 0; g < 2; ++g) {
        GraphControls& c = graphic[static_cast<std::size_t>(g)];
        const TQuvViewGraphicList& list = g == 0 ? model.ViewGraphicList1() : model.ViewGraphicList2();
        for (int n = 0; n < kCurves; ++n) {
            fillChannelCombo(model, c.cmbCh[n]);
            // Loading may run more than once, and without clearing the colours would be appended
            // again and the indexes above 15 would no longer match a colour number.
            c.cmbColor[n]->clear();
            for (const TLangRes* name : kColourNames)
                c.cmbColor[n]->addItem(LoadLangText(*name));
            c.pnlCurve[n]->setVisible(n < list.Count());
        }
        // Must follow the filling above, because it selects entries by channel data and by colour
        // index.
        loadGraphic(list, g, model.Channels().Count());
    }
    return true;
}

void TWizardSettingsDeviceQUVN4::loadGraphic(const TQuvViewGraphicList& list, int g, int channelCount)
{
    GraphControls& c = graphic[static_cast<std::size_t>(g)];
    // Bounded on both sides: the page has kCurves rows, and the logger's list may be shorter.
    for (int n = 0; n < kCurves && n < list.Count(); ++n) {
        loadChannelCombo(c.cmbCh[n], list[n].channel);
        // A curve without a channel of the logger shows black; a colour past the list shows none.
        const bool hasChannel = list[n].channel != kChannelNone && list[n].channel < channelCount;
        // Colour 5 selects the sixth name, while a stored 20 selects nothing because the list ends
        // at 15.
        c.cmbColor[n]->setCurrentIndex(!hasChannel ? 0 : list[n].color < 16 ? list[n].color : -1);
    }
    // Width 3 gives index 2; a width outside 1 to 3 leaves the combo without a selection.
    c.cmbPenSize->setCurrentIndex(list.penwidth >= 1 && list.penwidth <= 3 ? list.penwidth - 1 : -1);
    // Fits the three entries because loadDisplayValues has already refused any larger format.
    c.cbxYFmt->setCurrentIndex(list.yfmt);
    ShowNumber(*c.vedYMin, list.ymin, singleText(list.ymin));
    ShowNumber(*c.vedYStep, list.ystep, singleText(list.ystep));
}

// Returns the message for the first entry that cannot be accepted, in the order of the pages, or
// an empty text when all pass. It changes nothing, so it can run before storeDisplayValues.
QString TWizardSettingsDeviceQUVN4::checkDisplayEntries() const
{
    for (const auto& [edit, label] : {std::pair{medTimeOff, lblTimeOff}, std::pair{medTimeLogo, lblTimeLogo}}) {
        // The rule is the one storeDisplayValues reads the times with, so an entry accepted here
        // is read the same way there.
        const QString problem = NumberProblem(edit->text(), label->text(), kByteRule);
        if (!problem.isEmpty())
            return problem;
    }
    for (const GraphControls& c : graphic) {
        // Only the minimum may be negative. The decimals follow the format selected now, so
        // changing the format can turn an entry typed earlier into a problem.
        for (const auto& [edit, label, negative] :
             {std::tuple{c.vedYMin, c.lblYMin, true}, std::tuple{c.vedYStep, c.lblYStep, false}}) {
            const QString problem = NumberFieldProblem(*edit, label->text(), axisRule(c.cbxYFmt, negative));
            if (!problem.isEmpty())
                return problem;
        }
        // A step of 0 puts the maximum on the minimum: the graph would show no range.
        if (NumberOfField(*c.vedYStep).value_or(0) <= 0)
            return LoadLangText(ltTheStepSizeMustBeAbove0).replace(QStringLiteral("%s"), c.lblYStep->text());
    }
    return {};
}

// Writes the entries back to the model and expects checkDisplayEntries to have passed: an entry
// that gives no number is stored as 0 here, without a message.
void TWizardSettingsDeviceQUVN4::storeDisplayValues(TQUVN4& model) const
{
    const auto seconds = [](const QLineEdit* edit) {
        return static_cast<std::uint8_t>(NumberOf(edit->text(), kByteRule).value_or(0));
    };
    model.ViewTimeOff = seconds(medTimeOff);
    model.ViewTimeLogo = seconds(medTimeLogo);
    model.ViewCfg = chkDisplayAltLogo->isChecked() ? 1 : 0;
    const int channels = model.Channels().Count();
    // The visibility is asked relative to the parent because plain isVisible is false for every
    // line while another wizard page is shown, and then nothing would be stored.
    for (int n = 0; n < kLines && n < model.ViewTableList().Count(); ++n)
        if (pnlLine[n]->isVisibleTo(pnlLine[n]->parentWidget()))
            model.ViewTableList()[n].channel = comboChannel(cmbLine[n], channels);
    storeGraphic(model.ViewGraphicList1(), graphic[0], channels);
    storeGraphic(model.ViewGraphicList2(), graphic[1], channels);
}

// The counterpart of loadGraphic: both have to use the same conversions between stored numbers and
// combo indexes. It takes the controls as a parameter, so one body serves both graphs.
void TWizardSettingsDeviceQUVN4::storeGraphic(TQuvViewGraphicList& list, const GraphControls& c, int channels) const
{
    for (int n = 0; n < kCurves && n < list.Count(); ++n) {
        // As with the lines, only curves that loading left visible within their page are written.
        if (!c.pnlCurve[n]->isVisibleTo(c.pnlCurve[n]->parentWidget()))
            continue;
        list[n].channel = comboChannel(c.cmbCh[n], channels);
        list[n].color = static_cast<std::uint8_t>(std::max(c.cmbColor[n]->currentIndex(), 0));
    }
    list.penwidth = static_cast<std::uint8_t>(c.cmbPenSize->currentIndex() + 1);
    list.ymin = static_cast<float>(NumberOfField(*c.vedYMin).value_or(0));
    list.ystep = static_cast<float>(NumberOfField(*c.vedYStep).value_or(0));
    list.yfmt = static_cast<std::uint8_t>(std::max(c.cbxYFmt->currentIndex(), 0));
}

void TWizardSettingsDeviceQUVN4::Timer1Timer()
{
    const int page = currentPageIndex();
    if (page != wzpDisplaySettingsGraphicI && page != wzpDisplaySettingsGraphicII)
        return;
    const GraphControls& c = graphic[page == wzpDisplaySettingsGraphicI ? 0 : 1];
    // Both entries are read under the rules checkDisplayEntries applies, with the decimals of the
    // current format. The sum is formed in double and narrowed to a single, so that 0 with a step
    // of 0.1 shows "0.6" and no rounding digits.
    const std::optional<double> min = NumberOfField(*c.vedYMin, axisRule(c.cbxYFmt, true));
    const std::optional<double> step = NumberOfField(*c.vedYStep, axisRule(c.cbxYFmt, false));
    // Nothing to compute while an entry is no number.
    c.vedYMax->setText(min && step ? singleText(static_cast<float>(*min + 6 * *step)) : QString());
}

} // namespace quv
