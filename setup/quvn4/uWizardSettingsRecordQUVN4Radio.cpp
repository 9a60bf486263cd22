// The Wi-Fi page and the four BLE pages of the second family's recording wizard: when the WLAN
// module connects, when BLE broadcasts, what a base station is sent and the BLE password. The
// password is a secret: it is masked except while the reveal button is held, and no message of
// these pages names it.
#include "setup/quvn4/uWizardSettingsRecordQUVN4.h"

#include "control/uQUVN4.h"
#include "core/uLangText.h"
#include "core/ucConvert.h"
#include "gui/uFrameDatalogger.h"
#include "setup/wizards/ucModuleEntries.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <exception>

namespace quv {

namespace {

// WLAN_CFG bits.
constexpr std::uint16_t kWlanPageFull = 0x0001;
// Tested after the page-full bit and before the schedule bit on loading, so a word holding several
// of the three choices shows the first one found. On storing, one choice at most is written.
constexpr std::uint16_t kWlanHourly = 0x0002;
constexpr std::uint16_t kWlanSchedule = 0x0004;
// This and the autostart bit are options beside the connection choice, added to the word after it.
// A schedule with both options is stored as 0x0004 + 0x0010 + 0x0020 = 0x0034.
constexpr std::uint16_t kWlanPowerSaving = 0x0010;
constexpr std::uint16_t kWlanAutostart = 0x0020;
// Goes into WLAN_TIME_CFG, not WLAN_CFG. It is bit 7, just above the seven day bits, so it ticks
// no weekday.
constexpr std::uint16_t kWlanPageFullDays = 128;  // written with the page-full choice
// BLE_CFG bits.
constexpr std::uint16_t kBleSendRecord = 0x0001;
constexpr std::uint16_t kBleSendFifo = 0x0002;
constexpr std::uint16_t kBleScheduled = 0x0004;
// Each advertise bit belongs to the send bit four places lower: 0x0010 to 0x0001, and 0x0020 to
// 0x0002. On the base-station page the advertise box can be ticked by the user only while its send
// box is.
constexpr std::uint16_t kBleAdvertiseRecord = 0x0010;
constexpr std::uint16_t kBleAdvertiseFifo = 0x0020;
// Bit 7 of the same word that carries the weekdays in bits 0 to 6. Loading tests it first, so days
// set beside it are ignored.
constexpr std::uint16_t kBleHourly = 0x0080;  // of BLE_TIME_CFG
// Bits 0 (Sunday) to 6 (Saturday). It tells a time frame with at least one day from one without;
// the latter is loaded as off.
constexpr std::uint16_t kDayBits = 0x007F;

// The choices of the two radio groups.
enum { wlanOff = 0, wlanPageFull, wlanHourly, wlanSchedule };
// The values double as button ids of the radio group, so checkedId() can be compared with them
// directly. The order must match both the number of buttons made and the order of the texts in
// loadRadioLanguageRes.
enum { bleOff = 0, bleHourly, bleTimeFrame };

// The name is set as the object name, and the display pattern comes from the program's short time
// format. The time is set before the caller connects timeChanged, so building a page starts no
// refresh.
QTimeEdit* makeTimeEdit(QWidget* parent, const char* name, const QTime& time)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QtDateTimePattern(FormatSettings().ShortTimeFormat));
    edit->setTime(time);
    return edit;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A caption, or with `formatted` a word-wrapped note whose text may mark bold parts (setNote).
QLabel* makeLabel(QWidget* parent, const char* name, bool formatted = false)
{
    // Captions are plain text, so a "<" in a translation appears as it is. Notes are rich text
    // because setNote hands them HTML.
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(formatted);
    label->setTextFormat(formatted ? Qt::RichText : Qt::PlainText);
    return label;
}

// A "[B]"-marked note, its line breaks kept.
void setNote(QLabel* label, const QString& text)
{
    // Rich text treats a line feed as mere white space. The text is therefore split, each line is
    // converted by itself, and the lines are joined with explicit break tags after the conversion.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = FormattedTextToHtml(line);
    label->setText(lines.join(QStringLiteral("<br>")));
}

// A group box of radio buttons whose ids are the item indexes; item 0 is ticked.
QGroupBox* makeRadioGroup(QWidget* parent, const char* name, int items, QButtonGroup*& group)
{
    // The button group is handed back through the reference and is owned by the box, so it lives
    // as long as the page. At least one item is needed, because button 0 is used without a check.
    // Item 0 is ticked before any caller can connect to the group, so no handler runs for that
    // first tick and callers set the matching enabled state themselves.
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items; ++i) {
        auto* button = new QRadioButton(box);
        button->setObjectName(QStringLiteral("%1Item%2").arg(QString::fromLatin1(name)).arg(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    group->button(0)->setChecked(true);
    return box;
}

void setItemTexts(const QButtonGroup& group, const QStringList& texts)
{
    // Texts are matched to buttons by id; a text without a button is skipped.
    for (int i = 0; i < texts.size(); ++i)
        if (QAbstractButton* button = group.button(i))
            button->setText(texts[i]);
}

void checkItem(const QButtonGroup& group, int item)
{
    // The group is exclusive, so ticking one button unticks the others. Ticking the button that is
    // already ticked emits no signal, which is why the load methods call the change handler
    // themselves afterwards.
    if (QAbstractButton* button = group.button(item))
        button->setChecked(true);
}

// A from-to line of a time window: "from" edit "to" edit.
void addWindowLine(QGridLayout& grid, int row, QLabel* from, QTimeEdit* start, QLabel* till, QTimeEdit* end)
{
    grid.addWidget(from, row, 0);
    grid.addWidget(start, row, 1);
    grid.addWidget(till, row, 2);
    grid.addWidget(end, row, 3);
    // Column 4 stays empty and takes the spare width, which keeps the four widgets together at the
    // left.
    grid.setColumnStretch(4, 1);
}

// The picture of the reveal button: an eye.
QIcon eyeIcon()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    // Two quadratic curves between (2,12) and (22,12) form the lid. With control points at y = 1
    // and y = 23 the curves reach y = 6.5 and y = 17.5 in the middle, for example 12/4 + 1/2 +
    // 12/4 = 6.5. The pupil of radius 3.5 spans 8.5 to 15.5 and so fits between them.
    QPainterPath lid;
    lid.moveTo(2, 12);
    lid.quadTo(12, 1, 22, 12);
    lid.quadTo(12, 23, 2, 12);
    painter.drawPath(lid);
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    painter.drawEllipse(QPointF(12, 12), 3.5, 3.5);
    return QIcon(pixmap);
}


} // namespace

// --- pages ------------------------------------------------------------------------------------

void TWizardSettingsRecordQUVN4::buildRadioPages()
{
    // All five pages are built whatever the logger can do, since the load, store and language
    // methods use their controls without null checks. The order has to follow the Page enum, whose
    // values address the pages in setPageHeader and setPageVisible.
    addPage(buildWlanPage());
    addPage(buildBleInfoPage());
    addPage(buildBleSettingsPage());
    addPage(buildBleBaseStationPage());
    addPage(buildBlePasswordPage());
}

// Builds the options line, the connection choice with the schedule beside it, and the duration
// note. Signals are connected last, when every control exists: each of them ends in
// chkSundayPropertiesEditValueChanged, which reads the whole page back through storeWlanSchedule.
QWidget* TWizardSettingsRecordQUVN4::buildWlanPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpWLAN"));
    auto* layout = new QVBoxLayout(page);

