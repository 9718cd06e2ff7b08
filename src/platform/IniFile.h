#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <memory>

namespace platform {

// An INI file: "[section]" headers and "key=value" lines below them.
//
// Opening reads nothing; the file is parsed once, at the first read or
// write, and kept in memory while the object lives. Section and key names
// are matched without regard to letter case. Values are read whole, with
// the blanks around them removed and one pair of enclosing quotes dropped;
// a value that needs them is written quoted, so what is written reads back
// exactly.
//
// A write changes the named line where it stands, adds a new key after the
// last line of its section and a new section at the end of the file; every
// other line keeps its bytes. Writes reach the disk at once, or, after
// holdWrites(), together at commit(); either way as a new file renamed over
// the old one, so the file on disk is always whole. A file that begins with
// a UTF-16LE (or UTF-8) byte-order mark keeps that encoding. A file without
// a mark that reads as UTF-8 (see readsAsUtf8 in the source) is read as
// UTF-8 and, where the locale's encoding is another, written back as
// UTF-16LE with a mark, which the system's profile functions read too. Any
// other file, and a new one, is read and written in the locale's encoding:
// UTF-8 on Linux, the ANSI code page on Windows, as the system's profile
// functions read it; a byte that is no character of it reads as the
// system's replacement character. A value that encoding cannot hold turns
// the whole file UTF-16LE with a byte-order mark rather than being written
// as "?".
class IniFile {
public:
    explicit IniFile(const QString &path);
    ~IniFile();
    IniFile(const IniFile &) = delete;
    IniFile &operator=(const IniFile &) = delete;

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue = {});
    // Decimal, or hexadecimal after "0x"; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue);
    // An integer that is not 0.
    bool readBool(const QString &section, const QString &key, bool defaultValue);
    // The keys of a section in file order; empty for a missing section.
    QStringList sectionKeys(const QString &section);
    bool valueExists(const QString &section, const QString &key);
    // Whether the stored value is text of the file's encoding through and
    // through, so that writing what it reads as gives the same bytes: false
    // when a byte could not be decoded. True for a missing key.
    bool decodesExactly(const QString &section, const QString &key);
    bool sectionExists(const QString &section);
    // How many keys a section holds: a bound for lists read from it.
    int keyCount(const QString &section);

    // Throw PlatformError "<path> に書き込めません" when the file cannot be
    // written. A value with a line break cannot be stored and is refused the
    // same way, before anything changes.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
    void deleteKey(const QString &section, const QString &key);

    // From now on writes stay in memory until commit().
    void holdWrites();
    // Writes what changed since the last write to the disk; nothing to do
    // when nothing changed. Throws as the writes do; the file on disk is
    // then the one before the held writes.
    void commit();

    // Files above this size are refused: a settings file is far smaller
    // (10,000 paths take about 1 MB), and reading one would hold memory.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
    // Throws PlatformError "\"<path>\"は16MBを超えるため読み込めません。" for
    // a file above MaxFileSize, and "\"<path>\"は通常のファイルではないため読み
    // 込めません。" for a FIFO, a device or a socket (never opened so that
    // it waits, never read). Every read and write checks both first, as it
    // reads the file; a file that cannot be opened reads as an empty one.
    static void checkSize(const QString &path);

    // The text of a line that stores `value` under `key` (for tests).
    static QString entryText(const QString &key, const QString &value);
    // Integer text as the file's readers take it.
    static bool parseInteger(const QString &text, int *value);

private:
    struct Line {
        QByteArray raw; // as in the file, with its line end
        bool deleted = false;
    };
    struct Section {
        QString name;
        QList<Line> lines; // the header first
        // The hash of a folded key -> index in lines of its first line. A
        // hash rather than the key keeps the index small; `collided` tells
        // that two keys share a hash and lookups check the line.
        QHash<size_t, int> keyLines;
        bool collided = false;
    };

    void load();
    Section *findSection(const QString &name);
    const Line *findLine(const QString &section, const QString &key);
    QString keyOf(const Line &line) const; // folded; empty when no entry
    void indexKey(Section &section, const QString &folded, int index) const;
    int keyIndex(const Section &section, const QString &key) const;
    QByteArray encodeLine(const QString &text);
    void convertToUtf16();
    QString decodeLine(const QByteArray &raw) const;
    void endLine(Line &line) const;
    void changed();

    QString m_path;
    QByteArray m_data; // the file as read; unchanged lines are views into it
    bool m_loaded = false;
    bool m_utf16 = false;
    bool m_toUtf16 = false; // UTF-8 without a mark, turned UTF-16LE at a write
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    bool m_hold = false;
    bool m_dirty = false;
    QByteArray m_lineEnd;   // "\n" in the file's encoding
    QByteArray m_newline;   // what ends a new line
    QList<Line> m_preamble; // lines before the first section
    QList<Section> m_sections;
    QHash<QString, int> m_sectionIndex; // folded name -> first section of it
};

} // namespace platform
