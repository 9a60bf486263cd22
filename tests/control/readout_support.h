#pragma once
// Shared by the readout tests: a controller with the first family's command set, link, record
// list and file writer on the simulated logger, an independent reader of data files (Python's
// zipfile and struct) that gives back every (channel, time, value) a file holds, and a run of
// the quvreadout tool against quvsim replaying a memory.

#include "comm/SerialTestSupport.h"
#include "comm/uCommandQUVT2.h"
#include "comm/ubTransferCom.h"
#include "control/uFileWriter.h"
#include "control/uPageQUVT2.h"
#include "control/uQUVT2.h"
#include "control/ubRecordInfo.h"
#include "core/ubClasses.h"
#include "sim/SimQUVT2.h"
#include "sim/memory_scenarios.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstring>
#include <map>
#include <vector>

namespace quvtest {

// The first family's model with its page decoder.
class ReadoutQUVT2 : public quv::TQUVT2 {
public:
    quv::TPageRef getREF_Page() const override { return &quv::newPage<quv::TPageQUVT2>; }
};

class ReadoutController : public quv::TBaseController {
public:
    explicit ReadoutController(bool virtualCont) : TBaseController(virtualCont) {}

    QStringList debug;

    void showStatus(int, const QString&) override {}
    void addDebugText(const QString& text) override { debug << text; }
    void addDebugText(const QStringList& lines) override { debug << lines; }
    void showDebugText(const QString& text) override { debug << text; }
    QString getDisplayName() const override { return QStringLiteral("QUV model 0x6601"); }
    QString getDeviceName() const override { return QStringLiteral("Cellar"); }

    quv::TBaseQUVRef getREF_QUV() const override { return &quv::newQUV<ReadoutQUVT2>; }
    quv::TBaseCommandRef getREF_CMD() const override
    {
        return &quv::newInstance<quv::TBaseCommand, quv::TCommandQUVT2>;
    }
    quv::TBaseTransferRef getREF_Transfer() const override
    {
        return &quv::newInstance<quv::TBaseTransfer, quv::TTransferCom>;
    }
    quv::TBaseRecordInfoListRef getREF_RecordInfoList() const override
    {
        return &quv::newInstance<quv::TBaseRecordInfoList, quv::TRecordInfoList>;
    }
    quv::TBaseFileWriterRef getREF_FileWriter() const override
    {
        return &quv::newBoundInstance<quv::TBaseFileWriter, quv::TFileWriter>;
    }

    quv::TQUVT2& live() const { return dynamic_cast<quv::TQUVT2&>(*QUV()); }
    quv::TQUVT2& work() const { return dynamic_cast<quv::TQUVT2&>(*QUVWork()); }
    quv::TCommandQUVT2& cmd() const { return dynamic_cast<quv::TCommandQUVT2&>(*CMD()); }
    quv::TTransferCom& link() const { return dynamic_cast<quv::TTransferCom&>(*Transfer()); }
    quv::TRecordInfoList& records() const { return dynamic_cast<quv::TRecordInfoList&>(*RecordInfoList()); }
    quv::TFileWriter& writer() const { return dynamic_cast<quv::TFileWriter&>(*FileWriter()); }

    // Channels 0..n-1 named "T<i>" in "°C", scaled by gain and offset.
    void addChannels(int n, float gain, float ofs)
    {
        for (int i = 0; i < n; ++i) {
            auto ch = std::make_unique<quv::TChannelQUVT2>();
            ch->Info.sName = QStringLiteral("T%1").arg(i);
            ch->Info.sUnit = QStringLiteral("°C");
            ch->Info.dGain = gain;
            ch->Info.dOfs = ofs;
            live().Channels().add(std::move(ch));
        }
    }

    // Binds command set and link and opens the port at 9600 baud.
    void connect(const std::string& port)
    {
        cmd().setTransfer(&link());
        link().setTiming(fastTiming());
        link().setTxBaudrateProc(cmd().baudrateProc());
        link().openComport(QString::fromStdString(port));
    }
};

// A simulated first-family logger with a memory scenario in it.
struct SimT2 {
    std::unique_ptr<quvsim::SimLogger> logger;
    std::unique_ptr<quvsim::SimQUVT2> t2;
    std::unique_ptr<quvsim::MemoryPageServer> pages;

