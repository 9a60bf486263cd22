// ctest-label: files
#include "core/ucFiles.h"
#include "core/ucMisc.h"
#include "core/ucWinTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quv;

namespace {

// Points the per-user folders at a temporary home for one test.
class ScopedHome {
public:
    // The temporary folder already exists when this body runs, because members are constructed
    // first. The old values must be read before qputenv replaces them, so the saving loop comes
    // before the three writes.
    ScopedHome()
    {
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // the set flag is kept beside the value.
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toUtf8());
    }
    // The body runs before the members are destroyed, so the environment points at the old home
    // again before the temporary folder is removed.
    ~ScopedHome()
    {
        for (const auto& s : saved_) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QString path() const { return dir_.path(); }

private:
    struct Saved {
        // Points at a string literal from the constructor's list, which lives as long as the
        // program, so no copy is needed.
        const char* name;
        QByteArray value;
        bool set;
    };
    QTemporaryDir dir_;
    std::vector<Saved> saved_;
};

// Opening for writing creates the file, and QFile closes it on return. A failed ASSERT_TRUE leaves
// only this helper, so the calling test is marked as failed but goes on.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(Folders, CreatedBelowTheUserFolders)
{
    ScopedHome home;
    // The data folder follows XDG_DATA_HOME, while the three document folders follow HOME. The
    // results end with a separator, so a file name can be appended directly.
    EXPECT_EQ(GetAppDataFolder(), home.path() + QStringLiteral("/data/Quvanta/Quvora/"));
    EXPECT_EQ(DefaultDataFolder(), home.path() + QStringLiteral("/Documents/Quvora/data/"));
    EXPECT_EQ(GetExportFolder(), home.path() + QStringLiteral("/Documents/Quvora/export/"));
    EXPECT_EQ(GetLoggerConfigFolder(), home.path() + QStringLiteral("/Documents/Quvora/logger-config/"));
    // Nothing existed below the new home, so these folders must have been made by the calls that
    // return their names.
    for (const QString& folder : {GetAppDataFolder(), DefaultDataFolder(), GetExportFolder()})
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
}

TEST(Folders, EmptyWhenTheFolderCannotBeCreated)
{
    ScopedHome home;
    // A file where the program's documents folder would go.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    // A plain file now holds the name Quvora, so no folder can be made at or below it and the
    // functions report this with an empty text.
    touch(home.path() + QStringLiteral("/Documents/Quvora"));
    EXPECT_TRUE(DefaultDataFolder().isEmpty());
    EXPECT_TRUE(GetExportFolder().isEmpty());
    // This folder lies below data, not Documents, so the blocking file does not affect it.
    EXPECT_FALSE(GetAppDataFolder().isEmpty());
}

TEST(FileNames, UniqueAndSerialTime)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("a"));
    EXPECT_EQ(UniqueFileName(base, QStringLiteral(".qrec")), base + QStringLiteral(".qrec"));
    touch(base + QStringLiteral(".qrec"));
    touch(base + QStringLiteral("_1.qrec"));
    // The plain name and _1 are taken, so _2 is the first free one.
    EXPECT_EQ(UniqueFileName(base, QStringLiteral(".qrec")), base + QStringLiteral("_2.qrec"));
    touch(base + QStringLiteral("_3.qrec"));
    // Still _2 although _3 exists: the lowest free number is taken, not the one after the highest.
    EXPECT_EQ(UniqueFileName(base, QStringLiteral(".qrec")), base + QStringLiteral("_2.qrec"));

    // The 999 milliseconds are cut off, so second 01 stays 01 and is not rounded up to 02.
    EXPECT_EQ(SerialTimeFileName(QStringLiteral("SN"), 123456, QString(),
                                 EncodeDateTime(2025, 1, 31, 14, 25, 1, 999)),
              QStringLiteral("SN123456_20250131_142501"));
    // The largest unsigned 32-bit serial number, which would turn negative if it passed through a
    // signed int.
    EXPECT_EQ(SerialTimeFileName(QStringLiteral("X"), 4294967295u, QStringLiteral("-m"),
                                 EncodeDateTime(2000, 1, 2, 3, 4, 5)),
              QStringLiteral("X4294967295-m_20000102_030405"));
}

TEST(FileNames, PathHelpers)
{
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/a/b/")), QStringLiteral("/a/b"));
    // The root keeps its separator, since without it the path would be empty.
    EXPECT_EQ(ExcludeTrailingPathDelimiter(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/a/b/c.qrec")), QStringLiteral("/a/b/"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("c.qrec")), QString());
    // A backslash separates folders here too, whatever the platform's own separator is.
    EXPECT_EQ(ExtractFileName(QStringLiteral("C:\\data\\c.qrec")), QStringLiteral("c.qrec"));
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a.b/c.tar.gz")), QStringLiteral(".gz"));
    // The dot belongs to a folder, so the name has no extension.
    EXPECT_EQ(ExtractFileExt(QStringLiteral("/a.b/c")), QString());
    EXPECT_EQ(ExtractFileExtNoDot(QStringLiteral("c.qrec")), QStringLiteral("qrec"));

    QTemporaryDir dir;
    const QString nested = dir.filePath(QStringLiteral("x/y/z"));
    EXPECT_FALSE(DirectoryExists(nested));
    EXPECT_TRUE(ForceDirectories(nested));
    EXPECT_TRUE(DirectoryExists(nested));
    EXPECT_FALSE(FileExists(nested));
    touch(dir.filePath(QStringLiteral("f")));
    EXPECT_TRUE(FileExists(dir.filePath(QStringLiteral("f"))));
    // f is a file, so no folder can be created below it.
    EXPECT_FALSE(ForceDirectories(dir.filePath(QStringLiteral("f/sub"))));
    EXPECT_FALSE(ForceDirectories(QString()));
}

TEST(Versions, TextsAndPowersOfTwo)
{
    const struct {
        TFileVersionParts parts;
        const char* text;
    } cases[] = {{{1, 2, 3}, "1.02.03"}, {{1, 12, 105}, "1.12.105"}, {{2, 0, 10}, "2.00.10"}, {{0, 1, 0}, "0.01.00"}};
    // Minor and release are padded to two digits but not cut: 2 becomes 02, while 105 stays 105.
    for (const auto& c : cases)
        EXPECT_EQ(FileVersionText(c.parts), QString::fromLatin1(c.text)) << c.text;

    const TFileVersionParts own = GetFileVersionParts(QCoreApplication::applicationFilePath());
    const TFileVersionParts compiled = ParseVersionParts(QStringLiteral(QUVORA_VERSION));
    EXPECT_EQ(own.major, compiled.major);
    EXPECT_EQ(own.minor, compiled.minor);
    EXPECT_EQ(own.release, compiled.release);
    // An empty path stands for the running program itself.
    EXPECT_EQ(GetFileVersionText(QString()), FileVersionText(compiled));
    // A part that is no number reads as 0 and raises nothing.
    EXPECT_EQ(ParseVersionParts(QStringLiteral("7.x")).minor, 0);

    EXPECT_EQ(PowerOfTwo(0), 1u);
    EXPECT_EQ(PowerOfTwo(10), 1024u);
    EXPECT_EQ(PowerOfTwo(63), 0x8000000000000000u);
    // Shifting a 64-bit value by 64 or by a negative count is undefined in C++, so exponents
    // outside 0 to 63 have a defined result of 1.
    EXPECT_EQ(PowerOfTwo(64), 1u);
    EXPECT_EQ(PowerOfTwo(-1), 1u);
}