    auto* options = new QGroupBox(page);
    options->setObjectName(QStringLiteral("chbOptions"));
    // The member is declared as a plain QWidget, though the object is a QGroupBox;
    // loadRadioLanguageRes casts it back to set the title. Another widget type here would break
    // that cast.
    chbOptions = options;
    auto* optionsLine = new QHBoxLayout(options);
    chkLowPowerMode = makeCheckBox(options, "chkLowPowerMode");
    chkAutoStart = makeCheckBox(options, "chkAutoStart");
    optionsLine->addWidget(chkLowPowerMode);
    optionsLine->addSpacing(24);
    optionsLine->addWidget(chkAutoStart);
    optionsLine->addStretch(1);
    layout->addWidget(options);

    pnlAutoConnect = new QWidget(page);
    pnlAutoConnect->setObjectName(QStringLiteral("pnlAutoConnect"));
    auto* panel = new QHBoxLayout(pnlAutoConnect);
    panel->setContentsMargins(0, 0, 0, 0);
    rgAutoConnect = makeRadioGroup(pnlAutoConnect, "rgAutoConnect", 4, rgAutoConnectItems);
    panel->addWidget(rgAutoConnect);

    cgbTimeFrame = new QGroupBox(pnlAutoConnect);
    cgbTimeFrame->setObjectName(QStringLiteral("cgbTimeFrame"));
    auto* frame = new QVBoxLayout(cgbTimeFrame);
    // The days and windows sit in a widget of their own, so that the choice can disable them
    // together while the group box around them stays enabled.
    FTimeFrameContent = new QWidget(cgbTimeFrame);
    frame->addWidget(FTimeFrameContent);
    auto* content = new QHBoxLayout(FTimeFrameContent);
    content->setContentsMargins(0, 0, 0, 0);
    auto* days = new QVBoxLayout;
    chkSunday = makeCheckBox(FTimeFrameContent, "chkSunday");
    chkMonday = makeCheckBox(FTimeFrameContent, "chkMonday");
    chkTuesday = makeCheckBox(FTimeFrameContent, "chkTuesday");
    chkWednesday = makeCheckBox(FTimeFrameContent, "chkWednesday");
    chkThursday = makeCheckBox(FTimeFrameContent, "chkThursday");
    chkFriday = makeCheckBox(FTimeFrameContent, "chkFriday");
    chkSaturday = makeCheckBox(FTimeFrameContent, "chkSaturday");
    // wlanDays() returns the members as they are now, so all seven boxes must have been made
    // before this loop.
    for (QCheckBox* day : wlanDays())
        days->addWidget(day);
    days->addStretch(1);
    content->addLayout(days);

    auto* windows = new QVBoxLayout;
    chgInterval1 = new QGroupBox(FTimeFrameContent);
    chgInterval1->setObjectName(QStringLiteral("chgInterval1"));
    auto* window1 = new QGridLayout(chgInterval1);
    lblInterval1From = makeLabel(chgInterval1, "lblInterval1From");
    lblInterval1Till = makeLabel(chgInterval1, "lblInterval1Till");
    teInterval1Start = makeTimeEdit(chgInterval1, "teInterval1Start", QTime(0, 0));
    teInterval1End = makeTimeEdit(chgInterval1, "teInterval1End", QTime(0, 0));
    addWindowLine(*window1, 0, lblInterval1From, teInterval1Start, lblInterval1Till, teInterval1End);
    windows->addWidget(chgInterval1);
    chgInterval2 = new QGroupBox(FTimeFrameContent);
    chgInterval2->setObjectName(QStringLiteral("chgInterval2"));
    // Qt disables the contents of a checkable group box while it is unticked, so the edits of the
    // second window follow its tick without a handler.
    chgInterval2->setCheckable(true);
    chgInterval2->setChecked(false);
    auto* window2 = new QGridLayout(chgInterval2);
    lblInterval2From = makeLabel(chgInterval2, "lblInterval2From");
    lblInterval2Till = makeLabel(chgInterval2, "lblInterval2Till");
    teInterval2Start = makeTimeEdit(chgInterval2, "teInterval2Start", QTime(0, 0));
    teInterval2End = makeTimeEdit(chgInterval2, "teInterval2End", QTime(0, 0));
    addWindowLine(*window2, 0, lblInterval2From, teInterval2Start, lblInterval2Till, teInterval2End);
    windows->addWidget(chgInterval2);
    windows->addStretch(1);
    content->addLayout(windows, 1);
    // Matches item 0 of the radio group, which was ticked before any handler was connected. From
    // then on rgAutoConnectPropertiesEditValueChanged sets this state.
    FTimeFrameContent->setEnabled(false);
    panel->addWidget(cgbTimeFrame, 1);
    layout->addWidget(pnlAutoConnect);

