/*
 * Stores channel values as entries of a zip archive and reads them back. On writing, values gather
 * in a channel's current block; a full block becomes an entry and leaves a record in the channel's
 * index. Closing the file adds the last blocks, indexes and descriptions, then one commit packs
 * the entries and writes the archive. On reading, blocks are found by name and walked in number
 * order, from the first one or from the one the index gives for a time. Channels borrow the
 * archive their file owns, so their pointers are cleared before it goes.
 */
#include "core/ubQuvZipFile.h"

#include "core/ubExceptions.h"
#include "core/ubQuvZipFileDeflate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>
#include <zip.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quv {

namespace {

// Fixed middle bytes of the trailer check; part of the format, shared with every reader.
constexpr std::uint8_t kCheckFixed[3] = {0x51, 0x5A, 0x52};

// Limit for the unpacked size of a description entry; a larger one is refused before memory is
// taken for it.
constexpr qint64 kMaxPairEntryBytes = 1 << 20;
// A decoded text beside its characters (UTF-16, at most two bytes per UTF-8 byte).
constexpr qint64 kHeldTextOverhead = 32;
// An index with no usable block count still gets a bound (65,536 blocks, 655 million values).
constexpr qint64 kDefaultIndexBlocks = 65536;
// Caps the block count a description states, so that a huge number there cannot lift the size
// limit of the index entry.
constexpr qint64 kMaxIndexBlocks = 1 << 20;

const QString kDataKind = QStringLiteral("ChData");

QString libzipText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message belongs to the error object, so it is copied before zip_error_fini releases it.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

void appendLE32(QByteArray& out, std::uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// Writes a 16-bit little-endian byte count and then the UTF-8 bytes: "Ab" becomes 02 00 41 62. The
// count is in bytes, not characters.
void appendText(QByteArray& out, const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    // The count has 16 bits: a longer text is stored empty rather than cut inside a character.
    if (utf8.size() > 0xFFFF)
        utf8.clear();
    char b[2];
    qToLittleEndian(static_cast<std::uint16_t>(utf8.size()), b);
    out.append(b, 2);
    out.append(utf8);
}

// Reads one text written by appendText and moves pos behind it. When the count or the text is cut
// short it returns false and leaves pos and text as they were.
bool readText(const QByteArray& in, qsizetype& pos, QString& text)
{
    if (in.size() - pos < 2)
        return false;
    const qsizetype n = qFromLittleEndian<std::uint16_t>(in.constData() + pos);
    // The count is compared with what remains after its own two bytes, so the read below stays
    // inside the array.
    if (in.size() - pos - 2 < n)
        return false;
    text = QString::fromUtf8(in.constData() + pos + 2, n);
    pos += 2 + n;
    return true;
}

// Gives the form in which names and values are kept: an empty text becomes "-", and "a=b" becomes
// "a?b".
QString pairText(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("-");
    QString s = text;
    s.replace(QLatin1Char('='), QLatin1Char('?'));
    return s;
}

#ifdef Q_OS_UNIX
bool syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
#endif

// The data of a renamed file is on disk only after the file and its folder are synced.
bool syncFileAndFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // The folder is synced only after the file succeeded; O_DIRECTORY makes the open fail if that
    // path is no folder.
    return syncPath(file, O_RDONLY) && syncPath(folder, O_RDONLY | O_DIRECTORY);
#else
    // Without fsync there is nothing to report, so the commit counts as flushed.
    Q_UNUSED(path);
    return true;
#endif
}

} // namespace

// One entry as libzip reads it at commit, packed by then: libzip copies its bytes as they are,
// since the source states the method, both sizes and the CRC, and neither packs them again nor
// takes their CRC a second time.
struct ZipArchive::EntrySource {
    // Carries the plain bytes until packing, then the packed result that the commands below serve.
    ZipPending Pending;
    qsizetype At = 0;  // next byte libzip reads
    zip_error_t Error{};

    EntrySource() { zip_error_init(&Error); }
    ~EntrySource() { zip_error_fini(&Error); }
    EntrySource(const EntrySource&) = delete;
    EntrySource& operator=(const EntrySource&) = delete;

    // libzip takes a plain function and a user pointer; addEntry passes the entry itself as that
    // pointer.
    static zip_int64_t serve(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<EntrySource*>(self)->command(data, len, cmd);
    }

    // Packs the entry should libzip ask before commit has packed it; no exception may pass libzip.
    const ZipPacked* packed()
    {
        // After commit has packed the batch this is skipped; otherwise the entry is packed here as
        // a batch of one.
        if (!Pending.Packed) {
            try {
                ZipPending* one = &Pending;
                QuvZipPackAll(std::span(&one, 1), kQuvZipDeflateLevel);
            } catch (...) {
                // Whatever was thrown is reported as lack of memory, which libzip fetches through
                // ZIP_SOURCE_ERROR.
                zip_error_set(&Error, ZIP_ER_MEMORY, 0);
                return nullptr;
            }
        }
        return &*Pending.Packed;
    }

