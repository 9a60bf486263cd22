// Writes the seed corpus of every fuzz target into DIR/<target>/, made by the program's own
// writers and by the logger simulator: a page memory with recordings, the simulator's answers to
// every reading command of both families, the WLAN module's frames, a data file, a settings text,
// the models' JSON and configuration files.
#include "ConfigFileFuzz.h"
#include "FlowController.h"
#include "FrameCalls.h"
#include "GuardedCall.h"
#include "app/datafiles/uDataFilesCache.h"
#include "app/datafiles/uQuvZipFileAddToDB.h"
#include "comm/ubTransferCom.h"
#include "control/uQUVN4.h"
#include "control/uQUVT2.h"
#include "core/ubExceptions.h"
#include "core/ubQuvZipFile.h"
#include "core/ucConf2Ini.h"
#include "core/ucIniFile.h"
#include "core/uLangText.h"
#include "core/ucConvert.h"
#include "core/ucQuvDateTime.h"
#include "core/ucQuvReg.h"
#include "comm/ucQuvConstants.h"
#include "report/ucSetupReportTemplate.h"
#include "sim/SimLogger.h"
#include "sim/SimQUVN4.h"
#include "sim/SimQUVT2.h"
#include "sim/SimWlanModule.h"
#include "sim/memory_scenarios.h"
#include "support/HermeticHome.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSqlQuery>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <cstdio>