    flblWLANRecordDurationInfo = makeLabel(page, "flblWLANRecordDurationInfo", true);
    layout->addWidget(flblWLANRecordDurationInfo);
    layout->addStretch(1);

    // A change of choice emits idToggled twice, for the button going off and for the one going on.
    // Reacting only to the latter gives one refresh, made when the new choice is in place.
    QObject::connect(rgAutoConnectItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgAutoConnectPropertiesEditValueChanged();
    });
    // The days, both options, the second window and the four times share one refresh, since
    // storeWlanSchedule reads all of them for the predicted duration. Values set by
    // loadWlanSchedule pass through it too.
    const auto refresh = [this] { chkSundayPropertiesEditValueChanged(); };
    for (QCheckBox* box : wlanDays())
        QObject::connect(box, &QCheckBox::toggled, this, refresh);
    for (QCheckBox* box : {chkLowPowerMode, chkAutoStart})
        QObject::connect(box, &QCheckBox::toggled, this, refresh);
    QObject::connect(chgInterval2, &QGroupBox::toggled, this, refresh);
    for (QTimeEdit* edit : {teInterval1Start, teInterval1End, teInterval2Start, teInterval2End})
        QObject::connect(edit, &QTimeEdit::timeChanged, this, refresh);
    return page;
}

QWidget* TWizardSettingsRecordQUVN4::buildBleInfoPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpBLEInfo"));
    auto* layout = new QVBoxLayout(page);
    memBLEInfo = AddInfoMemo(*page, *layout, "memBLEInfo");
    chkSkipBLEInfoPage = makeCheckBox(page, "chkSkipBLEInfoPage");
    layout->addWidget(chkSkipBLEInfoPage);
    return page;
}

QWidget* TWizardSettingsRecordQUVN4::buildBleSettingsPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpBLESettings"));
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    rgBLETime = makeRadioGroup(page, "rgBLETime", 3, rgBLETimeItems);
    top->addWidget(rgBLETime);

    dxCheckGroupBox2 = new QGroupBox(page);
    dxCheckGroupBox2->setObjectName(QStringLiteral("dxCheckGroupBox2"));
    auto* grid = new QGridLayout(dxCheckGroupBox2);
    // The boxes run from Monday to Sunday, unlike those of the Wi-Fi page, which start with
    // Sunday. Box k therefore belongs to day bit (k + 1) % 7.
    for (int k = 0; k < 7; ++k) {
        // The temporary byte array behind constData() lives until the end of this statement, and
        // makeCheckBox copies the name into a QString before that.
        cxCheckBox[static_cast<std::size_t>(k)] =
            makeCheckBox(dxCheckGroupBox2, QStringLiteral("cxCheckBox%1").arg(k + 1).toLatin1().constData());
        // Monday to Friday in the first column, Saturday and Sunday in the second.
        grid->addWidget(cxCheckBox[static_cast<std::size_t>(k)], k < 5 ? k : k - 5, k < 5 ? 0 : 1);
    }
    lblBLEFrom = makeLabel(dxCheckGroupBox2, "lblBLEFrom");
    lblBLETill = makeLabel(dxCheckGroupBox2, "lblBLETill");
    cxTimeEdit2 = makeTimeEdit(dxCheckGroupBox2, "cxTimeEdit2", QTime(0, 0));
    cxTimeEdit1 = makeTimeEdit(dxCheckGroupBox2, "cxTimeEdit1", QTime(23, 59));
    auto* window = new QHBoxLayout;
    window->addWidget(lblBLEFrom);
    window->addWidget(cxTimeEdit2);
    window->addSpacing(12);
    window->addWidget(lblBLETill);
    window->addWidget(cxTimeEdit1);
    window->addStretch(1);
    // Row 5 is the first one below the five weekdays in rows 0 to 4. The line spans all three
    // columns.
    grid->addLayout(window, 5, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    top->addWidget(dxCheckGroupBox2, 1);
    layout->addLayout(top);
    memBLERecordInfo = AddInfoMemo(*page, *layout, "memBLERecordInfo");

    QObject::connect(rgBLETimeItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            rgBLETimePropertiesEditValueChanged();
    });
    // Off was ticked before the connection above was made, so no signal has disabled the days and
    // times yet; this call does.
    rgBLETimePropertiesEditValueChanged();
    return page;
}