    zip_int64_t command(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            // Starting over at each open lets libzip read the same entry more than once.
            At = 0;
            return packed() ? 0 : -1;
        case ZIP_SOURCE_READ: {
            const ZipPacked* entry = packed();
            if (!entry)
                return -1;
            // At the end nothing remains and n is 0, which tells libzip that the data is finished.
            const auto n = static_cast<qsizetype>(std::min<zip_uint64_t>(len, entry->Packed.size() - At));
            std::copy_n(entry->Packed.constData() + At, n, static_cast<char*>(data));
            At += n;
            return n;
        }
        case ZIP_SOURCE_STAT: {
            const ZipPacked* entry = packed();
            if (!entry)
                return -1;
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC
                      | ZIP_STAT_ENCRYPTION_METHOD;
            // The size is that of the unpacked bytes, while comp_size is what ZIP_SOURCE_READ
            // delivers in total; the two must not be swapped.
            st->size = entry->Size;
            st->comp_size = static_cast<zip_uint64_t>(entry->Packed.size());
            st->comp_method = ZIP_CM_DEFLATE;
            st->encryption_method = ZIP_EM_NONE;
            st->crc = entry->Crc;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SUPPORTS:
            // The list has to end with -1. A command handled above but left out here would not be
            // announced to libzip.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&Error, data, len);
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:  // the archive owns the entry
            return 0;
        default:
            return -1;
        }
    }
};

// ---- check value

std::uint32_t QuvZipCheckValue(std::span<const std::uint8_t> bytes, TQuvZipKind kind)
{
    const auto tag = static_cast<std::uint8_t>(kind);
    // Placing the kind's tag around the fixed bytes makes the value depend on the kind as well as
    // on the content. Empty content still gets a value, from these five bytes alone.
    const std::uint8_t tail[5] = {tag, kCheckFixed[0], kCheckFixed[1], kCheckFixed[2], tag};
    // The CRC inverts at both ends; undoing the final inversion leaves the raw register.
    std::uint32_t crc = QuvZipCrc32(0, bytes.data(), bytes.size());
    // Handing on the first result continues the CRC as if the tail followed the bytes directly,
    // without copying them together.
    crc = QuvZipCrc32(crc, tail, sizeof tail);
    return crc ^ 0xFFFFFFFFu;
}

std::uint32_t QuvZipCheckValue(const QByteArray& bytes, TQuvZipKind kind)
{
    return QuvZipCheckValue(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())),
        kind);
}

QString QuvZipChannelPrefix(int n)
{
    return QStringLiteral("CHANNELS\\CHANNEL_%1\\").arg(n);
}

// ---- index record

void TQuvZipChannelDataInfo::appendTo(QByteArray& out) const
{
    char b[kQuvZipDataInfoSize];
    qToLittleEndian(ValueNo, b + 0);
    qToLittleEndian(Values, b + 8);
    qToLittleEndian(BlockNo, b + 16);
    qToLittleEndian(BlockSize, b + 20);
    qToLittleEndian(Tmin, b + 24);
    qToLittleEndian(Tmax, b + 32);
    qToLittleEndian(Ymin, b + 40);
    qToLittleEndian(Ymax, b + 44);
    qToLittleEndian(cs, b + 48);
    qToLittleEndian(reserve, b + 52);
    out.append(b, sizeof b);
}

// Reads a whole record without a length check: the caller must have kQuvZipDataInfoSize bytes at
// b.
TQuvZipChannelDataInfo TQuvZipChannelDataInfo::fromBytes(const char* b)
{
    TQuvZipChannelDataInfo info;
    info.ValueNo = qFromLittleEndian<std::int64_t>(b + 0);
    info.Values = qFromLittleEndian<std::int64_t>(b + 8);
    info.BlockNo = qFromLittleEndian<std::uint32_t>(b + 16);
    info.BlockSize = qFromLittleEndian<std::uint32_t>(b + 20);
    info.Tmin = qFromLittleEndian<std::int64_t>(b + 24);
    info.Tmax = qFromLittleEndian<std::int64_t>(b + 32);
    info.Ymin = qFromLittleEndian<float>(b + 40);
    info.Ymax = qFromLittleEndian<float>(b + 44);
    info.cs = qFromLittleEndian<std::uint32_t>(b + 48);
    info.reserve = qFromLittleEndian<std::uint32_t>(b + 52);
    return info;
}

// ---- archive

ZipArchive::ZipArchive(::zip* za, QString path) : FZip(za), FPath(std::move(path)) {}

// An archive that was never committed is dropped here without writing anything to its path.
ZipArchive::~ZipArchive()
{
    discard();
}

std::unique_ptr<ZipArchive> ZipArchive::create(const QString& path)
{
    int code = 0;
    // libzip writes a temporary beside the target at commit and renames it over the target, so
    // an existing file stays intact until then.
    ::zip* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za)
        throw EQuv(QStringLiteral("Data file \"%1\" cannot be created: %2").arg(path, libzipText(code)));
    return std::unique_ptr<ZipArchive>(new ZipArchive(za, path));
}

std::unique_ptr<ZipArchive> ZipArchive::openRead(const QString& path)
{
    int code = 0;
    ::zip* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za)
        throw EQuv(QStringLiteral("Data file \"%1\" cannot be opened: %2").arg(path, libzipText(code)));
    auto archive = std::unique_ptr<ZipArchive>(new ZipArchive(za, path));
    // The memory budget is derived from the file's size on disk and exists only for archives
    // opened to read; without it holdBytes does nothing.
    archive->FHeld.emplace(QFileInfo(path).size());
    return archive;
}

// Adds to the running total of memory taken on behalf of this file, and raises once the budget
// refuses more. Call it before allocating, not after.
void ZipArchive::holdBytes(qint64 bytes) const
{
    if (FHeld && !FHeld->hold(bytes))
        fail(QStringLiteral("it would need more than %1 bytes of memory to read").arg(FHeld->limit()));
}

