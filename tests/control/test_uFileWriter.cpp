// ctest-label: datafile readout control
// The readout's data-file writer: file names, channel order and descriptions as Python's
// zipfile reads them, and what is left on disk when a recording yields nothing, is abandoned or
// cannot be committed.

#include "readout_support.h"

#include "core/ubExceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;
using namespace quvtest;

namespace {

// 2024-01-31 23:59:59 UTC.
constexpr std::int64_t kSecond = 760060799LL * 1000000000LL;

// Gives each test its own controller, writer and temporary folder, so the files counted on disk
// can only come from that test.
struct WriterRig {
    TControllerOwner<ReadoutController> controller = TBaseController::create<ReadoutController>(false);
    QTemporaryDir dir;

    // The serial number is taken from the live copy and turns up in the file names as SN12345.
    WriterRig() { controller->live().SN = 12345; }
    TFileWriter& writer() { return controller->writer(); }
    QString folder() const { return dir.path() + QLatin1Char('/'); }
    // Hidden files are listed too, so a leftover working file with a leading dot would be noticed.
    QStringList filesOnDisk() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

TEST(FileWriter, NamesFilesBySerialAndFirstUtcSecondAndNeverOverwrites)
{
    WriterRig rig;
    // Both passes save the same recording, so serial number and first second collide and the
    // second file has to take the suffix _1.
    for (int i = 0; i < 2; ++i) {
        rig.writer().StartSave(rig.folder());
        // The first value's second decides, truncated: 999 ms later is still the same second.
        rig.writer().SaveValue(0, kSecond + 999999999, 1.0f);
        // Five seconds later, yet without influence on the name, which the first value has already
        // settled.
        rig.writer().SaveValue(0, kSecond + 5000000000, 2.0f);
        rig.writer().FinishSave();
    }
    const QStringList files = rig.controller->ReadoutFileList();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], rig.folder() + QStringLiteral("SN12345_20240131_235959.qrec"));
    EXPECT_EQ(files[1], rig.folder() + QStringLiteral("SN12345_20240131_235959_1.qrec"));
    EXPECT_EQ(rig.filesOnDisk().size(), 2);
}

TEST(FileWriter, BaseNameOfTimesAroundTheEpoch)
{
    // Times are nanoseconds counted from 2000-01-01 00:00:00 UTC, so zero is exactly that moment.
    EXPECT_EQ(TFileWriter::BaseFileName(7, 0), QStringLiteral("SN7_20000101_000000"));
    // Times before the epoch round down: -1 ns belongs to the second 23:59:59 of the day before.
    // Plain integer division would cut it to zero and give the wrong year.
    EXPECT_EQ(TFileWriter::BaseFileName(7, -1), QStringLiteral("SN7_19991231_235959"));
    EXPECT_EQ(TFileWriter::BaseFileName(7, 999999999), QStringLiteral("SN7_20000101_000000"));
}

