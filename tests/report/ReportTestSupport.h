/*
 * Builds repeatable logger models for both families and reads finished PDFs back through external
 * programs. ReportController and ReportControllerN4 create a controller, fill its current and its
 * stored model with the same data, and then mark all sections as read or unread. A test produces a
 * report from such a controller and hands the file path to the PDF helpers, which all go through
 * runTool. The fill functions append to the model's lists, so they expect a model whose lists are
 * still empty. FixedMeasure makes layout arithmetic independent of installed fonts.
 */
#pragma once
// Shared by the report tests: a controller of each family with a filled model, and poppler's
// pdftotext and pdfinfo as independent readers of the PDFs written.

#include "../support/HermeticHome.h"

#include "control/uControllerQUVN4.h"
#include "control/uControllerQUVT2.h"
#include "control/uQUVN4.h"
#include "control/uQUVT2.h"
#include "control/ubController.h"
#include "report/ucSetupReportEngine.h"

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>

namespace quvtest {

// Fixed text metrics: every glyph 6 px wide, lines 12 px high.
class FixedMeasure : public quv::TTextMeasure {
public:
    // Each line of the text is wrapped by character count, rounded up, and an empty line still
    // counts as one. With width 60, 10 characters fit: 25 characters give (25 + 9) / 10 = 3 lines,
    // so 36 px.
    int wrappedHeight(const QString& text, int width, const quv::TReportFont&) const override
    {
        // At least one character per line, so a width below 6 does not lead to a division by zero.
        const int perLine = std::max(width / 6, 1);
        int lines = 0;
        for (const QString& part : QString(text).remove('\r').split('\n'))
            lines += std::max(1, (static_cast<int>(part.size()) + perLine - 1) / perLine);
        return lines * 12;
    }
    double textWidth(const QString& text, const quv::TReportFont&) const override { return 6.0 * text.size(); }
    int lineHeight(const quv::TReportFont&) const override { return 12; }
};

// n channels "Ch<i>" in "°C" of one task "Climate" (id 1), every level enabled on even channels,
// a limit per channel, calibration points of 0.1.
inline void fillModel(quv::TQUVT2& m, int n)
{
    m.SN = 12345;
    m.ID.VER = 0x0603;
    m.QUVNAME = QStringLiteral("Cellar [north]");
    m.RTC_RULE = 1;
    m.REC_STARTMODE = 2;
    m.REC_STOPMODE = 2;
    m.REC_OPT2 = 0x0044;
    auto task = std::make_unique<quv::TMTaskQUVT2>();
    task->ID = 1;
    task->Name = QStringLiteral("Climate");
    task->MeasRate = 512 * 60;
    for (int i = 0; i < n; ++i)
        task->addChannel(i);
    m.Tasks().add(std::move(task));
    for (int i = 0; i < n; ++i) {
        auto ch = std::make_unique<quv::TChannelQUVT2>();
        ch->Enabled = true;
        ch->RecActive = true;
        // The single task sits at position 0 of the task list although its ID is 1.
        ch->MTaskNo = 0;
        ch->fValue = 20.5f + static_cast<float>(i);
        // All four info levels get the same name, unit and scaling, so the expected text does not
        // depend on the level a report reads.
        for (quv::TQuvChannelInfo* info : {&ch->Info, &ch->DeviceInfo, &ch->BaseInfo, &ch->DispInfo}) {
            info->sName = QStringLiteral("Ch%1").arg(i);
            info->sUnit = QStringLiteral("°C");
            info->dGain = 1.0f;
            info->dOfs = 0.1f;
            info->nDispFmt = 1;
        }
        // With four channels, 0 and 2 have this flag set and 1 and 3 do not, so one report covers
        // both states.
        ch->BaseInfo.bEnabled = i % 2 == 0;
        ch->Cal.bEnabled = true;
        ch->Cal.P1S = ch->Cal.P1I = 0.1f;
        ch->Cal.P2S = ch->Cal.P2I = 50;
        // The list takes ownership and leaves ch empty, so every field has to be set before this
        // line. The limit is added in the same round, which keeps limit i beside channel i.
        m.Channels().add(std::move(ch));
        auto limit = std::make_unique<quv::TQuvChannelLimit>();
        limit->limit_L1 = 10;
        limit->limit_L2 = 30.5;
        m.Limits().add(std::move(limit));
    }
}

struct ReportController {
    quv::TControllerOwner<quv::TControllerQUVT2> controller =
        quv::TBaseController::create<quv::TControllerQUVT2>(true);