// Each of the two send boxes has an indented advertise box that depends on it.
// followBaseStationBox keeps each pair in step, both on a click and when the page is entered.
QWidget* TWizardSettingsRecordQUVN4::buildBleBaseStationPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpBLEBaseStation"));
    auto* layout = new QVBoxLayout(page);
    cbgBaseStation = new QGroupBox(page);
    cbgBaseStation->setObjectName(QStringLiteral("cbgBaseStation"));
    auto* group = new QVBoxLayout(cbgBaseStation);
    const auto indented = [group](QWidget* widget) {
        auto* line = new QHBoxLayout;
        line->addSpacing(24);
        line->addWidget(widget, 1);
        group->addLayout(line);
    };
    chkBLEBaseStationRecord = makeCheckBox(cbgBaseStation, "chkBLEBaseStationRecord");
    chkBLEBaseStationRecordAdvertise = makeCheckBox(cbgBaseStation, "chkBLEBaseStationRecordAdvertise");
    chkBLEBaseStationFIFO = makeCheckBox(cbgBaseStation, "chkBLEBaseStationFIFO");
    chkBLEBaseStationFIFOAdvertise = makeCheckBox(cbgBaseStation, "chkBLEBaseStationFIFOAdvertise");
    // The send boxes start unticked and emit nothing at that point, so their dependent boxes are
    // disabled by hand.
    chkBLEBaseStationRecordAdvertise->setEnabled(false);
    chkBLEBaseStationFIFOAdvertise->setEnabled(false);
    group->addWidget(chkBLEBaseStationRecord);
    indented(chkBLEBaseStationRecordAdvertise);
    group->addWidget(chkBLEBaseStationFIFO);
    indented(chkBLEBaseStationFIFOAdvertise);
    lblBLEFIFOInfo = makeLabel(cbgBaseStation, "lblBLEFIFOInfo", true);
    group->addSpacing(8);
    group->addWidget(lblBLEFIFOInfo);
    layout->addWidget(cbgBaseStation);
    lblBLEBaseStationInfo = makeLabel(page, "lblBLEBaseStationInfo", true);
    layout->addWidget(lblBLEBaseStationInfo);
    layout->addStretch(1);
    auto* footnote = new QHBoxLayout;
    lblBLEBaseAsterix2 = makeLabel(page, "lblBLEBaseAsterix2", true);
    lblBLEBaseAsterixSeparator = makeLabel(page, "lblBLEBaseAsterixSeparator", true);
    lblBLEBaseAsterix1 = makeLabel(page, "lblBLEBaseAsterix1", true);
    lblBLEBaseAsterixSeparator->hide();
    lblBLEBaseAsterix1->hide();
    for (QLabel* label : {lblBLEBaseAsterix2, lblBLEBaseAsterixSeparator, lblBLEBaseAsterix1})
        label->setWordWrap(false); // one footnote line
    footnote->addWidget(lblBLEBaseAsterix2);
    footnote->addWidget(lblBLEBaseAsterixSeparator);
    footnote->addWidget(lblBLEBaseAsterix1);
    footnote->addStretch(1);
    layout->addLayout(footnote);

    QObject::connect(chkBLEBaseStationRecord, &QCheckBox::toggled, this,
                     [this] { followBaseStationBox(chkBLEBaseStationRecord, chkBLEBaseStationRecordAdvertise); });
    QObject::connect(chkBLEBaseStationFIFO, &QCheckBox::toggled, this,
                     [this] { followBaseStationBox(chkBLEBaseStationFIFO, chkBLEBaseStationFIFOAdvertise); });
    return page;
}

QWidget* TWizardSettingsRecordQUVN4::buildBlePasswordPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("wzpBLEPassword"));
    auto* layout = new QVBoxLayout(page);
    cgbBLEPwd = new QGroupBox(page);
    cgbBLEPwd->setObjectName(QStringLiteral("cgbBLEPwd"));
    auto* line = new QHBoxLayout(cgbBLEPwd);
    edtBLEPwd = new QLineEdit(cgbBLEPwd);
    edtBLEPwd->setObjectName(QStringLiteral("edtBLEPwd"));
    edtBLEPwd->setEchoMode(QLineEdit::Password);
    // Qt reads the number as a Unicode code point: 42 is the asterisk.
    edtBLEPwd->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    // Typing stops at four characters of one byte each; a longer text set from a file stays whole
    // and is refused at Finish.
    edtBLEPwd->setValidator(BlePasswordValidator(edtBLEPwd));
    edtBLEPwd->setFixedWidth(120);
    btnSeePassword = new QPushButton(cgbBLEPwd);
    btnSeePassword->setObjectName(QStringLiteral("btnSeePassword"));
    btnSeePassword->setIcon(eyeIcon());
    // Pressing the button leaves the keyboard focus where it is, so an entry being typed keeps its
    // cursor while it is revealed.
    btnSeePassword->setFocusPolicy(Qt::NoFocus);
    lblPwdHint = makeLabel(cgbBLEPwd, "lblPwdHint");
    line->addWidget(edtBLEPwd);
    line->addWidget(btnSeePassword);
    line->addWidget(lblPwdHint);
    line->addStretch(1);
    // A group box without a focus policy passes the focus it receives on to a child. With this
    // policy it can keep the focus btnSeePasswordMouseUp gives it, so that the focus really leaves
    // the password field.
    cgbBLEPwd->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(cgbBLEPwd);
    lblBLEPwdInfo = makeLabel(page, "lblBLEPwdInfo", true);
    layout->addWidget(lblBLEPwdInfo);
    layout->addStretch(1);

    // Released also fires when the pointer leaves the held button.
    QObject::connect(btnSeePassword, &QPushButton::pressed, this, [this] { btnSeePasswordMouseDown(); });
    QObject::connect(btnSeePassword, &QPushButton::released, this, [this] { btnSeePasswordMouseUp(); });
    return page;
}

