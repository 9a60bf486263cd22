#pragma once
// Shared by the report tests: a first-family controller with a filled model, and poppler's
// pdftotext and pdfinfo as independent readers of the PDFs written.

#include "../support/HermeticHome.h"

#include "control/uControllerQUVT2.h"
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
    int wrappedHeight(const QString& text, int width, const quv::TReportFont&) const override
    {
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
        ch->MTaskNo = 0;
        ch->fValue = 20.5f + static_cast<float>(i);
        for (quv::TQuvChannelInfo* info : {&ch->Info, &ch->DeviceInfo, &ch->BaseInfo, &ch->DispInfo}) {
            info->sName = QStringLiteral("Ch%1").arg(i);
            info->sUnit = QStringLiteral("°C");
            info->dGain = 1.0f;
            info->dOfs = 0.1f;
            info->nDispFmt = 1;
        }
        ch->BaseInfo.bEnabled = i % 2 == 0;
        ch->Cal.bEnabled = true;
        ch->Cal.P1S = ch->Cal.P1I = 0.1f;
        ch->Cal.P2S = ch->Cal.P2I = 50;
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
        fillModel(*controller->QUV(), channels);
        fillModel(*controller->QUVStored(), channels);
        quv::TSectionsList& s = controller->Sections();
        for (int i = 0; i < s.Count(); ++i)
            s.getItem(i)->isRead = read;
    }
    quv::TControllerQUVT2& operator*() const { return *controller; }
    quv::TControllerQUVT2* get() const { return controller.get(); }
};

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
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    return runTool(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
}

inline int pdfPages(const QString& path)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(runTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QString pdfInfo(const QString& path)
{
    return runTool(QStringLiteral("pdfinfo"), {path});
}

} // namespace quvtest