TEST(FileWriter, ChannelsInOrderOfFirstValueWithTheirDescriptions)
{
    WriterRig rig;
    rig.writer().StartSave(rig.folder());
    // Channels are announced as 1, 3, 5, but values arrive for 3, 1, 7. The file follows the
    // values, so index 0 below is channel 3.
    rig.writer().AddChannel(1, QStringLiteral("Humidity"), QStringLiteral("%rH"));
    rig.writer().AddChannel(3, QStringLiteral("Temperature"), QStringLiteral("°C"));
    rig.writer().AddChannel(3, QStringLiteral("Second name"), QStringLiteral("K"));  // the first one stays
    rig.writer().AddChannel(5, QStringLiteral("Unused"), QStringLiteral("V"));
    rig.writer().SaveValue(3, kSecond, 21.5f);
    rig.writer().SaveValue(1, kSecond, 40.0f);
    rig.writer().SaveValue(7, kSecond + 1000, -1.0f);  // never announced
    rig.writer().SaveValue(3, kSecond + 2000, 21.75f);
    rig.writer().FinishSave();
    ASSERT_EQ(rig.controller->ReadoutFileList().size(), 1);

    const FileContents f = readWithPython(rig.controller->ReadoutFileList()[0]);
    ASSERT_TRUE(f.ok) << f.error.toStdString();
    EXPECT_TRUE(f.testzipClean);
    ASSERT_EQ(f.channels.size(), 3u);  // channel 5 has no values and is not in the file
    // Compared as a list, so the sequence of the description entries in the file counts as well as
    // their names.
    const QStringList described = {"ChDescName", "ChDescUnit", "ChDescQuvName", "ChDescQuvModel", "ChDescQuvSN",
                                   "ChDescAmount", "ChDescTmin", "ChDescTmax", "ChDescBlocks"};
    EXPECT_EQ(f.channels[0].descOrder, described);
    EXPECT_EQ(f.channels[0].desc.at("ChDescName"), QStringLiteral("Temperature"));
    EXPECT_EQ(f.channels[0].desc.at("ChDescUnit"), QStringLiteral("°C"));
    EXPECT_EQ(f.channels[0].desc.at("ChDescQuvName"), QStringLiteral("Cellar"));
    EXPECT_EQ(f.channels[0].desc.at("ChDescQuvModel"), QStringLiteral("QUV model 0x6601"));
    EXPECT_EQ(f.channels[0].desc.at("ChDescQuvSN"), QStringLiteral("12345"));
    EXPECT_EQ(f.channels[0].values.size(), 2u);
    // The time comes back to the nanosecond: 2000 ns after the first value, with no rounding to a
    // coarser step.
    EXPECT_EQ(f.channels[0].values[1].time, kSecond + 2000);
    EXPECT_EQ(f.channels[1].desc.at("ChDescName"), QStringLiteral("Humidity"));
    // A channel that was never announced gets a name made from its number and carries neither unit
    // nor serial number.
    EXPECT_EQ(f.channels[2].desc.at("ChDescName"), QStringLiteral("CH7"));
    EXPECT_EQ(f.channels[2].desc.count("ChDescUnit"), 0u);
    EXPECT_EQ(f.channels[2].desc.count("ChDescQuvSN"), 0u);
}

TEST(FileWriter, SensorNamedInThePagesNamesTheChannelOfThisFileOnly)
{
    WriterRig rig;
    rig.writer().StartSave(rig.folder());
    rig.writer().AddChannel(0, QStringLiteral("T0"), QStringLiteral("°C"));
    rig.writer().SaveValue(0, kSecond, 1.0f);
    // The new name comes after a value has been saved and still reaches the file, so the
    // description must not be fixed at the first value.
    rig.writer().RenameChannel(0, QStringLiteral("Probe"), QStringLiteral("bar"));
    rig.writer().FinishSave();
    rig.writer().StartSave(rig.folder());
    // Announced again under the original name. A rename kept from the previous recording would
    // show up as Probe in the second file.
    rig.writer().AddChannel(0, QStringLiteral("T0"), QStringLiteral("°C"));
    rig.writer().SaveValue(0, kSecond + 10000000000, 1.0f);
    rig.writer().FinishSave();
    const QStringList files = rig.controller->ReadoutFileList();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(readWithPython(files[0]).channels.at(0).desc.at("ChDescName"), QStringLiteral("Probe"));
    EXPECT_EQ(readWithPython(files[1]).channels.at(0).desc.at("ChDescName"), QStringLiteral("T0"));
}

TEST(FileWriter, RecordWithoutValuesLeavesNoFileAndNoListEntry)
{
    WriterRig rig;
    rig.writer().StartSave(rig.folder());
    rig.writer().SaveValue(0, kSecond, 1.0f);
    rig.writer().FinishSave();
    rig.writer().StartSave(rig.folder());
    // An announced channel alone does not make a file; it takes a value. The recording before it
    // shows that the empty one neither adds to the list nor removes from it.
    rig.writer().AddChannel(0, QStringLiteral("T0"), QStringLiteral("°C"));
    rig.writer().FinishSave();
    EXPECT_EQ(rig.controller->ReadoutFileList().size(), 1);
    EXPECT_EQ(rig.filesOnDisk().size(), 1);
}

TEST(FileWriter, AbandonedRecordingLeavesNothingBehind)
{
    WriterRig rig;
    rig.writer().StartSave(rig.folder());
    // Enough values that finished blocks exist by the time of the abort, so there is more to
    // discard than a single buffer.
    for (int i = 0; i < 25000; ++i)  // more than two blocks
        rig.writer().SaveValue(0, kSecond + i, static_cast<float>(i));
    EXPECT_TRUE(rig.writer().isOpen());
    rig.writer().AbortSave();
    EXPECT_FALSE(rig.writer().isOpen());
    EXPECT_TRUE(rig.filesOnDisk().isEmpty());
    EXPECT_TRUE(rig.controller->ReadoutFileList().isEmpty());

    // The next recording starts afresh under the same name.
    rig.writer().StartSave(rig.folder());
    rig.writer().SaveValue(0, kSecond, 1.0f);
    rig.writer().FinishSave();
    // The name has no _1 suffix, which shows that the abandoned recording no longer occupies it.
    EXPECT_EQ(rig.filesOnDisk(), QStringList{QStringLiteral("SN12345_20240131_235959.qrec")});
}