// Needs the pages to be built. Two texts are not set here because they contain the predicted
// duration: the note on the Wi-Fi page comes from chkSundayPropertiesEditValueChanged, and
// lblBLEBaseAsterix1 from enterBaseStationPage.
void TWizardSettingsRecordQUVN4::loadRadioLanguageRes()
{
    setPageHeader(wzpWLAN, LoadLangText(ltWiFiDataTransfer), LoadLangText(ltDefineWhetherAndWhenThe_176));
    // Valid because buildWlanPage created this widget as a QGroupBox.
    static_cast<QGroupBox*>(chbOptions)->setTitle(LoadLangText(ltOptions));
    chkLowPowerMode->setText(LoadLangText(ltPowerSavingMode));
    chkAutoStart->setText(LoadLangText(ltAutomaticallySwitchOnWiFi));
    rgAutoConnect->setTitle(LoadLangText(ltAutomaticWiFiConnection));
    setItemTexts(*rgAutoConnectItems, {LoadLangText(ltOff_171), LoadLangText(ltWhenAMemoryPageIs),
                                       LoadLangText(ltEveryFullHourForUp), LoadLangText(ltAccordingToTheScheduleOn)});
    cgbTimeFrame->setTitle(LoadLangText(ltConnectionSchedule));
    // Starts with Sunday, in the order of wlanDays() and of the day bits. The BLE boxes start with
    // Monday and shift the index: k = 0 takes entry 1 (Monday), k = 6 takes entry 7 % 7 = 0
    // (Sunday).
    const TLangRes weekdays[] = {ltSunday, ltMonday, ltTuesday, ltWednesday, ltThursday, ltFriday, ltSaturday};
    const auto days = wlanDays();
    for (std::size_t d = 0; d < days.size(); ++d)
        days[d]->setText(LoadLangText(weekdays[d]));
    chgInterval1->setTitle(LoadLangText(ltTimeWindow1));
    chgInterval2->setTitle(LoadLangText(ltTimeWindow2));
    lblInterval1From->setText(LoadLangText(ltFrom_153));
    lblInterval1Till->setText(LoadLangText(ltTo_154));
    lblInterval2From->setText(LoadLangText(ltFrom_199));
    lblInterval2Till->setText(LoadLangText(ltTo_200));

    setPageHeader(wzpBLEInfo, LoadLangText(ltBluetoothConfigurationNotes), LoadLangText(ltInTheNextStepsYou));
    chkSkipBLEInfoPage->setText(LoadLangText(ltSkipThisPageNextTime));
    memBLEInfo->setPlainText(LoadLangText(ltYouCanConnectTheData));

    setPageHeader(wzpBLESettings, LoadLangText(ltBluetoothConfigurationScheduledBroadcasting),
                  LoadLangText(ltDefineWhetherAndWhenThe_166));
    rgBLETime->setTitle(LoadLangText(ltAutomaticConnect));
    setItemTexts(*rgBLETimeItems,
                 {LoadLangText(ltOff_182), LoadLangText(ltOnceEveryFullHourFor), LoadLangText(ltTimeFrame)});
    dxCheckGroupBox2->setTitle(LoadLangText(ltTimeFrameConfiguration));
    for (std::size_t k = 0; k < cxCheckBox.size(); ++k)
        cxCheckBox[k]->setText(LoadLangText(weekdays[(k + 1) % 7]));
    lblBLEFrom->setText(LoadLangText(ltFrom_153));
    lblBLETill->setText(LoadLangText(ltTo_154));
    memBLERecordInfo->setPlainText(LoadLangText(ltInConnectionWithTheQUV));

    setPageHeader(wzpBLEBaseStation, LoadLangText(ltBluetoothConfigurationDataTransferTo),
                  LoadLangText(ltIfYouUseTheData));
    cbgBaseStation->setTitle(LoadLangText(ltDataTransferToTheQUV));
    chkBLEBaseStationRecord->setText(LoadLangText(ltAutomaticallySendFullMemoryPages));
    chkBLEBaseStationRecordAdvertise->setText(LoadLangText(ltAutomaticallyEstablishAConnectionWhen_161));
    chkBLEBaseStationFIFO->setText(LoadLangText(ltAutomaticallySendOnlineValuesWhen));
    chkBLEBaseStationFIFOAdvertise->setText(LoadLangText(ltAutomaticallyEstablishAConnectionWhen_159));
    setNote(lblBLEFIFOInfo, LoadLangText(ltIfYouConfiguredThresholdsOnly));
    setNote(lblBLEBaseStationInfo, LoadLangText(ltPleaseNoteThatEstablishingA));
    setNote(lblBLEBaseAsterix2, LoadLangText(ltNotYetAvailable));

    setPageHeader(wzpBLEPassword, LoadLangText(ltBluetoothConfigurationPassword), LoadLangText(ltIfYouWantToConnect));
    cgbBLEPwd->setTitle(LoadLangText(ltPassword));
    lblPwdHint->setText(LoadLangText(lt4Digits));
    setNote(lblBLEPwdInfo, LoadLangText(ltAPasswordMayOnlyBe));
}

std::array<QCheckBox*, 7> TWizardSettingsRecordQUVN4::wlanDays() const
{
    // The position in the array is the bit number in WLAN_TIME_CFG, and loading, storing and the
    // captions all rely on it. Reordering the boxes here would change which days are stored.
    return {chkSunday, chkMonday, chkTuesday, chkWednesday, chkThursday, chkFriday, chkSaturday};
}

// --- Wi-Fi schedule ---------------------------------------------------------------------------