    explicit SimT2(const quvsim::MemScenario& scenario, quvsim::Persona persona = {})
    {
        logger = startSim(persona);
        if (!logger)
            return;
        t2 = std::make_unique<quvsim::SimQUVT2>(*logger);
        quvsim::installMemory(*t2, scenario);
        pages = std::make_unique<quvsim::MemoryPageServer>(*logger, *t2);
    }
    bool ok() const { return logger != nullptr; }
};

struct FileValue {
    std::int64_t time = 0;
    std::uint32_t bits = 0;
};

struct FileChannel {
    int n = 0;
    std::map<QString, QString> desc;
    QStringList descOrder;
    std::vector<FileValue> values;
};

struct FileContents {
    bool ok = false;
    QString error;
    bool testzipClean = false;
    std::vector<FileChannel> channels;  // by channel number
};

// Reads a data file with Python's zipfile and struct.
inline FileContents readWithPython(const QString& path)
{
    static const char* kScript = R"PY(
import json, struct, sys, zipfile
out = {"channels": {}}
with zipfile.ZipFile(sys.argv[1]) as zf:
    out["testzip"] = zf.testzip()
    for info in zf.infolist():
        name = info.filename
        if not name.upper().startswith("CHANNELS\\CHANNEL_"):
            continue
        n, entry = name.split("\\")[1][8:], name.split("\\")[2]
        ch = out["channels"].setdefault(n, {"desc": [], "blocks": {}})
        raw = zf.read(name)
        if entry.lower().startswith("chdata_"):
            # Times as text: ns counts do not fit a JSON double.
            vals = [[str(t), b] for t, b in (struct.unpack_from("<qI", raw, i) for i in range(0, len(raw), 12))]
            ch["blocks"][int(entry[7:])] = vals
        elif entry.lower() == "chdesc_0":
            content, pos, texts = raw[:-8], 0, []
            while pos + 2 <= len(content):
                (k,) = struct.unpack_from("<H", content, pos)
                texts.append(content[pos + 2:pos + 2 + k].decode("utf-8"))
                pos += 2 + k
            ch["desc"] = [texts[i:i + 2] for i in range(0, len(texts) - 1, 2)]
res = {"testzip": out["testzip"], "channels": []}
for n in sorted(out["channels"], key=int):
    ch = out["channels"][n]
    vals = []
    for k in sorted(ch["blocks"]):
        vals.extend(ch["blocks"][k])
    res["channels"].append({"n": int(n), "desc": ch["desc"], "values": vals})
print(json.dumps(res))
)PY";
    FileContents c;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kScript), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        c.error = QString::fromUtf8(p.readAllStandardError());
        return c;
    }
    const QJsonObject root = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    c.testzipClean = root.value(QStringLiteral("testzip")).isNull();
    for (const auto& chv : root.value(QStringLiteral("channels")).toArray()) {
        const QJsonObject o = chv.toObject();
        FileChannel fc;
        fc.n = o.value(QStringLiteral("n")).toInt();
        for (const auto& pv : o.value(QStringLiteral("desc")).toArray()) {
            const QJsonArray pair = pv.toArray();
            fc.desc[pair.at(0).toString()] = pair.at(1).toString();
            fc.descOrder << pair.at(0).toString();
        }
        for (const auto& vv : o.value(QStringLiteral("values")).toArray()) {
            const QJsonArray v = vv.toArray();
            fc.values.push_back({v.at(0).toString().toLongLong(), static_cast<std::uint32_t>(v.at(1).toDouble())});
        }
        c.channels.push_back(std::move(fc));
    }
    c.ok = true;
    return c;
}

// The value a raw sample becomes with a channel's gain and offset: gain * raw + offset in double,
// rounded to single.
inline std::uint32_t scaledBits(std::int16_t raw, float gain, float ofs)
{
    const float v = static_cast<float>(static_cast<double>(gain) * raw + static_cast<double>(ofs));
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

// The expected values of one logger channel of a record, in order.
inline std::vector<FileValue> expectedValues(const quvsim::MemRecord& record, int channel, float gain, float ofs)
{
    std::vector<FileValue> out;
    for (const auto& s : record.samples) {
        if (s.channel == channel)
            out.push_back({s.timeNs, scaledBits(s.raw, gain, ofs)});
    }
    return out;
}

// What quvreadout printed and how it ended.
struct ToolRun {
    int exitCode = -1;
    QString errors;
    QStringList files;
};

// Saves the memory as an image in dir, lets quvsim (with simArgs) replay it on a pseudo-terminal
// and quvreadout read that port out into dir/out.
inline ToolRun runReadoutTool(const std::vector<quvsim::MemPage>& memory, const QTemporaryDir& dir,
                              QStringList simArgs)
{
    ToolRun run;
    const QString image = dir.filePath(QStringLiteral("memory.img"));
    std::string error;
    if (!quvsim::saveMemoryImage(image.toStdString(), memory, error)) {
        run.errors = QString::fromStdString(error);
        return run;
    }
    const QString bin = qEnvironmentVariable("QUV_TEST_BINARY_DIR") + QStringLiteral("/tests/");
    QProcess sim;
    sim.start(bin + QStringLiteral("quvsim"), simArgs << QStringLiteral("--memory") << image);
    if (!sim.waitForReadyRead(10000)) {
        run.errors = QStringLiteral("quvsim did not start");
        return run;
    }
    const QString port = QString::fromUtf8(sim.readLine()).trimmed();
    QProcess tool;
    tool.start(bin + QStringLiteral("quvreadout"), {port, dir.filePath(QStringLiteral("out"))});
    if (tool.waitForFinished(60000))
        run.exitCode = tool.exitCode();
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    run.files = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    sim.terminate();
    sim.waitForFinished(5000);
    return run;
}

} // namespace quvtest