namespace {

// Root of the corpus, taken from the command line. main sets it before the first seed function
// runs, and writeSeed puts every target's folder below it.
QString gDir;

// Makes the target's folder on first use. A name used before is truncated and written anew, so a
// second run into the same DIR replaces its seeds. When the file cannot be opened, that seed is
// left out and the run goes on.
void writeSeed(const char* target, const QString& name, const QByteArray& bytes)
{
    const QString folder = gDir + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// The length is passed along, so zero bytes inside the vector are copied too and do not end the
// array.
QByteArray bytesOf(const std::vector<std::uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// Takes at most six pages. The name carries the page's index in the scenario, not the running
// count n, so the numbers may have gaps where pages were passed over.
void pageSeeds()
{
    const quvsim::MemScenario scenario = quvsim::memoryTwoRecordings();
    int n = 0;
    for (std::size_t i = 0; i < scenario.pages.size() && n < 6; ++i) {
        // A page that begins with 0xFF gives no seed and does not count towards the six.
        if (scenario.pages[i][0] == 0xFF)
            continue;
        // The byte in front is the one fuzz_pages reads as the family: with bit 0 clear the page
        // goes to decodePageQUVT2.
        writeSeed("fuzz_pages", QStringLiteral("t2-%1").arg(i), QByteArray(1, '\0') + bytesOf(scenario.pages[i]));
        ++n;
    }
}

// The link records each answer the simulator gave, behind the selector of its call.
class RecordingLink : public quv::TTransferCom {
public:
    // All answers since the last clear, joined without separators. frameSeedsOf clears it before
    // each call, while serialSeeds works with frames, where the borders between answers are kept.
    QByteArray answers;
    std::vector<QByteArray> frames; // each answer on its own
    void finishTxRxPacket(quv::TPacket& SourcePacket, quv::TPacket& DestPacket) override
    {
        // The base class goes first, so that DestPacket is copied after the exchange. If it
        // throws, neither list gets an entry for this exchange.
        quv::TTransferCom::finishTxRxPacket(SourcePacket, DestPacket);
        frames.emplace_back(reinterpret_cast<const char*>(DestPacket.Data.data()), DestPacket.size());
        answers += frames.back();
    }
};

// A request the simulator does not answer is given up after two seconds.
bool runGuarded(RecordingLink& link, const std::function<void()>& call)
{
    return quvfuzz::RunGuarded(link, call, 2000);
}

// Runs every reading command of one family against a live simulator and keeps the answers of each
// as one seed. The position of a call in the list is its selector, so callsOf must build the same
// list, in the same order, as the fuzz target does; a changed order makes existing seeds answer
// the wrong command.
template <class Sim, class Command, class Calls>
void frameSeedsOf(const char* target, Calls callsOf)
{
    quvsim::SimLogger sim;
    sim.addCommonCommands();
    // Built on the simulator before it starts. Nothing names it again, but it has to stay in scope
    // until sim.stop().
    Sim family(sim);
    // Without a running simulator this target gets no seeds; the other seed functions still run.
    if (!sim.start())
        return;
    RecordingLink link;
    link.setTiming({50, 0, 0});
    link.openComport(QString::fromStdString(sim.slavePath()));
    Command cmd;
    cmd.setTransfer(&link);
    quvfuzz::FrameCallOutputs outputs;
    // The calls take no arguments: what they work on is bound here, so cmd and outputs must
    // outlive the loop.
    const auto calls = callsOf(cmd, outputs);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // Also drops what a call that failed half way has left, so a seed holds the answers of its
        // own call only.
        link.answers.clear();
        if (!runGuarded(link, calls[i]))
            continue;
        // Mode byte, selector, answers. Mode 0 leaves the CRC as the simulator computed it and, in
        // fuzz_frames, chooses channel 0. The target takes the selector modulo the number of
        // calls, so i comes back unchanged as long as it fits in one byte: call 3 starts with 00
        // 03.
        const QByteArray seed = QByteArray(1, '\0') + QByteArray(1, static_cast<char>(i)) + link.answers;
        writeSeed(target, QStringLiteral("call-%1").arg(i), seed);
    }
    link.closeComport();
    sim.stop();
}

void frameSeeds()
{
    frameSeedsOf<quvsim::SimQUVT2, quv::TCommandQUVT2>(
        "fuzz_frames", [](quv::TCommandQUVT2& cmd, quvfuzz::FrameCallOutputs& o) { return quvfuzz::FrameCalls(cmd, o); });
    frameSeedsOf<quvsim::SimQUVN4, quv::TCommandQUVN4>("fuzz_frames_n4", [](quv::TCommandQUVN4& cmd, quvfuzz::FrameCallOutputs& o) {
        return quvfuzz::FrameCallsQUVN4(cmd, o);
    });
}

// The answers as the serial target's stand-in logger gives them: each behind its length.
QByteArray pieces(const std::vector<QByteArray>& frames)
{
    // One length byte, then the frame, for at most eight frames. A longer frame is cut to 255
    // bytes so that the length byte and the bytes behind it agree: 300 bytes become FF and the
    // first 255 of them.
    QByteArray out;
    for (std::size_t i = 0; i < frames.size() && i < 8; ++i)
        out += static_cast<char>(std::min<qsizetype>(frames[i].size(), 255)) + frames[i].left(255);
    return out;
}

// The simulator's answers to the first reading commands in the serial target's order, and to
// the probe's echo, class and serial-number requests.
void serialSeeds()
{
    // Makes two seeds from one simulator session. The results of runGuarded are not looked at: the
    // frames recorded before a call failed are kept, and a call without an answer adds none.
    quvsim::SimLogger sim;
    sim.addCommonCommands();
    quvsim::SimQUVT2 family(sim);
    if (!sim.start())
        return;
    RecordingLink link;
    link.setTiming({50, 0, 0});
    link.openComport(QString::fromStdString(sim.slavePath()));
    quv::TCommandQUVT2 cmd;
    cmd.setTransfer(&link);
    quvfuzz::FrameCallOutputs outputs;
    const auto calls = quvfuzz::FrameCalls(cmd, outputs);
    // The count is tested between calls only. A call that exchanges several packets can push it
    // past eight, and pieces then takes the first eight.
    for (std::size_t i = 0; i < calls.size() && link.frames.size() < 8; ++i)
        runGuarded(link, calls[i]);
    writeSeed("fuzz_serial", QStringLiteral("commands"), QByteArray(1, 0) + pieces(link.frames));

    // The probe's seed must not begin with the answers of the reading commands.
    link.frames.clear();
    const auto& echo = quv::firmware::kEchoTestBytes;
    const std::vector<std::vector<std::uint8_t>> requests = {
        {0x80, echo[0], echo[1], echo[2], echo[3], echo[4], echo[5], 0},
        {0x81, 1, 0, 0, 0, 0, 1, 0},
        {0x81, 3, 0, 0, 0, 0, 0, 0},
    };
    // Request and answer are made anew for each exchange, so nothing of the previous answer is
    // carried over.
    for (const auto& bytes : requests) {
        quv::TPacket request(quv::ArrByte(bytes.begin(), bytes.end()));
        quv::TPacket answer(8);
        runGuarded(link, [&] { link.txRxPacket(request, answer); });
    }
    writeSeed("fuzz_serial", QStringLiteral("probe"), QByteArray(1, 1) + pieces(link.frames));
    link.closeComport();
    sim.stop();
}

// Where the flows' recording link puts its answers: the controller makes its link through a
// factory without arguments.
QByteArray* gFlowAnswers = nullptr;

class FlowRecordingLink : public quv::TTransferCom {
public:
    void finishTxRxPacket(quv::TPacket& SourcePacket, quv::TPacket& DestPacket) override
    {
        quv::TTransferCom::finishTxRxPacket(SourcePacket, DestPacket);
        // Records only while flowSeeds has set the pointer; otherwise the link works as an
        // ordinary one.
        if (gFlowAnswers)
            *gFlowAnswers += QByteArray(reinterpret_cast<const char*>(DestPacket.Data.data()), DestPacket.size());
    }
};

// The simulated second-family logger's answers to the first reading and the orders after it,
// each order behind its byte, as the flows target reads them.
void flowSeeds()
{
    quvsim::SimLogger sim(quvsim::Persona{0x6617, 0x0218, 0x0218, 8150});
    sim.addCommonCommands();
    quvsim::SimQUVN4 family(sim);
    if (!sim.start())
        return;
    // The leading byte is the one fuzz_flows_n4 reads before it makes its controller. Zero leaves
    // the answers' CRC as recorded.
    QByteArray seed(1, 0);
    // Set before the controller exists and reset after the inner block has destroyed it, so the
    // link never writes through a pointer to a seed that is gone.
    gFlowAnswers = &seed;
    {
        quvfuzz::FlowControllerQUVN4<FlowRecordingLink> controller(QString::fromStdString(sim.slavePath()),
                                                                   {200, 40, 5}, 200);
        const quv::TOrder orders[] = {quv::orderReadInitialInfo, quv::orderReadAllSections,
                                      quv::orderUpdateLoggerState, quv::orderRecordsList,
                                      quv::orderUpdateSensorData};
        for (const quv::TOrder order : orders) {
            // The target runs orderReadInitialInfo without reading a byte for it, so that order
            // gets none here; a byte in front of it would shift every answer after it. The later
            // orders have theirs written before Execute, because the answers they cause must
            // follow it. The five orders stay within the target's limit of eight.
            if (order != quv::orderReadInitialInfo)
                seed += static_cast<char>(order);
            try {
                // An order that fails keeps the answers recorded up to then, and the next order's
                // byte follows them directly.
                controller.Task()->Execute(order);
            } catch (const quv::EQuv&) {
            }
        }
    }
    gFlowAnswers = nullptr;
    writeSeed("fuzz_flows_n4", QStringLiteral("read"), seed);
    sim.stop();
}

// A short module frame as the simulated module encodes it, cut into the reads the client makes
// (header and length, then the rest), each behind the size byte the fuzz line takes first.
QByteArray moduleFrame(std::uint8_t header, const std::vector<std::uint8_t>& data)
{
    // The frame is header, data length, data and a CRC over all of these. The length is a single
    // byte, so data may hold at most 255 bytes. For header 0x38 and the one data byte 40 the
    // result is FF 38 01 FF 28 and the CRC: a read of two bytes, then one of the remaining two.
    std::vector<std::uint8_t> f = {header, static_cast<std::uint8_t>(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(quvsim::moduleCrc8(f.data(), f.size()));
    QByteArray out;
    out += static_cast<char>(0xFF);
    out += QByteArray(reinterpret_cast<const char*>(f.data()), 2);
    // The rest is cut into reads of up to 64 bytes. With 100 data bytes the frame has 103, of
    // which 101 remain after the first two: one read of 64 and one of 37.
    for (std::size_t at = 2; at < f.size(); at += 64) {
        out += static_cast<char>(0xFF);
        out += QByteArray(reinterpret_cast<const char*>(f.data() + at), static_cast<qsizetype>(std::min<std::size_t>(64, f.size() - at)));
    }
    return out;
}

void moduleSeeds()
{
    const std::vector<std::uint8_t> banner = {0x01, 0, 1, 0, 2, 0, 3, 0, 2, 7, 'Q', 'U', 'V'};
    // Text goes out with its closing zero, which counts in the frame's length: "Home" is five data
    // bytes.
    const auto text = [](const char* s) {
        std::vector<std::uint8_t> v(s, s + std::strlen(s));
        v.push_back(0);
        return v;
    };
    // Mode 0 makes fuzz_module read the configuration. The frames lie one behind the other and are
    // consumed in this order, the banner first, so their sequence has to follow the client's
    // requests.
    QByteArray read = QByteArray(1, 0) + moduleFrame(0x08, banner);
    read += moduleFrame(0x38, text("Home"));
    read += moduleFrame(0x38, text("key1"));
    read += moduleFrame(0x38, text("upload.example.invalid"));
    read += moduleFrame(0x38, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    writeSeed("fuzz_module", QStringLiteral("read"), read);
    // Mode 1 chooses writeCfg. After the same banner come four answers of one byte each, 40 to 43.
    QByteArray write = QByteArray(1, 1) + moduleFrame(0x08, banner);
    for (int i = 0; i < 4; ++i)
        write += moduleFrame(0x38, {static_cast<std::uint8_t>(40 + i)});
    writeSeed("fuzz_module", QStringLiteral("write"), write);
}

// Appends eight bytes: the check value with its lowest byte first, then four zeros. A check value
// of 0x12345678 is stored as 78 56 34 12 00 00 00 00. It is computed before anything is appended,
// so it covers the content alone.
QByteArray withTrailer(QByteArray content, quv::TQuvZipKind kind)
{
    const std::uint32_t check = quv::QuvZipCheckValue(content, kind);
    for (int i = 0; i < 4; ++i)
        content += static_cast<char>((check >> (8 * i)) & 0xFF);
    return content + QByteArray(4, '\0');
}

// Some 300 KB that unfold to 200 descriptions of 1 MiB zeros each: each within its own cap, the
// whole far beyond what a reader may hold of one file.
QByteArray unfoldingDataFile()
{
    const QString path = QDir::temp().filePath(QStringLiteral("quvfuzz-unfolding.qrec"));
    {
        auto archive = quv::ZipArchive::create(path);
        // Each string stands behind its length in two bytes, low byte first: 0800 for the eight
        // letters of FileType, 0c00 for the twelve of FileRevision. Whoever changes a text here
        // must change its length too.
        archive->addEntry(QStringLiteral("File"),
                          withTrailer(QByteArray::fromHex("0800") + "FileType" + QByteArray::fromHex("0600") + "QUVZip"
                                          + QByteArray::fromHex("0c00") + "FileRevision" + QByteArray::fromHex("0100") + "0",
                                      quv::TQuvZipKind::FileInfo));
        // Eight bytes short of 1 MiB, because withTrailer adds eight; the entry is then exactly 1
        // MiB. Being all zeros, it packs to very little.
        const QByteArray zeros = withTrailer(QByteArray((1 << 20) - 8, '\0'), quv::TQuvZipKind::ChannelDescription);
        QByteArray value(quv::kQuvZipValueSize, '\0');
        for (int n = 0; n < 200; ++n) {
            archive->addEntry(quv::QuvZipChannelPrefix(n) + QStringLiteral("ChDesc_0"), zeros);
            archive->addEntry(quv::QuvZipChannelPrefix(n) + QStringLiteral("ChData_0"), value);
        }
        // The archive is committed, and destroyed at the end of the block, before the file is read
        // back.
        archive->commit();
    }
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QFile::remove(path);
    return bytes;
}

void dataFileSeeds()
{
    const QString path = QDir::temp().filePath(QStringLiteral("quvfuzz-seed.qrec"));
    quv::TQuvZipWriteFile writer;
    writer.OpenFile(path);
    // Each channel gets 50 values, 1,000,000,000 ticks apart from 0 to 49,000,000,000, rising in
    // quarters from 0 to 12.25. Quarters are exact in a float, so reading back needs no tolerance.
    for (std::uint32_t ch = 0; ch < 2; ++ch) {
        quv::TQuvZipChannel* channel = writer.AddChannel(ch);
        channel->SetName(QStringLiteral("T%1").arg(ch));
        channel->SetUnit(QStringLiteral("°C"));
        for (int i = 0; i < 50; ++i)
            writer.AddChannelValue(ch, 1'000'000'000LL * i, static_cast<float>(i) / 4);
    }
    // The writer must finish the file before its bytes are read.
    writer.CloseFile();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // Both targets take the whole input as the data file, so no mode byte is put in front.
        writeSeed("fuzz_datafile", QStringLiteral("two-channels.qrec"), bytes);
        writeSeed("fuzz_datafile_road", QStringLiteral("two-channels.qrec"), bytes);
    }
    QFile::remove(path);
    writeSeed("fuzz_datafile", QStringLiteral("unfolding-descriptions.qrec"), unfoldingDataFile());
}

// A cache with the rows of two files, and hostile paths for the preparation.
void cacheSeeds()
{
    const QString path = QDir::temp().filePath(QStringLiteral("quvfuzz-seed.sqlite"));
    // The name is fixed, so a cache left by an earlier run is removed; its rows would otherwise
    // end up in the seed.
    QFile::remove(path);
    {
        // The block closes the connection before the file is read and before its side files are
        // deleted.
        quv::TCacheConnection connection;
        if (connection.open({path, quv::TCacheOpenMode::omCreateUTF16, 1000})) {
            QString error;
            for (const char* file : {"/data/a.qrec", "/data/b.qrec"}) {
                quv::TDataFileRows rows;
                rows.data_file_path = QString::fromLatin1(file);
                rows.rows.push_back({QStringLiteral("1001"), QStringLiteral("Logger"), QStringLiteral("M"),
                                     QStringLiteral("T1"), QStringLiteral("C"), 10, 0, 9'000'000'000LL});
                quv::WriteDataFileRows(connection.database(), rows, error);
            }
            // Into the main file, so that the seed is one file.
            QSqlQuery(connection.database()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        writeSeed("fuzz_cache", QStringLiteral("two-files.sqlite"), file.readAll());
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    // Bit 0 of a line's first byte puts the path into the scratch folder, bit 1 creates the file
    // there, bit 2 writes rows. So a.qrec (7) is known and present, gone.QREC (5) known but
    // missing, new.qrec (2) only on disk and thus one to import. B.qrec (6) lies in the folder
    // while its rows carry the bare name, and b.qrec (3) differs from it by case alone. The
    // literals are split after the escape because a hex escape takes in every hex digit that
    // follows: "\x07a" would be one character.
    writeSeed("fuzz_cache_paths", QStringLiteral("mixed"),
              QByteArray("\x07" "a.qrec\n"
                         "\x05" "gone.QREC\n"
                         "\x02" "new.qrec\n"
                         "\x04" "/x/it's; drop table quv_data_files;--\n"
                         "\x04" "C:\\Daten\\\xc3\xa4.qrec\n"
                         "\x06" "B.qrec\n"
                         "\x03" "b.qrec\n"));
}

// The pair a/x is the one entry here that fuzz_ini asks for by section and key. The others give
// the parser a section name with an equals sign, commas and brackets, and the written forms of
// integers, a boolean and a fraction.
void iniSeeds()
{
    quv::IniFile ini;
    ini.writeInteger(QStringLiteral("0=96DPI(True,0,0,1920,1080)"), QStringLiteral("Top"), 20);
    ini.writeInteger(QStringLiteral("0=96DPI(True,0,0,1920,1080)"), QStringLiteral("Height"), 600);
    ini.writeBool(QStringLiteral("General options"), QStringLiteral("use_internet"), true);
    ini.writeFloat(QStringLiteral("Viewer options"), QStringLiteral("x"), 1.5);
    ini.writeString(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("[\"T1\",\"T2\"]"));
    writeSeed("fuzz_ini", QStringLiteral("settings.ini"), ini.text().toUtf8());
}

void jsonSeeds()
{
    // Two channels, as in the model the target loads the list into.
    quv::TQUVT2 t2;
    t2.Channels().addNew<quv::TChannelQUVT2>();
    t2.Channels().addNew<quv::TChannelQUVT2>();
    const QByteArray list = t2.Channels().SerializeList().toUtf8();
    // The first byte modulo 6 is the case in fuzz_json: 5 falls to the default branch, which loads
    // and stores a whole list; 2, 3 and 4 below are the single items.
    writeSeed("fuzz_json", QStringLiteral("list"), QByteArray(1, 5) + list);
    writeSeed("fuzz_json", QStringLiteral("t2-channel"), QByteArray(1, 2) + quv::TChannelQUVT2().SerializeItem().toUtf8());
    writeSeed("fuzz_json", QStringLiteral("n4-channel"), QByteArray(1, 3) + quv::TChannelQUVN4().SerializeItem().toUtf8());
    writeSeed("fuzz_json", QStringLiteral("t2-task"), QByteArray(1, 4) + quv::TMTaskQUVT2().SerializeItem().toUtf8());
}

// A stored configuration of each family, packed and plain.
void configFileSeeds()
{
    for (const bool second : {false, true}) {
        const quvfuzz::ConfigTarget target(second);
        const QByteArray ini = quv::BuildConfigurationIni(*target.model, target.sections, 4711, *target.family).bytes();
        // Bit 1 is the family and bit 0 marks a packed file, so the four seeds begin with 1 and 0
        // for t2 and with 3 and 2 for n4.
        const char family = second ? 2 : 0;
        const QString name = second ? QStringLiteral("n4") : QStringLiteral("t2");
        writeSeed("fuzz_configfile", name + QStringLiteral("-packed"), QByteArray(1, family | 1) + quv::EncodeConfigBytes(ini));
        writeSeed("fuzz_configfile", name + QStringLiteral("-plain"), QByteArray(1, family) + ini);
    }
}

// Answers as the maker's web service gives them, written with Qt's JSON writer.
void webSeeds()
{
    const QJsonObject set{{"important_message_en", "Please update."},
                          {"important_message_de", "Bitte aktualisieren."},
                          {"general_en", "Maintenance on Saturday."},
                          {"software_latest_version", "1.10.0"},
                          {"software_latest_version_url", "https://downloads.example/files/setup-1.10.0.zip"}};
    // Written indented, while the set below is compact, so the corpus starts with both layouts of
    // JSON.
    writeSeed("fuzz_web", QStringLiteral("important"),
              QByteArray(1, 0) + QJsonDocument(QJsonObject{{"value", "Please update."}}).toJson());
    writeSeed("fuzz_web", QStringLiteral("set"), QByteArray(1, 1) + QJsonDocument(set).toJson(QJsonDocument::Compact));
    writeSeed("fuzz_web", QStringLiteral("version"), QByteArray(1, 2) + "1.10.0");
    writeSeed("fuzz_web", QStringLiteral("url"), QByteArray(1, 3) + "https://downloads.example/files/setup-1.10.0.zip");
}

// nmcli's terse listings as the program asks for them: devices, then networks with escaped
// colons and backslashes, a hidden network and one without security.
void nmcliSeeds()
{
    // The zero byte is where the target cuts the input in two. In the network lines a backslash
    // protects the character after it: the second name reads as one field with a colon inside,
    // signal 45 and an empty security field, and the fourth holds a single backslash. The last
    // line ends in CR LF, the others in LF.
    writeSeed("fuzz_nmcli", QStringLiteral("listing"),
              QByteArray("wlan0:wifi\neth0:ethernet\nlo:loopback\np2p-dev-wlan0:wifi-p2p\n", 58)
                  + QByteArray(1, '\0')
                  + "Home:80:WPA2\nCaf\xc3\xa9\\:Net:45:\n:30:WPA1 WPA2\nBack\\\\slash:100:WPA3\r\n");
}

// The store as the program writes it, and an installer's INI.
void configStoreSeeds()
{
    const QString folder = QDir::temp().filePath(QStringLiteral("quvfuzz-store"));
    QDir(folder).removeRecursively();
    // Must come before the store is first used, or the seed's values would go to another place.
    // The setting holds for the whole process, not only for this function.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    quv::InitDefaultRegistryConfig();
    quv::RegistryConfig.iRegLanguage = 1;
    quv::RegistryConfig.iRegLocDate = 3;
    quv::RegistryConfig.iRegLocDecimalSeparator = 1;
    quv::CsvFormatConfig.sDateFormat = QStringLiteral("dd.mm.yyyy");
    quv::CsvFormatConfig.sTimeFormat = QStringLiteral("hh:nn:ss");
    quv::CsvFormatConfig.sFileExt = QStringLiteral(".csv");
    // The same version text as the target passes.
    quv::CheckInstallState(QString(), QStringLiteral("1.2.3"));
    quv::WriteInstallState(true, true);
    QFile file(folder + QStringLiteral("/Quvanta/Quvora.conf"));
    // The store, a zero byte, then the INI, because fuzz_configstore cuts its input at the first
    // zero byte.
    if (file.open(QIODevice::ReadOnly))
        writeSeed("fuzz_configstore", QStringLiteral("store"),
                  file.readAll() + QByteArray(1, '\0') + "[Settings]\r\nInstallation=3\r\nLanguage=1\r\n");
    QDir(folder).removeRecursively();
}

void reportSeeds()
{
    const QByteArray json = QJsonDocument(quv::DefaultTemplateJson()).toJson();
    // The first byte, 2, sets the body in fuzz_report_template: a band 40 + 60 * 2 = 160 high,
    // shown 3 + 2 = 5 times.
    writeSeed("fuzz_report_template", QStringLiteral("default"), QByteArray(1, 2) + json);
}

// Dates, times and numbers as the program shows them, in the formats the options offer.
void editorSeeds()
{
    const quv::TDateTime when = quv::EncodeDateTime(2026, 12, 27, 13, 45, 7, 250);
    for (const int locDate : {0, 3}) {
        for (const int comma : {0, 1}) {
            for (const int index : {0, 1, 4, 5}) {
                // The settings are shared by the whole program and take effect in the formatting
                // calls below, so they are applied before any text is made.
                quv::ApplyFormatSettings(locDate, comma);
                const char mode = static_cast<char>(locDate | (comma << 3) | (index << 4));
                writeSeed("fuzz_editors", QStringLiteral("date-%1-%2-%3").arg(locDate).arg(comma).arg(index),
                          QByteArray(1, mode) + quv::FormatDateTimeByIndex(index, when).toUtf8());
                // The index serves a second time as the first argument of FormatDecimals, which
                // the target itself calls with 0 to 7.
                writeSeed("fuzz_editors", QStringLiteral("number-%1-%2").arg(comma).arg(index),
                          QByteArray(1, mode) + quv::FormatDecimals(index, -1234.5678).toUtf8());
            }
        }
    }
    // Puts the shared settings back to 0 and 0, so that the seed functions run after this one do
    // not depend on the last round of the loops.
    quv::ApplyFormatSettings(0, 0);
}

} // namespace

int main(int argc, char** argv)
{
    // The configuration and data folders the writers touch lie in a home of their own.
    (void)quvtest::kHermetic;
    // Made before argc is tested, because Qt may take its own options out of argc and argv. The
    // SQL driver that cacheSeeds uses needs the application object as well.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    gDir = QString::fromLocal8Bit(argv[1]);
    // A standard exception ends the run with exit code 1. Seeds written before it stay in DIR, and
    // the functions after the failing one are not run.
    try {
        pageSeeds();
        frameSeeds();
        serialSeeds();
        flowSeeds();
        nmcliSeeds();
        configStoreSeeds();
        reportSeeds();
        editorSeeds();
        moduleSeeds();
        dataFileSeeds();
        cacheSeeds();
        iniSeeds();
        jsonSeeds();
        configFileSeeds();
        webSeeds();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