    explicit ReportController(int channels = 4, bool read = true)
    {
        // Both copies are filled alike, so a report finds the same values whichever of the two it
        // uses.
        fillModel(*controller->QUV(), channels);
        fillModel(*controller->QUVStored(), channels);
        quv::TSectionsList& s = controller->Sections();
        // With read set to false the data is there but the sections count as not loaded, which
        // brings up the report's placeholders.
        for (int i = 0; i < s.Count(); ++i)
            s.getItem(i)->isRead = read;
    }
    quv::TControllerQUVT2& operator*() const { return *controller; }
    quv::TControllerQUVT2* get() const { return controller.get(); }
};

// Secrets a second-family fixture holds; no report may print them.
inline const QString kWlanKey = QStringLiteral("Wl4nK3y-s3cret");
// Named constants let a test search the report for exactly the strings stored in the model.
inline const QString kBlePassword = QStringLiteral("BlePw-0815");

// A second-family logger on firmware 2.50 with a WLAN module (else BLE): n channels "N<i>" in
// "%rH" of one task "Humidity" (id 3), a limit per channel, display graphs and a Wi-Fi schedule.
inline void fillModelN4(quv::TQUVN4& m, int n, bool wlan)
{
    m.SN = 60417;
    // High byte 2, low byte 0x32 = 50: firmware 2.50.
    m.ID.VER = 0x0232;
    m.ID.VER_PC = 0x0212;
    m.KE_TYPE = wlan ? 2 : 1;
    m.QUVNAME = QStringLiteral("Greenhouse 3");
    m.RTC_RULE = 1;
    m.REC_STARTMODE = 2;
    m.REC_STOPMODE = 2;
    // Whole days plus a fraction of a day: 0.6875 * 24 = 16.5 hours, which is 16:30; likewise
    // 0.3125 is 7:30 and 0.75 is 18:00.
    m.CFG_TIME = 46327.6875;       // 2026-11-01 16:30
    m.REC_STARTTIME = 46328.3125;  // 2026-11-02 07:30
    m.REC_STOPTIME = 46335.75;     // 2026-11-09 18:00
    m.REC_OPT = 0x04;
    m.WLAN_CFG_SSID = QStringLiteral("FarmNet");
    m.WLAN_CFG_HOST = QStringLiteral("collect.example.org");
    m.WLAN_CFG_POR = QStringLiteral("W-1.07");
    m.WLAN_CFG_MAC = QStringLiteral("00:1A:2B:3C:4D:5E");
    // Both secrets are stored whatever module is chosen, so a report of either variant could
    // reveal a leak.
    m.WLAN_CFG_PWD = kWlanKey;
    m.BLE_PWD = kBlePassword;
    m.WLAN_CFG = 0x0015;  // page full, schedule, power saving
    // One bit per weekday from Sunday: 0x41 has bits 0 and 6, Sunday and Saturday; 0x3E below has
    // bits 1 to 5, Monday to Friday.
    m.WLAN_TIME_CFG = 0x41;
    // Hour in the high byte, minute in the low one: 0x0800 is 8:00 and 0x111E is 17:30.
    m.WLAN_TIME_FROM = 0x0800;
    m.WLAN_TIME_TO = 0x0C00;
    m.WLAN_TIME_FROM2 = 0x0D00;
    m.WLAN_TIME_TO2 = 0x111E;
    m.BLE_CFG = 0x0004;
    m.BLE_TIME_CFG = 0x3E;
    m.BLE_TIME_FROM = 0x0700;
    m.BLE_TIME_TO = 0x1300;
    m.BLE_VER = 0x0105;
    m.ViewTimeOff = 30;
    m.ViewTimeLogo = 5;
    auto task = std::make_unique<quv::TMTaskQUVN4>();
    task->ID = 3;
    task->Name = QStringLiteral("Humidity");
    task->MeasRate = 1024 * 60;
    for (int i = 0; i < n; ++i)
        task->addChannel(i);
    m.Tasks().add(std::move(task));
    for (int i = 0; i < n; ++i) {
        auto ch = std::make_unique<quv::TChannelQUVN4>();
        ch->Enabled = true;
        ch->RecActive = true;
        ch->MTaskNo = 0;
        ch->fValue = 40.25f + static_cast<float>(i);
        for (quv::TQuvChannelInfo* info : {&ch->Info, &ch->DeviceInfo, &ch->BaseInfo, &ch->DispInfo}) {
            info->sName = QStringLiteral("N%1").arg(i);
            info->sUnit = QStringLiteral("%rH");
            info->dGain = 1.0f;
            info->nDispFmt = 1;
        }
        ch->Cal.bEnabled = i % 2 == 0;
        ch->Cal.P1S = ch->Cal.P1I = 0.1f;
        m.Channels().add(std::move(ch));
        auto limit = std::make_unique<quv::TQuvChannelLimit>();
        limit->limit_L1 = 20;
        limit->limit_L2 = 80;
        m.Limits().add(std::move(limit));
        auto line = std::make_unique<quv::TQuvViewTable>();
        // Display line i shows channel i; the channel number is a byte, so n must not exceed 256.
        line->channel = static_cast<std::uint8_t>(i);
        m.ViewTableList().add(std::move(line));
    }
    for (quv::TQuvViewGraphicList* g : {&m.ViewGraphicList1(), &m.ViewGraphicList2()}) {
        g->ymin = -10;
        g->ystep = 5;
        g->yfmt = 1;
        g->penwidth = 2;
        auto curve = std::make_unique<quv::TQuvViewGraphic>();
        curve->channel = 0;
        curve->color = 6;
        g->add(std::move(curve));
    }
}

struct ReportControllerN4 {
    quv::TControllerOwner<quv::TControllerQUVN4> controller =
        quv::TBaseController::create<quv::TControllerQUVN4>(true);

