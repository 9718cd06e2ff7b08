#include "platform/IniFile.h"

#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "platform/SystemText_p.h"

#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace platform {

namespace {

const QByteArray utf16Bom("\xFF\xFE", 2);

QString fold(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// A value as the file's readers take it: blanks around it removed, then one
// pair of enclosing quotes.
QString valueOf(QStringView text)
{
    QStringView value = trimBlanks(text);
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.toString();
}

enum class LineKind { Other, Header, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name;          // section or key
    QStringView valueText; // of an entry, before valueOf()
};

ParsedLine parse(QStringView text)
{
    ParsedLine parsed;
    const QStringView line = trimBlanks(text);
    if (line.isEmpty() || line.front() == QLatin1Char(';') || line.front() == QLatin1Char('#'))
        return parsed;
    // As on Windows: a header's name ends at its last "]"; a line without
    // one is no header.
    const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
    if (line.front() == QLatin1Char('[') && close > 0) {
        parsed.kind = LineKind::Header;
        parsed.name = trimBlanks(line.mid(1, close - 1)).toString();
        return parsed;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return parsed;
    parsed.kind = LineKind::Entry;
    parsed.name = trimBlanks(line.first(equals)).toString();
    parsed.valueText = line.mid(equals + 1);
    return parsed.name.isEmpty() ? ParsedLine{} : parsed;
}

const QByteArray utf8Bom("\xEF\xBB\xBF", 3);

// The length of the UTF-8 sequence at `at`, or 0 when none starts there
// (overlong forms and surrogates are none).
int utf8SequenceAt(QByteArrayView data, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return i < data.size() ? uchar(data[i]) : 0; };
    const uchar lead = byte(at);
    int length = 0;
    uchar low = 0x80, high = 0xBF; // the second byte's range
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    }
    return length;
}

// A file without a mark that is UTF-8 through and through, as Notepad and
// older builds of this program wrote it, rather than text of the code page:
// it must hold a sequence the code page's text practically never forms. In
// code page 932, pairs of half-width katakana often form valid two-byte
// sequences, while its two-byte characters make three-byte ones only by
// rare chance across a whole file; so there a three- or four-byte sequence
// is needed (any Japanese text in UTF-8 has them), elsewhere any multi-byte
// sequence will do.
bool readsAsUtf8(QByteArrayView data)
{
    int longest = 1;
    for (qsizetype at = 0; at < data.size();) {
        const int length = utf8SequenceAt(data, at);
        if (length == 0)
            return false;
        longest = std::max(longest, length);
        at += length;
    }
    return longest >= (systemtext::isDoubleByte() ? 3 : 2);
}

// UTF-16LE or UTF-8 after its byte-order mark; UTF-8 as it reads without
// one; any other file, and a new one, in the locale's encoding. On Windows
// that is the ANSI code page, the one the system's profile functions and
// the older program read such files in.
QStringConverter::Encoding encodingOf(const QByteArray &data, bool utf16)
{
    if (utf16)
        return QStringConverter::Utf16LE;
    if (data.startsWith(utf8Bom) || readsAsUtf8(data))
        return QStringConverter::Utf8;
    return QStringConverter::System;
}

QByteArray encoded(QStringConverter::Encoding encoding, QStringView text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
    return encoder.encode(text);
}

QString decoded(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    if (encoding == QStringConverter::System)
        return systemtext::decoded(bytes);
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
}

IniFile::~IniFile() = default;

QString IniFile::entryText(const QString &key, const QString &value)
{
    const bool quote =
        trimBlanks(value).size() != value.size() ||
        (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front());
    if (!quote)
        return key + QLatin1Char('=') + value;
    return key + QStringLiteral("=\"") + value + QLatin1Char('"');
}

bool IniFile::parseInteger(const QString &text, int *value)
{
    bool ok = false;
    if (text.size() > 2 && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        // Up to 32 bits, read as a signed number.
        const QStringView digits = QStringView(text).mid(2);
        if (digits.size() > 8 || digits.front() == QLatin1Char('+') ||
            digits.front() == QLatin1Char('-'))
            return false;
        const uint bits = digits.toUInt(&ok, 16);
        if (ok)
            *value = static_cast<int>(bits);
        return ok;
    }
    // A sign is taken either way, as the system's reader takes it.
    const int number = text.toInt(&ok, 10);
    if (ok)
        *value = number;
    return ok;
}

QString IniFile::decodeLine(const QByteArray &raw) const
{
    QByteArrayView bytes(raw);
    if (bytes.endsWith(m_lineEnd))
        bytes.chop(m_lineEnd.size());
    QString text = decoded(m_encoding, bytes);
    // A byte-order mark starts the first line.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QByteArray IniFile::encodeLine(const QString &text)
{
    QByteArray bytes = encoded(m_encoding, text);
    // A character the file's encoding cannot hold would become "?" or a
    // look-alike: the file turns UTF-16LE, which holds every character and
    // which the system's profile functions read too.
    if (!m_utf16 && decoded(m_encoding, bytes) != text) {
        convertToUtf16();
        bytes = encoded(m_encoding, text);
    }
    return bytes + m_newline;
}

void IniFile::convertToUtf16()
{
    const QByteArray lineEnd16("\n\0", 2);
    const auto convert = [&](Line &line) {
        const bool ended = line.raw.endsWith(m_lineEnd);
        line.raw = encoded(QStringConverter::Utf16LE, decodeLine(line.raw));
        if (ended)
            line.raw += lineEnd16;
    };
    for (Line &line : m_preamble)
        convert(line);
    for (Section &section : m_sections)
        for (Line &line : section.lines)
            convert(line);
    // The mark is a line of its own, so that deleting the first line keeps it.
    m_preamble.prepend(Line{utf16Bom});
    m_newline = encoded(QStringConverter::Utf16LE, decoded(m_encoding, m_newline));
    m_lineEnd = lineEnd16;
    m_encoding = QStringConverter::Utf16LE;
    m_utf16 = true;
}

namespace {

// Throws the refusal of a file that is too large or not a file at all.
void refuse(const QString &path, RegularFileState state)
{
    if (state == RegularFileState::TooLarge)
        throw PlatformError(QLatin1Char('"') + path +
                            QStringLiteral("\"は%1MBを超えるため読み込めません。")
                                .arg(IniFile::MaxFileSize / (1024 * 1024)));
    if (state == RegularFileState::NotRegular)
        throw PlatformError(QLatin1Char('"') + path +
                            QStringLiteral("\"は通常のファイルではないため読み込めません。"));
}

} // namespace

void IniFile::checkSize(const QString &path)
{
    refuse(path, readRegularFile(path, MaxFileSize, false).state);
}

void IniFile::load()
{
    if (m_loaded)
        return;
    // Before anything counts as read: a write must never replace a file it
    // could not read with the new lines alone.
    RegularFileContent file = readRegularFile(m_path, MaxFileSize);
    refuse(m_path, file.state);
    m_loaded = true;
    m_dirty = false;
    m_preamble.clear();
    m_sections.clear();
    m_sectionIndex.clear();

    // A file that cannot be read is an empty one; a later write reports it.
    // The lines below are views into the file's bytes, kept whole in
    // m_data: the parse holds little more than the file itself.
    m_data = std::move(file.data);
    const QByteArray &data = m_data;
    m_utf16 = data.startsWith(utf16Bom);
    m_encoding = encodingOf(data, m_utf16);
    // The system's profile functions read a file without a mark in the
    // code page, and no mark but UTF-16LE's: a UTF-8 file becomes UTF-16LE
    // at its first write, so that they read it as it is meant.
    m_toUtf16 =
        m_encoding == QStringConverter::Utf8 && !data.startsWith(utf8Bom) && !systemtext::isUtf8();

    // Split into lines that keep their ends, as bytes.
    m_lineEnd = m_utf16 ? QByteArray("\n\0", 2) : QByteArray("\n");
    const QByteArray &lineEnd = m_lineEnd;
    const auto lineAt = [&](qsizetype start) {
        qsizetype end = data.indexOf(lineEnd, start);
        while (m_utf16 && end >= 0 && end % 2 != 0)
            end = data.indexOf(lineEnd, end + 1);
        const qsizetype next = end < 0 ? data.size() : end + lineEnd.size();
        return QByteArray::fromRawData(data.constData() + start, next - start);
    };

    // New lines end as the file's first line does.
    const QByteArray crlf = m_utf16 ? QByteArray("\r\0\n\0", 4) : QByteArray("\r\n");
#ifdef Q_OS_WIN
    m_newline = crlf;
#else
    m_newline = lineEnd;
#endif
    if (!data.isEmpty()) {
        const QByteArray first = lineAt(0);
        if (first.endsWith(lineEnd))
            m_newline = first.endsWith(crlf) ? crlf : lineEnd;
    }

    for (qsizetype start = 0; start < data.size();) {
        const QByteArray raw = lineAt(start);
        start += raw.size();
        const QString text = decodeLine(raw);
        const ParsedLine parsed = parse(text);
        if (parsed.kind == LineKind::Header) {
            // Of a repeated section, the first is the one read and written.
            if (!m_sectionIndex.contains(fold(parsed.name)))
                m_sectionIndex.insert(fold(parsed.name), m_sections.size());
            m_sections.append(Section{parsed.name, {Line{raw}}, {}});
            continue;
        }
        if (m_sections.isEmpty()) {
            m_preamble.append(Line{raw});
            continue;
        }
        Section &section = m_sections.back();
        // Of a repeated key, the first is the one read and written.
        if (parsed.kind == LineKind::Entry)
            indexKey(section, fold(parsed.name), int(section.lines.size()));
        section.lines.append(Line{raw});
    }
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    load();
    const auto it = m_sectionIndex.constFind(fold(name));
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[*it];
}

QString IniFile::keyOf(const Line &line) const
{
    if (line.deleted)
        return {};
    const ParsedLine parsed = parse(decodeLine(line.raw));
    return parsed.kind == LineKind::Entry ? fold(parsed.name) : QString();
}

void IniFile::indexKey(Section &section, const QString &folded, int index) const
{
    const size_t hash = qHash(folded);
    const auto it = section.keyLines.constFind(hash);
    if (it == section.keyLines.constEnd())
        section.keyLines.insert(hash, index);
    else if (keyOf(section.lines.at(*it)) != folded)
        section.collided = true;
}

int IniFile::keyIndex(const Section &section, const QString &key) const
{
    const QString folded = fold(key);
    const auto it = section.keyLines.constFind(qHash(folded));
    if (it == section.keyLines.constEnd())
        return -1;
    if (!section.collided || keyOf(section.lines.at(*it)) == folded)
        return *it;
    // Another key of the same hash holds the index: look line by line.
    for (int i = 1; i < section.lines.size(); ++i) {
        if (keyOf(section.lines.at(i)) == folded)
            return i;
    }
    return -1;
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return nullptr;
    const int index = keyIndex(*s, key);
    return index < 0 ? nullptr : &s->lines.at(index);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue)
{
    const Line *line = findLine(section, key);
    if (!line)
        return defaultValue;
    return valueOf(parse(decodeLine(line->raw)).valueText);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue)
{
    int value = defaultValue;
    if (!parseInteger(readString(section, key), &value))
        return defaultValue;
    return value;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue)
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QStringList IniFile::sectionKeys(const QString &section)
{
    QStringList keys;
    const Section *s = findSection(section);
    if (!s)
        return keys;
    for (const Line &line : s->lines) {
        if (line.deleted)
            continue;
        const ParsedLine parsed = parse(decodeLine(line.raw));
        if (parsed.kind == LineKind::Entry)
            keys.append(parsed.name);
    }
    return keys;
}

bool IniFile::decodesExactly(const QString &section, const QString &key)
{
    const Line *line = findLine(section, key);
    if (!line)
        return true;
    QByteArrayView bytes(line->raw);
    if (bytes.endsWith(m_lineEnd))
        bytes.chop(m_lineEnd.size());
    // A key's line is never a file's first: no byte-order mark in it.
    return encoded(m_encoding, decoded(m_encoding, bytes)) == bytes;
}

bool IniFile::valueExists(const QString &section, const QString &key)
{
    return findLine(section, key) != nullptr;
}

bool IniFile::sectionExists(const QString &section)
{
    return findSection(section) != nullptr;
}

int IniFile::keyCount(const QString &section)
{
    const Section *s = findSection(section);
    if (!s)
        return 0;
    if (!s->collided)
        return int(s->keyLines.size());
    QSet<QString> keys;
    for (const Line &line : s->lines) {
        const QString key = keyOf(line);
        if (!key.isEmpty())
            keys.insert(key);
    }
    return int(keys.size());
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (hasLineBreak(value) || hasLineBreak(key) || hasLineBreak(section))
        throw PlatformError(QStringLiteral("%1 に書き込めません").arg(m_path));
    load();
    Section *s = findSection(section);
    if (!s) {
        // A new section goes to the end of the file.
        QList<Line> &last = m_sections.isEmpty() ? m_preamble : m_sections.back().lines;
        if (!last.isEmpty())
            endLine(last.back());
        m_sectionIndex.insert(fold(section), m_sections.size());
        m_sections.append(Section{
            section, {Line{encodeLine(QLatin1Char('[') + section + QLatin1Char(']'))}}, {}});
        s = &m_sections.back();
    }
    const QByteArray raw = encodeLine(entryText(key, value));
    const int index = keyIndex(*s, key);
    if (index >= 0) {
        // The line stays unended when it was the file's last and had no end.
        Line &line = s->lines[index];
        line.raw = line.raw.endsWith(m_lineEnd) ? raw : raw.chopped(m_newline.size());
        changed();
        return;
    }
    // A new key goes after the last line of its section that is not blank.
    qsizetype at = s->lines.size();
    while (at > 1 && (s->lines.at(at - 1).deleted ||
                      trimBlanks(decodeLine(s->lines.at(at - 1).raw)).isEmpty()))
        --at;
    endLine(s->lines[at - 1]);
    s->lines.insert(at, Line{raw});
    indexKey(*s, fold(key), int(at));
    changed();
}

void IniFile::endLine(Line &line) const
{
    // A lone byte-order mark starts the file; it is no line of its own.
    if (line.raw.endsWith(m_lineEnd) || line.raw == utf16Bom)
        return;
    // A stray byte at the end of a UTF-16 file would shift all that follows.
    if (m_utf16 && line.raw.size() % 2 != 0)
        line.raw += '\0';
    line.raw += m_newline;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    const int index = keyIndex(*s, key);
    if (index < 0)
        return;
    s->lines[index].deleted = true;
    const size_t hash = qHash(fold(key));
    if (s->keyLines.value(hash, -1) == index) {
        s->keyLines.remove(hash);
        // Another key of that hash takes its place.
        for (int i = 1; s->collided && i < s->lines.size(); ++i) {
            const QString other = keyOf(s->lines.at(i));
            if (!other.isEmpty() && qHash(other) == hash) {
                s->keyLines.insert(hash, i);
                break;
            }
        }
    }
    changed();
}

void IniFile::holdWrites()
{
    m_hold = true;
}

void IniFile::changed()
{
    if (m_toUtf16) {
        convertToUtf16();
        m_toUtf16 = false;
    }
    m_dirty = true;
    if (!m_hold)
        commit();
}

void IniFile::commit()
{
    if (!m_loaded || !m_dirty)
        return;
    QByteArray data;
    const auto append = [&data](const QList<Line> &lines) {
        for (const Line &line : lines)
            if (!line.deleted)
                data += line.raw;
    };
    append(m_preamble);
    for (const Section &section : std::as_const(m_sections))
        append(section.lines);

    // A new file beside the old one, flushed, then renamed over it: it keeps
    // the old file's permissions, and a file or folder that refuses writing
    // refuses this too.
    QSaveFile file(m_path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    if (!written) {
        file.cancelWriting();
        // What is in memory is what failed: read the file afresh next time.
        m_loaded = false;
        m_dirty = false;
        throw PlatformError(QStringLiteral("%1 に書き込めません").arg(m_path));
    }
    m_dirty = false;
}

} // namespace platform