void TWizardSettingsRecordQUVN4::loadWlanSchedule(const TQUVN4& model)
{
    // Shows the stored choice on the page. The bits are tested in the order page full, hourly,
    // schedule, and with none of them set the choice is off. Days and windows are read from the
    // model only for a schedule; the page-full choice leaves those controls as they are.
    const std::uint16_t cfg = model.WLAN_CFG;
    const auto setWindows = [this](const QTime& from1, const QTime& to1, const QTime& from2, const QTime& to2) {
        teInterval1Start->setTime(from1);
        teInterval1End->setTime(to1);
        teInterval2Start->setTime(from2);
        teInterval2End->setTime(to2);
    };
    const auto days = wlanDays();
    if ((cfg & kWlanPageFull) != 0) {
        checkItem(*rgAutoConnectItems, wlanPageFull);
    } else if ((cfg & kWlanHourly) != 0) {
        checkItem(*rgAutoConnectItems, wlanHourly);
        setWindows(QTime(0, 0), QTime(0, 0), QTime(0, 0), QTime(0, 0));
    } else if ((cfg & kWlanSchedule) != 0) {
        checkItem(*rgAutoConnectItems, wlanSchedule);
        // Bit d stands for box d: a value of 0x0022 ticks bits 1 and 5, Monday and Friday.
        for (std::size_t d = 0; d < days.size(); ++d)
            days[d]->setChecked((model.WLAN_TIME_CFG & (1U << d)) != 0);
        // The words hold hour × 256 + minute, so 08:30 is 8 × 256 + 30 = 2078. Later times have
        // larger words, which lets the test below compare them directly.
        setWindows(TimeWordToTime(model.WLAN_TIME_FROM), TimeWordToTime(model.WLAN_TIME_TO),
                   TimeWordToTime(model.WLAN_TIME_FROM2), TimeWordToTime(model.WLAN_TIME_TO2));
        // A second window only where it lies after the first.
        chgInterval2->setChecked(model.WLAN_TIME_TO < model.WLAN_TIME_FROM2
                                 && model.WLAN_TIME_FROM2 < model.WLAN_TIME_TO2);
    } else {
        checkItem(*rgAutoConnectItems, wlanOff);
        for (QCheckBox* day : days)
            day->setChecked(false);
        setWindows(QTime(0, 0), QTime(23, 59), QTime(0, 0), QTime(23, 59));
    }
    chkLowPowerMode->setChecked((cfg & kWlanPowerSaving) != 0);
    // The visibility set here is also what storeWlanSchedule goes by: a logger without this
    // function never gets the autostart bit, whatever the box holds.
    chkAutoStart->setVisible(model.hasWifiAutostartPOR());
    if (model.hasWifiAutostartPOR())
        chkAutoStart->setChecked((cfg & kWlanAutostart) != 0);
    // Needed even after checkItem, since a choice that was already ticked emits no signal. The
    // call enables or disables the schedule and brings the note up to date with all the values
    // loaded above.
    rgAutoConnectPropertiesEditValueChanged();
}

// Writes the page into the given model, which may be the work copy or the throw-away copy of a
// prediction. It only reads the controls, so a prediction cannot set off further change signals.
void TWizardSettingsRecordQUVN4::storeWlanSchedule(TQUVN4& model) const
{
    // All six fields are cleared first, so a choice leaves nothing behind from an earlier one:
    // changing from a schedule to hourly also removes the days and the windows.
    model.WLAN_CFG = 0;
    model.WLAN_TIME_CFG = 0;
    model.WLAN_TIME_FROM = 0;
    model.WLAN_TIME_TO = 0;
    model.WLAN_TIME_FROM2 = 0;
    model.WLAN_TIME_TO2 = 0;
    switch (rgAutoConnectItems->checkedId()) {
    case wlanPageFull:
        model.WLAN_CFG = kWlanPageFull;
        model.WLAN_TIME_CFG = kWlanPageFullDays;
        break;
    case wlanHourly:
        model.WLAN_CFG = kWlanHourly;
        break;
    case wlanSchedule: {
        model.WLAN_CFG = kWlanSchedule;
        const auto days = wlanDays();
        for (std::size_t d = 0; d < days.size(); ++d)
            if (days[d]->isChecked())
                model.WLAN_TIME_CFG |= static_cast<std::uint16_t>(1U << d);
        model.WLAN_TIME_FROM = TimeToTimeWord(teInterval1Start->time());
        model.WLAN_TIME_TO = TimeToTimeWord(teInterval1End->time());
        const bool second = chgInterval2->isChecked();
        // Without a second window the first is stored twice. That reads back as no second window,
        // because loading asks for end 1 < start 2 < end 2 and here this would mean end < start
        // and start < end at once. For 08:00 to 12:00 the test is already false at 3072 < 2048.
        model.WLAN_TIME_FROM2 = second ? TimeToTimeWord(teInterval2Start->time()) : model.WLAN_TIME_FROM;
        model.WLAN_TIME_TO2 = second ? TimeToTimeWord(teInterval2End->time()) : model.WLAN_TIME_TO;
        break;
    }
    default:
        break;
    }
    // The options come after the switch because its cases assign the whole word; set earlier, they
    // would be overwritten.
    if (chkLowPowerMode->isChecked())
        model.WLAN_CFG |= kWlanPowerSaving;
    // isHidden() tells whether the box itself was hidden by loadWlanSchedule. isVisible() would
    // not do, as it is also false while another wizard page is showing, and the bit would then be
    // lost.
    if (!chkAutoStart->isHidden() && chkAutoStart->isChecked())
        model.WLAN_CFG |= kWlanAutostart;
}

// The days and times can be edited only with the schedule choice. The choice itself also enters
// the prediction, so the note is renewed as well.
void TWizardSettingsRecordQUVN4::rgAutoConnectPropertiesEditValueChanged()
{
    FTimeFrameContent->setEnabled(rgAutoConnectItems->checkedId() == wlanSchedule);
    chkSundayPropertiesEditValueChanged();
}

// Rewrites the note under the schedule with a fresh prediction. Despite its name it serves the
// other days, the options, the time edits and the connection choice too, and it runs when the page
// is entered. With no prediction the placeholder is replaced by nothing.
void TWizardSettingsRecordQUVN4::chkSundayPropertiesEditValueChanged()
{
    // The note has no place for the duration in every language; it is formatted all the same.
    QString note = LoadLangText(ltBecauseAWiFiConnection);
    setNote(flblWLANRecordDurationInfo, note.replace(QStringLiteral("%s"), pageFullDurationText()));
}

// --- BLE settings -----------------------------------------------------------------------------

