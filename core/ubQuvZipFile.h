#pragma once
// The data file (".qrec"): a ZIP archive with a file-information entry and, per channel, data
// blocks of (time, value) records, a block index and a channel description. This unit holds the
// entry streams, the channel and the writer; the reader is in ubQuvZipFileRead.h.
//
// Entry names use backslashes ("CHANNELS\CHANNEL_0\ChData_0") and are looked up ignoring case.

#include "core/ucReadBound.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

struct zip;       // libzip's archive handle
struct zip_stat;  // libzip's facts of one entry

namespace quv {

class ZipInflater;

// A ZIP archive opened for writing or reading; every error is raised as EQuv with a clear text.
// Entries added for writing are kept in memory until commit() packs and writes them.
class ZipArchive {
public:
    ~ZipArchive();  // discards what is not committed
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    static std::unique_ptr<ZipArchive> create(const QString& path);
    static std::unique_ptr<ZipArchive> openRead(const QString& path);

    void addEntry(const QString& name, QByteArray bytes);
    bool hasEntry(const QString& name) const;
    // The entry's uncompressed size as the archive states it; -1 when there is no such entry.
    qint64 entrySize(const QString& name) const;
    // The whole entry; an entry larger than maxBytes is refused as damage.
    QByteArray readEntry(const QString& name, qint64 maxBytes) const;
    // The same into out, whose memory is reused from one entry to the next; out is empty after
    // an error.
    void readEntryInto(const QString& name, qint64 maxBytes, QByteArray& out) const;
    // The same for an entry the reader keeps: its size counts towards holdBytes first.
    QByteArray readHeldEntry(const QString& name, qint64 maxBytes) const;
    // What a reader keeps of one archive (the entries it reads whole and what it decodes from
    // them) is bounded as a whole, by the file's own size and absolutely: bytes beyond the bound
    // are refused as damage (EQuv) before they are allocated. Only an archive opened for reading
    // has a bound.
    void holdBytes(qint64 bytes) const;
    // Writes the archive under its name (via a temporary beside it) and flushes it to disk.
    void commit();
    void discard();

    const QString& path() const { return FPath; }

private:
    ZipArchive(::zip* za, QString path);
    [[noreturn]] void fail(const QString& what) const;
    // The index of the entry of that name, ignoring case; -1 when there is none.
    std::int64_t locate(const QString& name) const;
    // The entry's packed bytes read raw and unpacked whole into out, sized already.
    void readPacked(const QString& name, const ::zip_stat& st, QByteArray& out) const;
    // The entry through libzip's streaming reader into out, sized already.
    void readStreamed(const QString& name, const ::zip_stat& st, QByteArray& out) const;

    struct EntrySource;  // one entry as libzip reads it at commit

    ::zip* FZip;
    QString FPath;
    std::vector<std::unique_ptr<EntrySource>> FKeep;  // libzip reads the entries only at commit
    mutable std::unique_ptr<ZipInflater> FInflater;   // made for the first packed entry read
    mutable QByteArray FPackedBuffer;                 // packed bytes of the entry read, reused
    mutable QHash<QByteArray, std::int64_t> FIndex;  // folded entry names, built at the first lookup
    mutable bool FIndexed = false;
    mutable std::optional<TReadBound> FHeld;  // none while writing
};

// One (time, value) record of a data block: int64 ns since 2000 and an IEEE single, little-endian.
constexpr int kQuvZipValueSize = 12;
constexpr int kQuvZipBlockValues = 10000;
constexpr int kQuvZipBlockBytes = kQuvZipValueSize * kQuvZipBlockValues;
constexpr int kQuvZipTrailerSize = 8;
constexpr int kQuvZipDataInfoSize = 56;

// The fields of the record at bytes (at least kQuvZipValueSize of them).
inline std::int64_t QuvZipRecordTime(const char* bytes) { return qFromLittleEndian<std::int64_t>(bytes); }
inline float QuvZipRecordValue(const char* bytes) { return qFromLittleEndian<float>(bytes + 8); }

// Deflate level of every entry, on libdeflate's scale (1 to 12). On sensor-like records level 4
// packs 0.2 % smaller than zlib's level 4 (the level used while zlib packed them) in about half
// its time, and as small as or smaller than libdeflate's levels 3 to 9; only levels 10 to 12 pack
// smaller, by under half a percent, at six to eight times the time.
constexpr int kQuvZipDeflateLevel = 4;

// Kind tags of the entry trailer; each kind checks with its own tag.
enum class TQuvZipKind : std::uint8_t {
    FileInfo = 0x46,
    ChannelDescription = 0x44,
    BlockIndex = 0x49,
    DataBlock = 0x42,
};

// The trailer check: CRC-32 (reflected, start 0xFFFFFFFF, no final inversion) over the bytes and
// then over tag, three fixed bytes and tag again.
std::uint32_t QuvZipCheckValue(std::span<const std::uint8_t> bytes, TQuvZipKind kind);
std::uint32_t QuvZipCheckValue(const QByteArray& bytes, TQuvZipKind kind);

// Index record of one data block, 56 bytes little-endian.
struct TQuvZipChannelDataInfo {
    std::int64_t ValueNo = 0;   // values of the channel before this block
    std::int64_t Values = 0;    // values in the block
    std::uint32_t BlockNo = 0;
    std::uint32_t BlockSize = 0;  // bytes of the block (12 x Values)
    std::int64_t Tmin = 0;
    std::int64_t Tmax = 0;
    float Ymin = 0;
    float Ymax = 0;
    std::uint32_t cs = 0;       // check value of the block bytes; not checked when reading
    std::uint32_t reserve = 0;