TEST(FileWriter, FailedCommitLeavesNoFileAndNoEntry)
{
    WriterRig rig;
    const QString sub = rig.dir.path() + QStringLiteral("/gone/");
    ASSERT_TRUE(QDir().mkpath(sub));
    rig.writer().StartSave(sub);
    rig.writer().SaveValue(0, kSecond, 1.0f);
    // The folder disappears only after the recording was opened and a value accepted, so the
    // failure falls into the commit itself.
    ASSERT_TRUE(QDir(sub).removeRecursively());
    EXPECT_THROW(rig.writer().FinishSave(), EQuv);
    // The writer has to be closed even though FinishSave threw, or it would stay stuck in the
    // failed recording.
    EXPECT_FALSE(rig.writer().isOpen());
    EXPECT_TRUE(rig.controller->ReadoutFileList().isEmpty());
    // The failed commit must not bring the removed folder back.
    EXPECT_FALSE(QDir(sub).exists());
}

// The readout commits a finished file on a helper while the next recording's pages arrive.
TEST(FileWriter, CommitOnItsHelperListsTheFileOnlyWhenWaitedFor)
{
    WriterRig rig;
    constexpr int kValues = 25000;  // more than two blocks
    for (int file = 0; file < 2; ++file) {
        rig.writer().StartSave(rig.folder());
        for (int i = 0; i < kValues; ++i)
            rig.writer().SaveValue(0, kSecond + file * 100000000000LL + i, static_cast<float>(i));
        // Starting the second commit waits for the first.
        rig.writer().StartFinishSave();
        // In the first pass the list is still empty. In the second it holds one file, because that
        // call waited for the first commit and listed it, while its own commit is not listed yet.
        EXPECT_EQ(rig.controller->ReadoutFileList().size(), file);
        // The writer is free as soon as the commit is handed over, so the next StartSave need not
        // wait for the helper.
        EXPECT_FALSE(rig.writer().isOpen());
    }
    rig.writer().WaitForSaves();
    const QStringList files = rig.controller->ReadoutFileList();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], rig.folder() + QStringLiteral("SN12345_20240131_235959.qrec"));
    // The second recording starts 100000000000 ns, that is 100 s, later: 23:59:59 plus 1:40 is
    // 00:01:39 on the next day, so date and time both change.
    EXPECT_EQ(files[1], rig.folder() + QStringLiteral("SN12345_20240201_000139.qrec"));
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const FileContents f = readWithPython(path);
        ASSERT_TRUE(f.ok) << f.error.toStdString();
        EXPECT_TRUE(f.testzipClean);
        ASSERT_EQ(f.channels.size(), 1u);
        EXPECT_EQ(f.channels[0].values.size(), static_cast<std::size_t>(kValues));
    }

    // A commit that fails raises its error at the wait, once, and lists nothing.
    const QString sub = rig.dir.path() + QStringLiteral("/gone/");
    ASSERT_TRUE(QDir().mkpath(sub));
    rig.writer().StartSave(sub);
    rig.writer().SaveValue(0, kSecond, 1.0f);
    ASSERT_TRUE(QDir(sub).removeRecursively());
    // Does not throw here, although the folder is gone; the error is kept until someone waits.
    rig.writer().StartFinishSave();
    EXPECT_THROW(rig.writer().WaitForSaves(), EQuv);
    // The first wait has used up the error, so a second one finds nothing pending and returns
    // quietly.
    EXPECT_NO_THROW(rig.writer().WaitForSaves());
    // The two earlier files stay listed; the failed commit neither adds an entry nor drops one.
    EXPECT_EQ(rig.controller->ReadoutFileList(), files);
    EXPECT_FALSE(QDir(sub).exists());
}

TEST(FileWriter, EmptyTargetFolderIsRefused)
{
    WriterRig rig;
    // Refused at the start, before a value could be accepted that would have no place to go.
    EXPECT_THROW(rig.writer().StartSave(QString()), EQuv);
}
