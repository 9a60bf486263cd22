#pragma once
// What reading one of the user's files may make the program hold. A crafted file can unfold far
// beyond its own size (deflate packs zeros a thousandfold, a line of one byte becomes an object
// of a hundred), so each reader counts what it keeps against one bound for the whole file: a
// floor for small files, a multiple of the file's own size, and never more than an absolute cap.

#include <QtGlobal>

namespace quv {

class TReadBound {
public:
    static constexpr qint64 kFloorBytes = 1 << 20;
    static constexpr qint64 kPerFileByte = 16;
    static constexpr qint64 kMaxBytes = 64 << 20;

    explicit TReadBound(qint64 fileBytes)
        : FLimit(qMin(kMaxBytes, kFloorBytes + kPerFileByte * qBound<qint64>(0, fileBytes, kMaxBytes)))
    {
    }

    // Counts the bytes in; false, counting nothing, when they would pass the bound.
    bool hold(qint64 bytes)
    {
        if (bytes < 0 || bytes > FLimit - FHeld)
            return false;
        FHeld += bytes;
        return true;
    }
    qint64 limit() const { return FLimit; }

private:
    qint64 FLimit;
    qint64 FHeld = 0;
};

} // namespace quv