    void appendTo(QByteArray& out) const;
    // bytes must hold at least 56 bytes.
    static TQuvZipChannelDataInfo fromBytes(const char* bytes);
};

// An in-memory entry that ends with the 8-byte trailer when saved.
class TQuvZipCrcBaseStream {
public:
    virtual ~TQuvZipCrcBaseStream() = default;

    // Encodes the content, appends the trailer and adds the whole as one deflated entry.
    void SaveToZipFile(const QString& name, ZipArchive& archive);
    // Reads the entry (at most maxBytes); True when its trailer checks and the content decodes.
    // A missing or oversized entry is an error of the archive (EQuv).
    bool LoadFromZipFile(const QString& name, const ZipArchive& archive, qint64 maxBytes);

    virtual TQuvZipKind GetKindTag() const = 0;
    virtual void EncodeContent() {}
    virtual bool DecodeContent() { return true; }
    // What decoding the content will keep beside it, counted before it is decoded.
    virtual qint64 DecodedBytes() const { return 0; }

    const QByteArray& content() const { return FData; }

protected:
    QByteArray FData;
};

// A list of name/value texts; each text is a 16-bit byte count and that many bytes of UTF-8.
class TQuvZipPairBaseStream : public TQuvZipCrcBaseStream {
public:
    // "=" becomes "?", an empty text "-"; a name already present (any case) is refused.
    bool AddPair(const QString& name, const QString& value);
    // The pair at index; False when there is none.
    bool GetPair(int index, QString& name, QString& value) const;
    // The value of name (any case); empty when missing.
    QString GetValue(const QString& name) const;
    int PairCount() const { return static_cast<int>(FPairs.size()); }

    void EncodeContent() override;
    bool DecodeContent() override;
    qint64 DecodedBytes() const override;

private:
    int indexOf(const QString& name) const;

    std::vector<std::pair<QString, QString>> FPairs;
};

class TQuvZipFileInfoStream final : public TQuvZipPairBaseStream {
public:
    TQuvZipKind GetKindTag() const override { return TQuvZipKind::FileInfo; }
};

class TQuvZipChannelDescriptionStream final : public TQuvZipPairBaseStream {
public:
    TQuvZipKind GetKindTag() const override { return TQuvZipKind::ChannelDescription; }
};

// Index records as raw bytes.
class TQuvZipChannelDataInfoStream final : public TQuvZipCrcBaseStream {
public:
    TQuvZipKind GetKindTag() const override { return TQuvZipKind::BlockIndex; }
    void Append(const TQuvZipChannelDataInfo& info) { info.appendTo(FData); }
    void SetRaw(QByteArray bytes) { FData = std::move(bytes); }
};

// One channel of a data file: written block by block, or read back value by value.
class TQuvZipChannel {
public:
    TQuvZipChannel(std::uint32_t id, QString prefix, ZipArchive* archive);

    std::uint32_t ID;

    const QString& Prefix() const { return FPrefix; }

    // Writing.
    void AddValue(std::int64_t time, float value);
    void SetName(const QString& text);
    void SetUnit(const QString& text);
    void SetQuvName(const QString& text);
    void SetQuvModel(const QString& text);
    void SetQuvSN(const QString& text);
    void SaveBlock();
    void Finish();