void TWizardSettingsRecordQUVN4::loadBleSettings(const TQUVN4& model)
{
    // Off stays the choice unless the schedule bit is set together with the hourly bit or at least
    // one day. A schedule bit alone, without hourly or days, is shown as off.
    int choice = bleOff;
    if ((model.BLE_CFG & kBleScheduled) != 0) {
        if ((model.BLE_TIME_CFG & kBleHourly) != 0) {
            choice = bleHourly;
        } else if ((model.BLE_TIME_CFG & kDayBits) != 0) {
            choice = bleTimeFrame;
            for (std::size_t k = 0; k < cxCheckBox.size(); ++k)
                cxCheckBox[k]->setChecked((model.BLE_TIME_CFG & (1U << ((k + 1) % 7))) != 0);
            cxTimeEdit2->setTime(TimeWordToTime(model.BLE_TIME_FROM));
            cxTimeEdit1->setTime(TimeWordToTime(model.BLE_TIME_TO));
        }
    }
    checkItem(*rgBLETimeItems, choice);
    // Brings the day and time controls in line with the choice even where checkItem changed
    // nothing and so emitted no signal.
    rgBLETimePropertiesEditValueChanged();
    // Set before the base-station test, because the return below would otherwise leave the
    // password field unfilled for loggers without that page.
    edtBLEPwd->setText(model.BLE_PWD);
    if (!model.isBLEBaseStationAvailable()) {
        setPageVisible(wzpBLEBaseStation, false);
        // The four boxes are not filled for such a logger. They stay as they are, and
        // storeBleSettings still reads them.
        return;
    }
    // Each send box is set before its advertise box. Unticking a send box clears the advertise box
    // through followBaseStationBox, so the reverse order could wipe a value just loaded.
    chkBLEBaseStationRecord->setChecked((model.BLE_CFG & kBleSendRecord) != 0);
    chkBLEBaseStationRecordAdvertise->setChecked((model.BLE_CFG & kBleAdvertiseRecord) != 0);
    chkBLEBaseStationFIFO->setChecked((model.BLE_CFG & kBleSendFifo) != 0);
    chkBLEBaseStationFIFOAdvertise->setChecked((model.BLE_CFG & kBleAdvertiseFifo) != 0);
}

// The counterpart of loadBleSettings, used for the work copy or for a prediction's copy. It
// rebuilds BLE_CFG in two steps: the broadcasting choice assigns the word, then the base-station
// boxes add their bits. Hourly broadcasting with full pages sent and advertised gives 0x0004 +
// 0x0001 + 0x0010 = 0x0015.
void TWizardSettingsRecordQUVN4::storeBleSettings(TQUVN4& model) const
{
    model.BLE_CFG = 0;
    model.BLE_TIME_CFG = 0;
    model.BLE_TIME_FROM = 0;
    model.BLE_TIME_TO = 0;
    const int choice = rgBLETimeItems->checkedId();
    if (choice == bleHourly) {
        model.BLE_CFG = kBleScheduled;
        model.BLE_TIME_CFG = kBleHourly;
    } else if (choice == bleTimeFrame) {
        model.BLE_CFG = kBleScheduled;
        // The same shift as on loading: Monday (k = 0) sets bit 1 and Sunday (k = 6) sets bit 0,
        // so both together store 0x0003.
        for (std::size_t k = 0; k < cxCheckBox.size(); ++k)
            if (cxCheckBox[k]->isChecked())
                model.BLE_TIME_CFG |= static_cast<std::uint16_t>(1U << ((k + 1) % 7));
        model.BLE_TIME_FROM = TimeToTimeWord(cxTimeEdit2->time());
        model.BLE_TIME_TO = TimeToTimeWord(cxTimeEdit1->time());
    }
    // Taken over as entered, without a check; radioProblem is where an unacceptable password is
    // reported.
    model.BLE_PWD = edtBLEPwd->text();
    // The base-station boxes count whether or not their page is shown.
    const std::pair<const QCheckBox*, std::uint16_t> boxes[] = {
        {chkBLEBaseStationFIFO, kBleSendFifo},
        {chkBLEBaseStationRecord, kBleSendRecord},
        {chkBLEBaseStationFIFOAdvertise, kBleAdvertiseFifo},
        {chkBLEBaseStationRecordAdvertise, kBleAdvertiseRecord},
    };
    // The bits are added with OR, so the schedule bit set above is kept.
    for (const auto& [box, bit] : boxes)
        if (box->isChecked())
            model.BLE_CFG |= bit;
}

void TWizardSettingsRecordQUVN4::rgBLETimePropertiesEditValueChanged()
{
    const bool timeFrame = rgBLETimeItems->checkedId() == bleTimeFrame;
    for (QCheckBox* day : cxCheckBox)
        day->setEnabled(timeFrame);
    cxTimeEdit1->setEnabled(timeFrame);
    cxTimeEdit2->setEnabled(timeFrame);
}

// The advertise box is meaningful only while its send box is ticked, so unticking the latter also
// clears it. Ticking the send box again enables the advertise box but does not bring back its
// former tick.
void TWizardSettingsRecordQUVN4::followBaseStationBox(QCheckBox* box, QCheckBox* advertise)
{
    const bool ticked = box->isChecked();
    advertise->setEnabled(ticked);
    if (!ticked)
        advertise->setChecked(false);
}

// Shows the password as long as the button is held. btnSeePasswordMouseUp masks it again, and so
// does radioPageChanging on a page change.
void TWizardSettingsRecordQUVN4::btnSeePasswordMouseDown()
{
    edtBLEPwd->setEchoMode(QLineEdit::Normal);
}

void TWizardSettingsRecordQUVN4::btnSeePasswordMouseUp()
{
    edtBLEPwd->setEchoMode(QLineEdit::Password);
    // Moves the focus away from the password field to the box around it.
    cgbBLEPwd->setFocus();
}

// --- entry rules ------------------------------------------------------------------------------

