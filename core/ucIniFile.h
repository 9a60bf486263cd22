#pragma once
// A private-profile INI text held in memory: section lines in square brackets and key=value
// lines. Sections and keys are found without regard to case, as the Windows profile functions do.
// Everything the program does not change (other sections, other keys, comments, blank lines,
// their order) is written back exactly as it was read, so one language's run leaves the other
// language's sections alone.

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace quv {

class IniFile {
public:
    IniFile() = default;

    // Reads the file; a missing file gives an empty text and true. A file that exists but
    // cannot be read gives false and leaves the text empty. UTF-8 is read when valid, else the
    // bytes are taken as Latin-1 (files written by older versions on Windows).
    bool load(const QString& path, QString* error = nullptr);
    void setText(const QString& text);
    QString text() const;
    // What setText keeps of a text of these bytes, at most: every line's object beside four
    // UTF-16 copies of its characters (the line, its key and value, and the split on the way).
    static qint64 HeldBytes(QByteArrayView bytes);

    // Writes the whole text in one go (temporary file renamed over the target).
    bool save(const QString& path, QString* error = nullptr) const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    // Decimal, 32 bits; anything else gives the fallback.
    int readInteger(const QString& section, const QString& key, int fallback) const;
    // An integer, true when it is not 0; anything else gives the fallback.
    bool readBool(const QString& section, const QString& key, bool fallback) const;
    // Point or comma as decimal separator; anything else gives the fallback.
    double readFloat(const QString& section, const QString& key, double fallback) const;

    // Replaces the key's line in place, or appends the key at the end of its section, or
    // appends the section at the end of the text.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeFloat(const QString& section, const QString& key, double value);

private:
    struct Line {
        QString raw;
        QString section; // set for a section line
        QString key;     // set for a key line
        QString value;
        bool isSection = false;
        bool isKey = false;
    };

    static Line parseLine(const QString& raw);
    int findSection(const QString& section) const;                 // index of its section line, -1
    int findKey(int sectionLine, const QString& key) const;         // index of the key line, -1
    int endOfSection(int sectionLine) const;                        // index after its last key line

    std::vector<Line> lines_;
    QString newline_ = QStringLiteral("\n");
};

} // namespace quv