    // Reading.
    bool LoadDescription();
    QString GetName() const;
    QString GetUnit() const;
    QString GetQuvName() const;
    QString GetQuvModel() const;
    QString GetQuvSN() const;
    bool GetRangeInfo(std::int64_t& amount, std::int64_t& tmin, std::int64_t& tmax) const;
    int GetBlockCount() const;
    bool BeginReadout();
    // The values GetNextValue hands out, from the data blocks' stated sizes (none is read).
    std::int64_t GetStoredValueCount() const;
    bool GetNextValue(std::int64_t& time, float& value, bool& newBlock);
    // The records GetNextValue would hand out up to the end of their block, all at once
    // (kQuvZipValueSize bytes each, read with QuvZipRecordTime and QuvZipRecordValue); False
    // where GetNextValue would be. The bytes stay valid until the next read of the channel.
    bool GetNextRecords(std::span<const char>& records);
    bool BeginReadoutDataInfo();
    bool GetNextDataInfo(TQuvZipChannelDataInfo& info);
    int SetReadoutTime(std::int64_t time);
    // Positions the value reading at the first block that ends at or after the time, so that a
    // start inside a gap or before all blocks still finds the values after it. False, with no
    // values left to read, when every block ends before the time. The first value after a
    // successful seek comes with newBlock set.
    bool SeekReadout(std::int64_t time);

    const TQuvZipChannelDescriptionStream& Description() const { return FDesc; }

private:
    friend class TQuvZipBaseFile;  // detaches the channels when the archive closes

    QString entryName(const QString& kind, std::uint32_t k) const;
    void readBlock(std::uint32_t k);
    // Makes sure a record is left to read, loading the next block when the current one is used
    // up; newBlock tells that it did. False when the readout is over.
    bool recordsLeft(bool& newBlock);
    ZipArchive& archive() const;

    QString FPrefix;
    ZipArchive* FArchive;  // owned by the file; null once it is closed
    TQuvZipChannelDescriptionStream FDesc;
    TQuvZipChannelDataInfoStream FIndex;

    // Writing state.
    QByteArray FBlock;
    qsizetype FBlockFill = 0;  // bytes of FBlock written so far
    TQuvZipChannelDataInfo FInfo;
    std::int64_t FValueCount = 0;
    std::int64_t FFirstTime = 0;
    std::int64_t FLastTime = 0;

    // Reading state.
    QByteArray FBuffer;
    qsizetype FPos = 0;
    std::uint32_t FNextBlock = 0;
    bool FReadoutEnded = false;   // a seek found no block: nothing more to read
    bool FSeekedBlock = false;    // the next value is the first of a block a seek loaded
    bool FIndexLoaded = false;
    qsizetype FIndexPos = 0;
};

using TQuvZipChannelList = std::vector<std::unique_ptr<TQuvZipChannel>>;

class TQuvZipBaseFile {
public:
    TQuvZipBaseFile();
    virtual ~TQuvZipBaseFile();
    TQuvZipBaseFile(const TQuvZipBaseFile&) = delete;
    TQuvZipBaseFile& operator=(const TQuvZipBaseFile&) = delete;

    virtual bool OpenFile(const QString& name);
    virtual void CloseFile();

    // A new channel named by the current channel count; nullptr when the ID is taken already.
    TQuvZipChannel* AddChannel(std::uint32_t id);
    TQuvZipChannel* GetChannel(std::uint32_t id) const;

    const TQuvZipChannelList& Channels() const { return FChannels; }
    const QString& FileName() const { return FFileName; }
    const TQuvZipFileInfoStream& FileInfo() const { return FFileInfo; }

protected:
    TQuvZipChannel* addChannelAt(std::uint32_t id, const QString& prefix);
    void releaseArchive();

    QString FFileName;
    std::unique_ptr<ZipArchive> FArchive;
    TQuvZipChannelList FChannels;
    TQuvZipFileInfoStream FFileInfo;
};

// The archive appears under its name only on a successful CloseFile, complete and flushed; a
// writer freed without CloseFile, or a failed close, leaves nothing on disk (an older file of the
// same name stays as it was).
class TQuvZipWriteFile final : public TQuvZipBaseFile {
public:
    ~TQuvZipWriteFile() override;

    // Throws EQuv when the archive cannot be set up.
    bool OpenFile(const QString& name) override;
    bool AddChannelValue(std::uint32_t id, std::int64_t time, float value);
    // Throws EQuv when the archive cannot be written; the file is then discarded.
    void CloseFile() override;
};

// Entry-name helpers shared by writer and reader.
QString QuvZipChannelPrefix(int n);

} // namespace quv