void TWizardSettingsRecordQUVN4::enterBaseStationPage()
{
    // Run here as well because the toggled signals do not cover every case. A loaded BLE_CFG with
    // 0x0010 but not 0x0001 ticks the advertise box while the send box stays unticked and emits
    // nothing; this call clears the stray tick.
    followBaseStationBox(chkBLEBaseStationRecord, chkBLEBaseStationRecordAdvertise);
    followBaseStationBox(chkBLEBaseStationFIFO, chkBLEBaseStationFIFOAdvertise);
    // A logger without this function, or no work copy at all, takes the second branch: the box for
    // online values is unticked and locked, and its advertise box follows.
    const TQUVN4* model = work();
    if (model && model->hasBleFIFO()) {
        lblBLEBaseAsterixSeparator->hide();
        lblBLEBaseAsterix2->hide();
    } else {
        chkBLEBaseStationFIFO->setChecked(false);
        chkBLEBaseStationFIFO->setEnabled(false);
        followBaseStationBox(chkBLEBaseStationFIFO, chkBLEBaseStationFIFOAdvertise);
    }
    QString estimate = LoadLangText(ltEstimatedTimeUntilAPage);
    // Computed after the boxes are settled, since the prediction stores them into its copy.
    setNote(lblBLEBaseAsterix1, estimate.replace(QStringLiteral("%s"), pageFullDurationText()));
    setNote(lblBLEBaseAsterix2, LoadLangText(ltNotYetAvailable));
}

void TWizardSettingsRecordQUVN4::enterPasswordPage()
{
    // A base station connects without a password: none may be set while it is sent data.
    const bool baseStation = chkBLEBaseStationFIFO->isChecked() || chkBLEBaseStationRecord->isChecked();
    // The text is removed, not just locked, so storeBleSettings writes an empty password.
    // Unticking the base-station boxes later enables the field again but does not restore what was
    // in it.
    if (baseStation)
        edtBLEPwd->clear();
    edtBLEPwd->setEnabled(!baseStation);
}

// Runs the entry rule of the page about to be shown. It never holds the wizard back; entries that
// Finish has to refuse are found by radioProblem.
bool TWizardSettingsRecordQUVN4::radioPageChanging(int /*fromIndex*/, int toIndex)
{
    // The password is masked again whatever page comes next.
    edtBLEPwd->setEchoMode(QLineEdit::Password);
    // The intervals and thresholds of other pages enter the prediction too, so the note may be out
    // of date by the time this page is reached.
    if (toIndex == wzpWLAN)
        chkSundayPropertiesEditValueChanged();
    // Finish on an earlier page settles these pages as passing them would.
    const TQUVN4* model = work();
    // A negative target index stands for Finish. The BLE test keeps these rules away from loggers
    // without BLE, whose pages have nothing to settle.
    const bool finish = toIndex < 0 && model && model->hasBLE();
    // This has to come before the password rule: it may untick the box for online values, and
    // enterPasswordPage reads that box to decide whether the password must be cleared.
    if (toIndex == wzpBLEBaseStation || finish)
        enterBaseStationPage();
    if (toIndex == wzpBLEPassword || finish)
        enterPasswordPage();
    return true;
}

// Returns the first problem found, the time windows before the password. It reads the controls,
// not the model, so it judges what is about to be stored. Without a work copy there is nothing to
// report.
QString TWizardSettingsRecordQUVN4::radioProblem() const
{
    const TQUVN4* model = work();
    if (!model)
        return {};
    // The logger takes a second window only after the first: any other reads back as none.
    if (model->hasWLAN() && rgAutoConnectItems->checkedId() == wlanSchedule && chgInterval2->isChecked()) {
        // The same comparison as in loadWlanSchedule, made on time words. A first window ending at
        // 12:00 and a second from 13:00 to 15:00 pass with 3072 < 3328 < 3840. A second window
        // starting at 12:00 is refused, as the comparison is strict, and so is one from 22:00 to
        // 02:00, since 5632 < 512 is false.
        const std::uint16_t end1 = TimeToTimeWord(teInterval1End->time());
        const std::uint16_t start2 = TimeToTimeWord(teInterval2Start->time());
        const std::uint16_t end2 = TimeToTimeWord(teInterval2End->time());
        if (!(end1 < start2 && start2 < end2))
            return LoadLangText(ltTheSecondTimeWindowMustLie);
    }
    if (!model->hasBLE() || IsValidBlePassword(edtBLEPwd->text()))
        return {};
    // The message is fetched without passing the password to it, so the entry cannot turn up in
    // the text.
    return BlePasswordProblem();
}

// Applies the pages to a copy of the work copy and lets the copy calculate. Called from change
// handlers, so it runs again with each edit on the Wi-Fi page and has to cope with half-finished
// entries.
QString TWizardSettingsRecordQUVN4::pageFullDurationText() const
{
    const TQUVN4* model = work();
    if (!model)
        return {};
    try {
        // The copy is owned here and released on every way out, including an exception. The cast
        // pointer below only borrows it and must not be deleted or kept.
        const std::unique_ptr<TBaseQUV> base = model->createCopy();
        auto* copy = dynamic_cast<TQUVN4*>(base.get());
        if (!copy)
            return {};
        // The task intervals are stored for every logger, the other pages only where the copy has
        // the function. Wi-Fi comes before BLE: for a logger reporting both, the BLE page is left
        // out of the prediction.
        storeTaskRates(*copy);
        if (copy->hasLimits())
            storeLimits(*copy);
        if (copy->hasWLAN())
            storeWlanSchedule(*copy);
        else if (copy->hasBLE())
            storeBleSettings(*copy);
        int code = 0;
        const double hours = copy->calculatePredictionTime(1, code);
        // The number counts only when the call has set the code to 1. Any other code, including
        // the initial 0, gives an empty text, and the callers then fill their placeholder with
        // nothing.
        return code == 1 ? FormatDecimals(1, hours) : QString();
    } catch (const std::exception&) {
        // Only a note shows the duration: without one the page still works.
        return {};
    }
}

} // namespace quv