    explicit ReportControllerN4(bool wlan, int channels = 4, bool read = true)
    {
        fillModelN4(*controller->QUV(), channels, wlan);
        fillModelN4(*controller->QUVStored(), channels, wlan);
        quv::TSectionsList& s = controller->Sections();
        for (int i = 0; i < s.Count(); ++i)
            s.getItem(i)->isRead = read;
    }
    quv::TControllerQUVN4* get() const { return controller.get(); }
    // Hands out the stored copy; changes made through it leave the current model as it was.
    quv::TQUVN4& model() const { return *controller->QUVStored(); }
};

// Blocks for up to 60 seconds and returns standard output only; error output is not part of the
// result. A crashed program is reported as exit code -1.
inline QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of one page (from 1), or of all pages with page 0.
inline QString pdfText(const QString& path, int page = 0)
{
    // Page 2 becomes "-f 2 -l 2", first and last page alike; page 0 leaves the range out. The
    // final "-" sends the text to standard output, where runTool collects it.
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return runTool(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
}

inline int pdfPages(const QString& path)
{
    // Takes the number from pdfinfo's "Pages:" line; -1 means there was no such line, for example
    // because the file could not be read.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QString pdfInfo(const QString& path)
{
    return runTool(QStringLiteral("pdfinfo"), {path});
}

} // namespace quvtest