// Always raises. Callers rely on that and carry on below the call without a return of their own.
void ZipArchive::fail(const QString& what) const
{
    throw EQuv(QStringLiteral("Data file \"%1\": %2").arg(FPath, what));
}

void ZipArchive::addEntry(const QString& name, QByteArray bytes)
{
    if (!FZip)
        fail(QStringLiteral("the archive is closed"));
    // A new entry makes the name index stale; the next lookup builds it again.
    FIndexed = false;
    FIndex.clear();
    // Packed at commit, all entries together.
    auto entry = std::make_unique<EntrySource>();
    entry->Pending.Bytes = std::move(bytes);
    // libzip keeps this raw pointer. Moving the unique_ptr into FKeep does not move the entry
    // itself, so the pointer stays valid until FKeep is cleared.
    zip_source_t* src = zip_source_function(FZip, &EntrySource::serve, entry.get());
    if (!src)
        fail(QString::fromUtf8(zip_strerror(FZip)));
    FKeep.push_back(std::move(entry));
    // On success libzip takes over the source; on failure it is still ours and has to be freed
    // here.
    if (zip_file_add(FZip, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        fail(QStringLiteral("entry \"%1\": %2").arg(name, QString::fromUtf8(zip_strerror(FZip))));
    }
}

// Returns the entry's position in the archive, or -1. Though const, the first call fills the
// index, so threads sharing one archive need a lock.
std::int64_t ZipArchive::locate(const QString& name) const
{
    // libzip looks a name up ignoring case by comparing it with every entry's name, which makes
    // reading a file of many blocks quadratic: the names are indexed once instead, folded as
    // libzip folds them (ASCII letters only), the first of equal names winning as in libzip.
    if (!FIndexed) {
        const zip_int64_t count = zip_get_num_entries(FZip, 0);
        // A negative count, which libzip gives on error, must not reach reserve.
        FIndex.reserve(static_cast<qsizetype>(std::max<zip_int64_t>(count, 0)));
        for (zip_int64_t i = 0; i < count; ++i)
            if (const char* entry = zip_get_name(FZip, static_cast<zip_uint64_t>(i), 0)) {
                // "CHANNELS\CHANNEL_0\ChData_3" is indexed as "channels\channel_0\chdata_3"; the
                // lookup below has to fold the wanted name in the same way.
                const QByteArray folded = QByteArray(entry).toLower();
                if (!FIndex.contains(folded))
                    FIndex.insert(folded, i);
            }
        FIndexed = true;
    }
    return FIndex.value(name.toUtf8().toLower(), -1);
}

// A closed archive counts as having no entries instead of raising.
bool ZipArchive::hasEntry(const QString& name) const
{
    return FZip && locate(name) >= 0;
}

// Returns the unpacked size the archive states, without reading the entry. A closed archive, a
// missing name and an unknown size all give -1.
qint64 ZipArchive::entrySize(const QString& name) const
{
    if (!FZip)
        return -1;
    const zip_int64_t index = locate(name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(FZip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    // The limit keeps a stated size above the signed range from turning negative and passing for a
    // missing entry.
    return static_cast<qint64>(std::min<zip_uint64_t>(st.size, INT64_MAX));
}

QByteArray ZipArchive::readHeldEntry(const QString& name, qint64 maxBytes) const
{
    const qint64 size = entrySize(name);
    // The size is charged to the budget before memory is taken. A missing or too large entry is
    // not charged, since readEntry raises for it anyway.
    if (size >= 0 && size <= maxBytes)
        holdBytes(size);
    return readEntry(name, maxBytes);
}

QByteArray ZipArchive::readEntry(const QString& name, qint64 maxBytes) const
{
    QByteArray bytes;
    readEntryInto(name, maxBytes, bytes);
    return bytes;
}

// Reads an entry into the caller's buffer, so that reading block after block can reuse one
// allocation. Raises EQuv for a closed archive, a missing or damaged entry, or one above maxBytes.
void ZipArchive::readEntryInto(const QString& name, qint64 maxBytes, QByteArray& out) const
{
    // Emptied first (its memory kept), so that a failed read leaves no stale bytes behind.
    out.resize(0);
    if (!FZip)
        fail(QStringLiteral("the archive is closed"));
    const zip_int64_t index = locate(name);
    if (index < 0)
        fail(QStringLiteral("entry \"%1\" is missing").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(FZip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        fail(QStringLiteral("entry \"%1\" is unreadable").arg(name));
    // This check comes before the resize, so the size stated in the archive cannot cause an
    // allocation above maxBytes. maxBytes must not be negative, as it is compared unsigned.
    if (st.size > static_cast<zip_uint64_t>(maxBytes))
        fail(QStringLiteral("entry \"%1\" is too large (%2 bytes)").arg(name).arg(st.size));

    // Both readers below fill exactly this many bytes or raise.
    out.resize(static_cast<qsizetype>(st.size));
    try {
        // Our own entries, and most others, are deflated: unpacked whole, at once, into place.
        const bool packed = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE
                         && (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method == ZIP_EM_NONE
                         && (st.valid & ZIP_STAT_COMP_SIZE) && (st.valid & ZIP_STAT_CRC)
                         && ZipInflater::takes(st.size, st.comp_size);
        // If one of these facts is missing or the inflater declines the sizes, libzip does the
        // unpacking instead.
        if (packed)
            readPacked(name, st, out);
        else
            readStreamed(name, st, out);
    } catch (...) {
        // The buffer may be partly filled by now; it is emptied before the error goes on to the
        // caller.
        out.resize(0);
        throw;
    }
}

void ZipArchive::readPacked(const QString& name, const zip_stat_t& st, QByteArray& out) const
{
    // With ZIP_FL_COMPRESSED libzip hands out the packed bytes as stored and does not check the
    // CRC of the content, so st.crc is passed to unpack below.
    zip_file_t* file = zip_fopen_index(FZip, st.index, ZIP_FL_COMPRESSED);
    if (!file)
        fail(QStringLiteral("entry \"%1\": %2").arg(name, QString::fromUtf8(zip_strerror(FZip))));
    FPackedBuffer.resize(static_cast<qsizetype>(st.comp_size));
    qsizetype got = 0;
    // Starting at 1 keeps an entry without bytes, for which the loop never runs, from looking like
    // a read error.
    zip_int64_t n = 1;
    while (got < FPackedBuffer.size()
           && (n = zip_fread(file, FPackedBuffer.data() + got, FPackedBuffer.size() - got)) > 0)
        got += n;
    // The message belongs to the open entry, so it is copied before zip_fclose.
    const QString error = QString::fromUtf8(zip_file_strerror(file));
    zip_fclose(file);
    if (n < 0)
        fail(QStringLiteral("entry \"%1\": %2").arg(name, error));
    // The data ended before the stated packed size was reached.
    if (got != FPackedBuffer.size())
        fail(QStringLiteral("entry \"%1\": %2").arg(name, libzipText(ZIP_ER_EOF)));
    // Made at the first packed entry and reused for later ones.
    if (!FInflater)
        FInflater = std::make_unique<ZipInflater>();
    const auto packed = std::span(FPackedBuffer.constData(), static_cast<size_t>(got));
    const ZipInflateResult result = FInflater->unpack(packed, st.crc, out);
    // Kept for the next block; the rare larger entry (an index, a description) gives its memory back.
    if (FPackedBuffer.capacity() > 2 * kQuvZipBlockBytes)
        FPackedBuffer = QByteArray();
    // fail raises, so no case runs on into the next; only Damaged reaches the line after the
    // switch.
    switch (result) {
    case ZipInflateResult::Ok:
        return;
    case ZipInflateResult::WrongSize:
        fail(QStringLiteral("entry \"%1\" does not match its stated size").arg(name));
    case ZipInflateResult::WrongCrc:
        fail(QStringLiteral("entry \"%1\": %2").arg(name, libzipText(ZIP_ER_CRC)));
    case ZipInflateResult::Damaged:
        break;
    }
    fail(QStringLiteral("entry \"%1\": %2").arg(name, libzipText(ZIP_ER_COMPRESSED_DATA)));
}

// Lets libzip unpack the entry piece by piece, for methods or sizes that readPacked is not used
// for.
void ZipArchive::readStreamed(const QString& name, const zip_stat_t& st, QByteArray& out) const
{
    zip_file_t* file = zip_fopen_index(FZip, st.index, 0);
    if (!file)
        fail(QStringLiteral("entry \"%1\": %2").arg(name, QString::fromUtf8(zip_strerror(FZip))));
    qsizetype got = 0;
    zip_int64_t n = 1;
    while (got < out.size() && (n = zip_fread(file, out.data() + got, out.size() - got)) > 0)
        got += n;
    // One more read reaches the end, where libzip checks the entry's CRC and size.
    char extra;
    // An earlier error is kept instead of reading on. Otherwise 0 means the entry ended where
    // stated, and 1 means it holds more than its stated size.
    const zip_int64_t tail = n < 0 ? n : zip_fread(file, &extra, 1);
    const QString error = QString::fromUtf8(zip_file_strerror(file));
    zip_fclose(file);
    if (n < 0 || tail < 0)
        fail(QStringLiteral("entry \"%1\": %2").arg(name, error));
    if (got != out.size() || tail != 0)
        fail(QStringLiteral("entry \"%1\" does not match its stated size").arg(name));
}

// Packs the entries, writes the archive and syncs it. After success or failure the archive is
// closed, so a second call raises.
void ZipArchive::commit()
{
    if (!FZip)
        fail(QStringLiteral("the archive is closed"));
    try {
        std::vector<ZipPending*> entries;
        for (const auto& entry : FKeep)
            entries.push_back(&entry->Pending);
        // Packing them in one call before zip_close means libzip finds each entry ready when it
        // asks for it. The pointers stay valid because FKeep owns the entries separately.
        QuvZipPackAll(entries, kQuvZipDeflateLevel);
    } catch (const std::exception& e) {
        discard();
        fail(QStringLiteral("cannot be written: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    if (zip_close(FZip) != 0) {
        // A failed zip_close leaves the archive open. Its message is copied first because discard
        // frees the archive that holds it.
        const QString error = QString::fromUtf8(zip_strerror(FZip));
        discard();
        fail(QStringLiteral("cannot be written: %1").arg(error));
    }
    // A successful zip_close has freed the handle, so it must be forgotten before the destructor
    // calls discard.
    FZip = nullptr;
    // libzip reads the entries during zip_close, so they can be released only now.
    FKeep.clear();
    if (!syncFileAndFolder(FPath)) {
        // The new file already stands at the target path; it is removed so that a commit reported
        // as failed leaves no file behind that looks complete.
        QFile::remove(FPath);
        fail(QStringLiteral("cannot be flushed to disk"));
    }
}

void ZipArchive::discard()
{
    // libzip still calls the sources while it frees them, so the entries in FKeep must outlive
    // this call. A repeated discard finds a null handle and skips it.
    if (FZip)
        zip_discard(FZip);
    FZip = nullptr;
    FKeep.clear();
}

// ---- streams

void TQuvZipCrcBaseStream::SaveToZipFile(const QString& name, ZipArchive& archive)
{
    // The entry is the encoded content followed by a 4-byte check value and a 4-byte random word:
    // 100 bytes of content make 108. The check covers the content alone, and FData itself stays
    // without the trailer.
    EncodeContent();
    QByteArray bytes = FData;
    appendLE32(bytes, QuvZipCheckValue(FData, GetKindTag()));
    // The random word is not checked by anyone.
    appendLE32(bytes, QRandomGenerator::global()->bounded(1000000u));
    archive.addEntry(name, std::move(bytes));
}

// Returns false when the entry is too short for a trailer or its check value differs. A missing or
// oversized entry, or one above the memory budget, raises instead.
bool TQuvZipCrcBaseStream::LoadFromZipFile(const QString& name, const ZipArchive& archive, qint64 maxBytes)
{
    FData.clear();
    const QByteArray raw = archive.readHeldEntry(name, maxBytes);
    if (raw.size() < kQuvZipTrailerSize)
        return false;
    const QByteArray body = raw.left(raw.size() - kQuvZipTrailerSize);
    const auto check = qFromLittleEndian<std::uint32_t>(raw.constData() + body.size());
    // The stream's kind takes part in the check, so the value is compared for this kind of stream
    // only.
    if (check != QuvZipCheckValue(body, GetKindTag()))
        return false;
    FData = body;
    // DecodedBytes works on FData, so FData is set first; the cost is charged before DecodeContent
    // builds the objects.
    archive.holdBytes(DecodedBytes());
    return DecodeContent();
}

// Names are compared ignoring case, and the first match counts.
int TQuvZipPairBaseStream::indexOf(const QString& name) const
{
    for (size_t i = 0; i < FPairs.size(); ++i)
        if (FPairs[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// The first value for a name stays: a repeat returns false and changes nothing. The name is
// compared in its stored form, after pairText.
bool TQuvZipPairBaseStream::AddPair(const QString& name, const QString& value)
{
    const QString n = pairText(name);
    if (indexOf(n) >= 0)
        return false;
    FPairs.emplace_back(n, pairText(value));
    return true;
}

bool TQuvZipPairBaseStream::GetPair(int index, QString& name, QString& value) const
{
    if (index < 0 || index >= PairCount())
        return false;
    name = FPairs[static_cast<size_t>(index)].first;
    value = FPairs[static_cast<size_t>(index)].second;
    return true;
}

// A missing name gives a null text, which the number readers further down see as a failed
// conversion.
QString TQuvZipPairBaseStream::GetValue(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QString() : FPairs[static_cast<size_t>(i)].second;
}

// Name and value follow each other with no pair count in front: "A" with "xy" becomes 01 00 41 02
// 00 78 79.
void TQuvZipPairBaseStream::EncodeContent()
{
    FData.clear();
    for (const auto& [name, value] : FPairs) {
        appendText(FData, name);
        appendText(FData, value);
    }
}

// Walks the same length fields as DecodeContent but builds nothing, and stops at the first text
// that is cut short.
qint64 TQuvZipPairBaseStream::DecodedBytes() const
{
    auto textBytes = [](qsizetype n) { return n == 0 ? 0 : kHeldTextOverhead + 2 * static_cast<qint64>(n); };
    qint64 bytes = 0;
    qsizetype pos = 0;
    for (int i = 0;; ++i) {
        if (FData.size() - pos < 2)
            return bytes;
        const qsizetype n = qFromLittleEndian<std::uint16_t>(FData.constData() + pos);
        if (FData.size() - pos - 2 < n)
            return bytes;
        pos += 2 + n;
        // Texts at even positions are names and also count the pair object. A 1-byte name with a
        // 2-byte value costs 34 + 36 = 70 bytes plus one pair.
        bytes += textBytes(n) + (i % 2 == 0 ? static_cast<qint64>(sizeof(decltype(FPairs)::value_type)) : 0);
    }
}

bool TQuvZipPairBaseStream::DecodeContent()
{
    FPairs.clear();
    qsizetype pos = 0;
    QString name, value;
    // A pair is kept only when both its texts are complete. Repeated names are not filtered here;
    // GetValue then finds the first.
    while (readText(FData, pos, name) && readText(FData, pos, value))
        FPairs.emplace_back(name, value);
    // The encoded bytes are no longer needed once the pairs exist.
    FData.clear();
    return true;
}

// ---- channel

TQuvZipChannel::TQuvZipChannel(std::uint32_t id, QString prefix, ZipArchive* archive)
    : ID(id), FPrefix(std::move(prefix)), FArchive(archive)
{
}

// Block 3 of the first channel is "CHANNELS\CHANNEL_0\ChData_3". Writer and readers build the name
// here, so they agree on it.
QString TQuvZipChannel::entryName(const QString& kind, std::uint32_t k) const
{
    return FPrefix + kind + QLatin1Char('_') + QString::number(k);
}

// The pointer is null once the file has released its archive; a channel still held by a caller
// then raises here.
ZipArchive& TQuvZipChannel::archive() const
{
    if (!FArchive)
        throw EQuv(QStringLiteral("Data file channel %1: the file is closed").arg(ID));
    return *FArchive;
}

// Appends one record to the current block and saves the block when it is full, so a call can raise
// what adding an entry raises.
void TQuvZipChannel::AddValue(std::int64_t time, float value)
{
    if (FBlockFill == 0) {
        // The block's whole size at once; each record then goes straight to its place.
        FBlock = QByteArray(kQuvZipBlockBytes, Qt::Uninitialized);
        // Number of values in the blocks before this one; SaveBlock subtracts it to get the
        // block's own count.
        FInfo.ValueNo = FValueCount;
        FInfo.BlockSize = 0;
        FInfo.Tmin = FInfo.Tmax = time;
        FInfo.Ymin = FInfo.Ymax = value;
    } else {
        // Tmin and Tmax are the times of the first and last record, not a searched minimum and
        // maximum, so values must arrive in time order for the index to bound the block.
        FInfo.Tmax = time;
        // A block that began with NaN takes its range from the first real value.
        if (std::isnan(FInfo.Ymin))
            FInfo.Ymin = FInfo.Ymax = value;
        else if (value < FInfo.Ymin)
            FInfo.Ymin = value;
        else if (value > FInfo.Ymax)
            FInfo.Ymax = value;
    }
    // The time takes bytes 0 to 7 and the value starts at byte 8. The end of the block is not
    // checked here: kQuvZipBlockBytes must be a multiple of kQuvZipValueSize.
    char* record = FBlock.data() + FBlockFill;
    qToLittleEndian(time, record);
    qToLittleEndian(value, record + 8);
    FBlockFill += kQuvZipValueSize;
    ++FValueCount;
    if (FBlockFill >= kQuvZipBlockBytes)
        SaveBlock();
}

// AddPair keeps the first text, so a second call of one of these setters changes nothing.
void TQuvZipChannel::SetName(const QString& text) { FDesc.AddPair(QStringLiteral("ChDescName"), text); }
void TQuvZipChannel::SetUnit(const QString& text) { FDesc.AddPair(QStringLiteral("ChDescUnit"), text); }
void TQuvZipChannel::SetQuvName(const QString& text) { FDesc.AddPair(QStringLiteral("ChDescQuvName"), text); }
void TQuvZipChannel::SetQuvModel(const QString& text) { FDesc.AddPair(QStringLiteral("ChDescQuvModel"), text); }
void TQuvZipChannel::SetQuvSN(const QString& text) { FDesc.AddPair(QStringLiteral("ChDescQuvSN"), text); }

void TQuvZipChannel::SaveBlock()
{
    // If the last value just filled a block, Finish comes here with nothing left and no empty
    // entry is written.
    if (FBlockFill == 0)
        return;
    // The last block of a channel is usually not full; it is cut to the records it holds.
    FBlock.resize(FBlockFill);
    // A block that starts at value 10 when 15 values have been added holds 5.
    FInfo.Values = FValueCount - FInfo.ValueNo;
    FInfo.BlockSize = static_cast<std::uint32_t>(FBlock.size());
    // The check value has to be taken before the bytes are moved into the archive. It is kept in
    // the index record, as block entries have no trailer.
    FInfo.cs = QuvZipCheckValue(FBlock, TQuvZipKind::DataBlock);
    archive().addEntry(entryName(kDataKind, FInfo.BlockNo), std::move(FBlock));
    FBlock = QByteArray();
    FBlockFill = 0;
    FIndex.Append(FInfo);
    // The first block sets the channel's time range; taking a minimum or maximum against the
    // initial values could give a time that was never recorded.
    if (FInfo.BlockNo == 0) {
        FFirstTime = FInfo.Tmin;
        FLastTime = FInfo.Tmax;
    } else {
        FFirstTime = std::min(FFirstTime, FInfo.Tmin);
        FLastTime = std::max(FLastTime, FInfo.Tmax);
    }
    ++FInfo.BlockNo;
}

// Run once per channel, before the commit. The remaining block is saved first because the index,
// the amount and the time range must include it.
void TQuvZipChannel::Finish()
{
    SaveBlock();
    FIndex.SaveToZipFile(FPrefix + QStringLiteral("ChInfo_0"), archive());
    FDesc.AddPair(QStringLiteral("ChDescAmount"), QString::number(FValueCount));
    FDesc.AddPair(QStringLiteral("ChDescTmin"), QString::number(FFirstTime));
    FDesc.AddPair(QStringLiteral("ChDescTmax"), QString::number(FLastTime));
    // BlockNo was raised after the last block, so it is now the count: blocks 0, 1 and 2 give 3.
    FDesc.AddPair(QStringLiteral("ChDescBlocks"), QString::number(FInfo.BlockNo));
    FDesc.SaveToZipFile(FPrefix + QStringLiteral("ChDesc_0"), archive());
}

// Must come before the getters below when reading, as they answer from the loaded pairs.
bool TQuvZipChannel::LoadDescription()
{
    return FDesc.LoadFromZipFile(FPrefix + QStringLiteral("ChDesc_0"), archive(), kMaxPairEntryBytes);
}

QString TQuvZipChannel::GetName() const { return FDesc.GetValue(QStringLiteral("ChDescName")); }
QString TQuvZipChannel::GetUnit() const { return FDesc.GetValue(QStringLiteral("ChDescUnit")); }
QString TQuvZipChannel::GetQuvName() const { return FDesc.GetValue(QStringLiteral("ChDescQuvName")); }
QString TQuvZipChannel::GetQuvModel() const { return FDesc.GetValue(QStringLiteral("ChDescQuvModel")); }
QString TQuvZipChannel::GetQuvSN() const { return FDesc.GetValue(QStringLiteral("ChDescQuvSN")); }

// False if one of the three numbers is missing or unreadable; that output is then 0.
bool TQuvZipChannel::GetRangeInfo(std::int64_t& amount, std::int64_t& tmin, std::int64_t& tmax) const
{
    bool okAmount = false, okMin = false, okMax = false;
    amount = FDesc.GetValue(QStringLiteral("ChDescAmount")).toLongLong(&okAmount);
    tmin = FDesc.GetValue(QStringLiteral("ChDescTmin")).toLongLong(&okMin);
    tmax = FDesc.GetValue(QStringLiteral("ChDescTmax")).toLongLong(&okMax);
    return okAmount && okMin && okMax;
}

int TQuvZipChannel::GetBlockCount() const
{
    bool ok = false;
    const int blocks = FDesc.GetValue(QStringLiteral("ChDescBlocks")).toInt(&ok);
    return ok ? blocks : 0;
}

// Only resets the position; block 0 is read when the first record is asked for.
bool TQuvZipChannel::BeginReadout()
{
    FNextBlock = 0;
    FReadoutEnded = false;
    FSeekedBlock = false;
    FBuffer.clear();
    FPos = 0;
    return true;
}

// If the read raises, the buffer is left empty, so no old records are served from it.
void TQuvZipChannel::readBlock(std::uint32_t k)
{
    FPos = 0;
    archive().readEntryInto(entryName(kDataKind, k), kQuvZipBlockBytes, FBuffer);
}

// Adds up the entry sizes without unpacking and without using the description. Counting ends at
// the first missing block number, and a partial record at a block's end is not counted.
std::int64_t TQuvZipChannel::GetStoredValueCount() const
{
    std::int64_t values = 0;
    for (std::uint32_t k = 0;; ++k) {
        const qint64 bytes = archive().entrySize(entryName(kDataKind, k));
        if (bytes < 0)
            return values;
        // A larger block is refused when it is read; until then it counts as full.
        values += std::min<qint64>(bytes, kQuvZipBlockBytes) / kQuvZipValueSize;
    }
}

bool TQuvZipChannel::recordsLeft(bool& newBlock)
{
    // After SeekReadout the block is already loaded; the flag reports it as new once and is
    // cleared.
    newBlock = std::exchange(FSeekedBlock, false);
    if (FBuffer.size() - FPos < kQuvZipValueSize) {
        // Blocks are read in number order, and the first missing number ends the readout.
        if (FReadoutEnded || !archive().hasEntry(entryName(kDataKind, FNextBlock)))
            return false;
        readBlock(FNextBlock);
        // Raised only after the read succeeded, so a block whose read raised is tried again on the
        // next call.
        ++FNextBlock;
        newBlock = true;
    }
    return FBuffer.size() - FPos >= kQuvZipValueSize;
}

bool TQuvZipChannel::GetNextValue(std::int64_t& time, float& value, bool& newBlock)
{
    if (!recordsLeft(newBlock))
        return false;
    time = QuvZipRecordTime(FBuffer.constData() + FPos);
    value = QuvZipRecordValue(FBuffer.constData() + FPos);
    FPos += kQuvZipValueSize;
    return true;
}

// Hands out the remaining whole records of the block at once. The span points into FBuffer and is
// valid only until the next block is read or the readout is reset. It shares its position with
// GetNextValue.
bool TQuvZipChannel::GetNextRecords(std::span<const char>& records)
{
    bool newBlock = false;
    if (!recordsLeft(newBlock))
        return false;
    // Dividing and multiplying back drops an incomplete record at the end.
    const qsizetype bytes = (FBuffer.size() - FPos) / kQuvZipValueSize * kQuvZipValueSize;
    records = std::span(FBuffer.constData() + FPos, static_cast<size_t>(bytes));
    FPos += bytes;
    return true;
}

bool TQuvZipChannel::BeginReadoutDataInfo()
{
    if (!FIndexLoaded) {
        // The bound follows the block count of the description, so load that first; a count of 0
        // or less takes the default.
        const qint64 blocks = GetBlockCount() > 0 ? std::min<qint64>(GetBlockCount(), kMaxIndexBlocks)
                                                  : kDefaultIndexBlocks;
        FIndex.SetRaw(archive().readHeldEntry(FPrefix + QStringLiteral("ChInfo_0"),
                                              blocks * kQuvZipDataInfoSize + kQuvZipTrailerSize));
        // Set only after the read succeeded; later calls reuse the loaded index and just rewind.
        FIndexLoaded = true;
    }
    FIndexPos = 0;
    // Walking the index drops the loaded block, so unread records of a value readout in progress
    // are lost.
    FBuffer.clear();
    FPos = 0;
    return !FIndex.content().isEmpty();
}

bool TQuvZipChannel::GetNextDataInfo(TQuvZipChannelDataInfo& info)
{
    const QByteArray& index = FIndex.content();
    // The 8-byte trailer at the end is never taken for a record.
    if (index.size() - FIndexPos < kQuvZipDataInfoSize)
        return false;
    info = TQuvZipChannelDataInfo::fromBytes(index.constData() + FIndexPos);
    FIndexPos += kQuvZipDataInfoSize;
    return true;
}

// Loads the block whose range contains the time and returns its position in the index, counted
// from 1: with ranges 0 to 9 and 10 to 19, time 12 gives 2. Without a match the number of index
// records comes back and no block is loaded.
int TQuvZipChannel::SetReadoutTime(std::int64_t time)
{
    if (!BeginReadoutDataInfo())
        return 0;
    int count = 0;
    TQuvZipChannelDataInfo info;
    while (GetNextDataInfo(info)) {
        ++count;
        if (info.Tmin <= time && time <= info.Tmax) {
            readBlock(info.BlockNo);
            FNextBlock = info.BlockNo + 1;
            return count;
        }
    }
    return count;
}

// Loads the first block that ends at or after the time, so a time in a gap leads to the next
// block: with ranges 0 to 9 and 20 to 29, time 15 picks the second. Reading starts at that block's
// first record, which may be earlier than the time.
bool TQuvZipChannel::SeekReadout(std::int64_t time)
{
    FReadoutEnded = false;
    FSeekedBlock = false;
    if (BeginReadoutDataInfo()) {
        TQuvZipChannelDataInfo info;
        while (GetNextDataInfo(info)) {
            if (info.Tmax < time)
                continue;
            readBlock(info.BlockNo);
            FNextBlock = info.BlockNo + 1;
            FSeekedBlock = true;
            return true;
        }
    }
    // Past the last block, or without an index, this stops the record readers from going on with
    // whatever block number was next.
    FReadoutEnded = true;
    return false;
}

// ---- files

TQuvZipBaseFile::TQuvZipBaseFile() = default;

TQuvZipBaseFile::~TQuvZipBaseFile() = default;

bool TQuvZipBaseFile::OpenFile(const QString& name)
{
    FFileName = name;
    FChannels.clear();
    return true;
}

void TQuvZipBaseFile::CloseFile()
{
    releaseArchive();
}

void TQuvZipBaseFile::releaseArchive()
{
    // Channels outlive the archive, so their pointers are cleared before it is destroyed. An
    // archive not committed by then is discarded.
    for (const auto& channel : FChannels)
        channel->FArchive = nullptr;
    FArchive.reset();
}

TQuvZipChannel* TQuvZipBaseFile::AddChannel(std::uint32_t id)
{
    // A second channel of the same ID would never receive a value and be written empty.
    if (GetChannel(id))
        return nullptr;
    // The folder number is the channel's position, not its ID: the first channel is CHANNEL_0 even
    // with ID 500.
    return addChannelAt(id, QuvZipChannelPrefix(static_cast<int>(FChannels.size())));
}

TQuvZipChannel* TQuvZipBaseFile::addChannelAt(std::uint32_t id, const QString& prefix)
{
    // Channels are held by pointer, so the address returned stays valid while more are added,
    // until the next OpenFile clears the list. The archive must already be open, since its pointer
    // is copied here.
    FChannels.push_back(std::make_unique<TQuvZipChannel>(id, prefix, FArchive.get()));
    return FChannels.back().get();
}

TQuvZipChannel* TQuvZipBaseFile::GetChannel(std::uint32_t id) const
{
    for (const auto& channel : FChannels)
        if (channel->ID == id)
            return channel.get();
    return nullptr;
}

// A file destroyed without CloseFile is not committed, and its values are not written.
TQuvZipWriteFile::~TQuvZipWriteFile()
{
    releaseArchive();
}

bool TQuvZipWriteFile::OpenFile(const QString& name)
{
    // A file still open from an earlier call is dropped without being committed.
    releaseArchive();
    TQuvZipBaseFile::OpenFile(name);
    FArchive = ZipArchive::create(name);
    // A fresh stream is needed when the object is reused, because AddPair would refuse the names
    // already present.
    FFileInfo = TQuvZipFileInfoStream();
    FFileInfo.AddPair(QStringLiteral("FileType"), QStringLiteral("QUVZip"));
    FFileInfo.AddPair(QStringLiteral("FileRevision"), QStringLiteral("0"));
    FFileInfo.AddPair(QStringLiteral("FileCreator"),
                      QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString());
    FFileInfo.SaveToZipFile(QStringLiteral("File"), *FArchive);
    return true;
}

// Returns false for an ID that was not added before; it does not create the channel.
bool TQuvZipWriteFile::AddChannelValue(std::uint32_t id, std::int64_t time, float value)
{
    TQuvZipChannel* channel = GetChannel(id);
    if (!channel)
        return false;
    channel->AddValue(time, value);
    return true;
}

void TQuvZipWriteFile::CloseFile()
{
    // Makes a second close, or a close without an open file, do nothing.
    if (!FArchive)
        return;
    try {
        // Finishing adds each channel's last block, index and description, and the commit writes
        // only what has been added by then.
        for (const auto& channel : FChannels)
            channel->Finish();
        FArchive->commit();
    } catch (...) {
        // After a failure the archive is given up as well, so closing cannot be tried again; the
        // caller gets the error.
        releaseArchive();
        throw;
    }
    releaseArchive();
}

} // namespace quv
