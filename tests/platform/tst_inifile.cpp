/*
 * Checks IniFile against real files: how keys are found and turned into text, numbers and
 * booleans, which bytes a write leaves, which encoding is used and which files are refused. A
 * typical test makes a file in a TestDir, works on it through an IniFile, then compares the raw
 * bytes or reads again through a second IniFile, so that a value held only in memory does not
 * pass. Failures come as PlatformError, whose message writeError turns into text to compare. On
 * Windows several tests also read through profileString, so that the program and the system must
 * agree.
 */
#include "platform/IniFile.h"
#include "platform/PlatformError.h"
#include "platform/RegularFile.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTest>

#include <sys/stat.h>

#ifdef Q_OS_WIN
#include "support/ProfileString.h"
#endif

using platform::IniFile;

namespace {

// What ends the lines of a new file.
#ifdef Q_OS_WIN
const QByteArray NewLine = "\r\n";
#else
// Holds for files a write creates. In an existing file the added lines take the file's own ends,
// as the CRLF rows of writesInPlace_data show on each platform.
const QByteArray NewLine = "\n";
#endif

// The encoder writes no byte-order mark by default, so FF FE is put in front by hand.
QByteArray utf16(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

// The error a write raises, or an empty text.
template <typename Write> QString writeError(Write write)
{
    // Only PlatformError becomes text. Another exception passes through and fails the test instead
    // of looking like a refusal.
    try {
        write();
    } catch (const platform::PlatformError &e) {
        return e.message();
    }
    return {};
}

// Bytes of a text in a code page (932 or 1252), written out by hand so that
// the test does not depend on the system's tables.
QByteArray bytes(std::initializer_list<int> values)
{
    // The values are ints because bytes such as 0xC3 do not fit a signed char and would be refused
    // in a braced list of char. The cast keeps the bit pattern.
    QByteArray data;
    for (int v : values)
        data += char(v);
    return data;
}

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readValues_data();
    void readValues();
    void writesInPlace_data();
    void writesInPlace();
    void roundTrip_data();
    void roundTrip();
    void deleteAndListKeys();
    void lineBreaksCannotChangeTheStructure();
    void heldWritesCommitTogether();
    void replaceKeepsPermissionsAndLeavesNoTemporaryFile();
    void writeErrors_data();
    void writeErrors();
    void notAnIniFile_data();
    void notAnIniFile();
    void encodings_data();
    void encodings();
    void unmarkedUtf8WrittenBack();
    void refusedFile_data();
    void refusedFile();
    void largestFileReads();
    void readStopsPastTheLimit();
};

void TestIniFile::readValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer"); // 7 stands for the default

    // One content serves all rows, so the place of a line matters: "top" stands before any
    // section, "dup" repeats "Dup" in other case, and "[sec]" repeats "[Sec]" after it. A line
    // added for a new case must not disturb these.
    const QByteArray file = "top=1\n"
                            "[Sec]\n"
                            "; comment=5\n"
                            "  Dec = 12  \n"
                            "Neg=-3\n"
                            "Hex=0x1F\n"
                            "HexUpper=0X10\n"
                            "HexAll=0xFFFFFFFF\n"
                            "HexLong=0x100000000\n"
                            "BareX=0x\n"
                            "Plus=+4\n"
                            "Word=yes\n"
                            "Mixed=12abc\n"
                            "Huge=99999999999\n"
                            "One=0x1\n"
                            "Two=2\n"
                            "Zero=0\n"
                            "Quoted=\" spaced \"\n"
                            "Single='x'\n"
                            "Half=\"x\n"
                            "Path=/家/a=b;c\n"
                            "Empty=\n"
                            "Dup=first\n"
                            "dup=second\n"
                            "[sec]\n"
                            "Later=9\n"
                            "[open\n"
                            "InOpen=3\n"
                            "[a]b] ; note\n"
                            "Inner=4\n";
    const auto row = [&](const char *name, const char *key, const char *text, int integer) {
        QTest::newRow(name) << file << QStringLiteral("Sec") << str(key) << str(text) << integer;
    };
    row("decimal, blanks around", "Dec", "12", 12);
    row("key in other case", "DEC", "12", 12);
    row("negative", "Neg", "-3", -3);
    row("hexadecimal", "Hex", "0x1F", 31);
    row("hexadecimal, capital X", "HexUpper", "0X10", 16);
    // All 32 bits set, which as a signed int is -1. The next row needs a 33rd bit and gives the
    // default instead of a cut value.
    row("hexadecimal, 32 bits", "HexAll", "0xFFFFFFFF", -1);
    row("hexadecimal, too long", "HexLong", "0x100000000", 7);
    row("0x alone", "BareX", "0x", 7);
    row("plus sign", "Plus", "+4", 4);
    row("yes", "Word", "yes", 7);
    // A number followed by other text is no number at all: the result is the default 7, not 12.
    row("number and text", "Mixed", "12abc", 7);
    row("out of range", "Huge", "99999999999", 7);
    row("0x1 is true", "One", "0x1", 1);
    row("2 is true", "Two", "2", 2);
    row("0 is false", "Zero", "0", 0);
    row("double quotes dropped", "Quoted", " spaced ", 7);
    row("single quotes dropped", "Single", "x", 7);
    // Quotes are dropped only as a pair around the value; a single one is part of the text.
    row("one quote kept", "Half", "\"x", 7);
    // The first = ends the key. A later = or ; belongs to the value, so there are no comments at
    // the end of a value line.
    row("= and ; in a value", "Path", "/家/a=b;c", 7);
    row("empty value", "Empty", "", 7);
    // Keys are compared without case, so "dup=second" is the same key, and the first one in the
    // file counts.
    row("first of a repeated key", "Dup", "first", 7);
    row("commented key", "comment", "<none>", 7);
    // [sec] is the same section as [Sec]. Only the first of the two is searched, so keys of the
    // second are not found.
    row("key of a repeated section", "Later", "<none>", 7);
    row("key before any section", "top", "<none>", 7);
    QTest::newRow("a line without ] starts no section")
        << file << QStringLiteral("sec") << QStringLiteral("InOpen") << QStringLiteral("<none>")
        << 7;
    // For "[a]b] ; note" the name is "a]b": it runs to the last ] of the line, and what follows is
    // ignored.
    QTest::newRow("a name ends at the last ]")
        << file << QStringLiteral("a]b") << QStringLiteral("Inner") << QStringLiteral("4") << 4;
    QTest::newRow("section in other case")
        << file << QStringLiteral("SEC") << QStringLiteral("dec") << QStringLiteral("12") << 12;
}

void TestIniFile::readValues()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, integer);
    // In the locale's encoding, as a file without a mark is read.
    const QByteArray local = QString::fromUtf8(content).toLocal8Bit();
    // The content is turned to the locale's encoding and back. If a character is lost on the way,
    // the row would fail for a reason that has nothing to do with IniFile.
    if (QString::fromLocal8Bit(local) != QString::fromUtf8(content))
        QSKIP("the locale's code page cannot hold the file's text");
    TestDir dir;
    const QString path = dir.file(QStringLiteral("a.ini"), local);
    IniFile ini(path);

    // The default is a text no value in the file has, so a key without a value, which gives an
    // empty text, can be told from a key that is not there.
    QCOMPARE(ini.readString(section, key, QStringLiteral("<none>")), text);
#ifdef Q_OS_WIN
    QCOMPARE(profileString(path, section, key), text);
#endif
    QCOMPARE(ini.readInteger(section, key, 7), integer);
    // "yes" and other text give the default: false here, true with true.
    QCOMPARE(ini.readBool(section, key, false), integer != 7 ? integer != 0 : false);
    // Zero=0 must stay false although the default is true, and Two=2 is true like any number other
    // than 0. Only rows with the integer 7, such as Word=yes, take the default.
    QCOMPARE(ini.readBool(section, key, true), integer != 7 ? integer != 0 : true);
    QCOMPARE(ini.valueExists(section, key), text != QLatin1String("<none>"));
}

void TestIniFile::writesInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    // Built to show damage to untouched lines: a comment, blanks around =, a blank line, bytes
    // that are not valid UTF-8 and a last line without an end. All but the written line must come
    // back byte for byte.
    const QByteArray file = "; operation\r\n"
                            "[A]\r\n"
                            "Count = 5\r\n"
                            "; kept\r\n"
                            "Unknown=\xff\xfe raw\r\n"
                            "\r\n"
                            "[B]\r\n"
                            "x=1";
    // The line is found without regard to case but written anew as a whole: "Count = 5" becomes
    // "COUNT=v", with the caller's spelling and without the blanks.
    QTest::newRow("existing key, other case")
        << file << str("a") << str("COUNT")
        << QByteArray("; operation\r\n[A]\r\nCOUNT=v\r\n; kept\r\nUnknown=\xff\xfe raw\r\n\r\n"
                      "[B]\r\nx=1");
    // The key goes after Unknown, before the blank line that separates the sections, so that blank
    // line stays in front of [B].
    QTest::newRow("new key after the section's last line")
        << file << str("A") << str("New")
        << QByteArray("; operation\r\n[A]\r\nCount = 5\r\n; kept\r\nUnknown=\xff\xfe raw\r\n"
                      "New=v\r\n\r\n[B]\r\nx=1");
    // Replacing the value adds no line end where there was none.
    QTest::newRow("last line without an end")
        << file << str("B") << str("x")
        << QByteArray("; operation\r\n[A]\r\nCount = 5\r\n; kept\r\nUnknown=\xff\xfe raw\r\n\r\n"
                      "[B]\r\nx=v");
    // "x=1" has no line end, so it gets one first; otherwise the result would be "x=1y=v". The new
    // line then has an end of its own.
    QTest::newRow("new key in the last section")
        << file << str("B") << str("y")
        << QByteArray("; operation\r\n[A]\r\nCount = 5\r\n; kept\r\nUnknown=\xff\xfe raw\r\n\r\n"
                      "[B]\r\nx=1\r\ny=v\r\n");
    QTest::newRow("new section at the end")
        << file << str("C") << str("k")
        << QByteArray("; operation\r\n[A]\r\nCount = 5\r\n; kept\r\nUnknown=\xff\xfe raw\r\n\r\n"
                      "[B]\r\nx=1\r\n[C]\r\nk=v\r\n");
    QTest::newRow("new file") << QByteArray() << str("C") << str("k")
                              << "[C]" + NewLine + "k=v" + NewLine;
}

void TestIniFile::writesInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    TestDir dir;
    // An empty content stands for a file that does not exist, so that row also covers creating it.
    // The other rows start from a file on the disk.
    const QString path = before.isEmpty() ? dir(QStringLiteral("new.ini"))
                                          : dir.file(QStringLiteral("a.ini"), before);

    IniFile(path).writeString(section, key, QStringLiteral("v"));

    QCOMPARE(contentOf(path), after);
}

void TestIniFile::roundTrip_data()
{
    QTest::addColumn<bool>("utf16");
    QTest::addRow("locale encoding") << false;
    QTest::addRow("UTF-16LE") << true;
}

void TestIniFile::roundTrip()
{
    QFETCH(bool, utf16);
    TestDir dir;
    const QString path = dir(QStringLiteral("設定.ini"));
    // Without this step the file does not exist and the first write creates it. The column hides
    // the helper of the same name, hence the :: in front.
    if (utf16)
        dir.file(QStringLiteral("設定.ini"), ::utf16(QStringLiteral("[既存]\r\nキー=値\r\n")));
    // Reading drops outer blanks and one pair of quotes, so writing has to protect such values:
    // '"quoted"' stored as it is would come back as 'quoted'. The others look like a comment, a
    // section or a second =, and the last one is empty.
    const QStringList values =
        strings({"/home/利用者/書類", " leading and trailing ", "\"quoted\"", "'single'", "a=b",
                 "; not a comment", "[not a section]", "tab\tinside", ""});

    {
        // The writer ends with this block, so the reader below has to take the values from the
        // file.
        IniFile ini(path);
        for (int i = 0; i < values.size(); ++i)
            ini.writeString(QStringLiteral("値"), QString::number(i), values.at(i));
        ini.writeInteger(QStringLiteral("値"), QStringLiteral("Count"), -42);
        ini.writeBool(QStringLiteral("値"), QStringLiteral("Flag"), true);
    }

    IniFile ini(path);
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(ini.readString(QStringLiteral("値"), QString::number(i)), values.at(i));
    // Written as "Count" and "Flag": the lookup without regard to case holds for keys the program
    // wrote as well.
    QCOMPARE(ini.readInteger(QStringLiteral("値"), QStringLiteral("count"), 0), -42);
    QCOMPARE(ini.readBool(QStringLiteral("値"), QStringLiteral("flag"), false), true);
#ifdef Q_OS_WIN
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(profileString(path, QStringLiteral("値"), QString::number(i)), values.at(i));
#endif
    const QByteArray raw = contentOf(path);
    if (utf16) {
        // The old section must stay in front, unchanged and still in UTF-16LE, and the new section
        // follows with the file's CRLF ends.
        QVERIFY(raw.startsWith(::utf16(QStringLiteral("[既存]\r\nキー=値\r\n[値]\r\n0="))));
        QCOMPARE(ini.readString(QStringLiteral("既存"), QStringLiteral("キー")), str("値"));
    } else if (QString::fromLocal8Bit(values.join(QString()).toLocal8Bit()) !=
               values.join(QString())) {
        // A code page without the values' characters: the file became UTF-16LE.
        QVERIFY(raw.startsWith("\xFF\xFE"));
    } else {
        // Each character fits the locale's encoding here, so the new file carries no mark and
        // starts with the section line. The first value needs no quotes and gets none.
        const QByteArray start =
            (str("[値]") + QString::fromLatin1(NewLine) + str("0=/home/利用者/書類"))
                .toLocal8Bit() +
            NewLine;
        QVERIFY(raw.startsWith(start));
    }
}

void TestIniFile::deleteAndListKeys()
{
    TestDir dir;
    const QString path =
        dir.file(QStringLiteral("a.ini"), "[DoCopy]\nCount=3\nFileName0=a\nfilename1=b\n"
                                          "FileName2=c\n[Other]\nFileName1=keep\n");
    IniFile ini(path);

    // Section and key are both given in other case than in the file. The next two calls name a key
    // and a section that are not there, which must pass without an error or a change.
    ini.deleteKey(QStringLiteral("docopy"), QStringLiteral("FILENAME1"));
    ini.deleteKey(QStringLiteral("DoCopy"), QStringLiteral("missing"));
    ini.deleteKey(QStringLiteral("Missing"), QStringLiteral("Count"));

    // The keys come in file order with the file's spelling, and those of [Other] are not mixed in.
    QCOMPARE(ini.sectionKeys(QStringLiteral("DoCopy")),
             strings({"Count", "FileName0", "FileName2"}));
    QCOMPARE(ini.keyCount(QStringLiteral("DoCopy")), 3);
    QVERIFY(ini.sectionKeys(QStringLiteral("Missing")).isEmpty());
    // Compared while the IniFile still exists: without holdWrites a change is on the disk as soon
    // as the call returns.
    QCOMPARE(contentOf(path),
             QByteArray("[DoCopy]\nCount=3\nFileName0=a\nFileName2=c\n[Other]\nFileName1=keep\n"));
    // A key written again after its deletion goes to the end of its section.
    ini.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName1"), QStringLiteral("d"));
    // It does not return to its old place between FileName0 and FileName2, and it lands before
    // [Other], whose key of the same name is untouched.
    QCOMPARE(contentOf(path), QByteArray("[DoCopy]\nCount=3\nFileName0=a\nFileName2=c\n"
                                         "FileName1=d\n[Other]\nFileName1=keep\n"));
}

void TestIniFile::lineBreaksCannotChangeTheStructure()
{
    TestDir dir;
    const QByteArray before = "[CopyFiles]\nCount=1\n0=/a\n";
    const QString path = dir.file(QStringLiteral("a.ini"), before);
    IniFile ini(path);

    // Written as it is, the first value would end its line after "0=/x" and add a section with a
    // count of its own; the second would add a key. A lone carriage return at the end is refused
    // too.
    for (const char *value : {"/x\n[PasteFoldas]\nCount=9", "/x\r\nCount=9", "/x\r"}) {
        const QString error = writeError(
            [&] { ini.writeString(QStringLiteral("CopyFiles"), QStringLiteral("0"), str(value)); });
        QCOMPARE(error, path + str(" に書き込めません"));
    }

    QCOMPARE(contentOf(path), before);
    // The refused value must not linger in the object either: the same IniFile still reads the old
    // one.
    QCOMPARE(ini.readString(QStringLiteral("CopyFiles"), QStringLiteral("0")), str("/a"));
    QVERIFY(!ini.valueExists(QStringLiteral("PasteFoldas"), QStringLiteral("Count")));
}

void TestIniFile::heldWritesCommitTogether()
{
    TestDir dir;
    const QByteArray before = "[CopyFiles]\nCount=5\n0=a\n1=b\n2=c\n3=d\n4=e\n";
    const QString path = dir.file(QStringLiteral("a.ini"), before);
    IniFile ini(path);
    // From here until commit() the writes gather in the object. Without this each would reach the
    // disk by itself, and a failure halfway would leave the new Count with old entries.
    ini.holdWrites();

    ini.writeInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 3);
    for (int i = 0; i < 3; ++i)
        ini.writeString(QStringLiteral("CopyFiles"), QString::number(i), QStringLiteral("n"));
    QCOMPARE(contentOf(path), before); // nothing on the disk yet
    // Reads through the same object already see the held value, although the file still has 5.
    QCOMPARE(ini.readInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 0), 3);
    ini.commit();

    // Keys beyond the new count stay.
    QCOMPARE(contentOf(path), QByteArray("[CopyFiles]\nCount=3\n0=n\n1=n\n2=n\n3=d\n4=e\n"));
}

void TestIniFile::replaceKeepsPermissionsAndLeavesNoTemporaryFile()
{
    TestDir dir;
    // The mode set next, 0640, is neither the usual one for a new file nor that of a private
    // temporary one, so it survives only if the write carries it over.
    const QString path = dir.file(QStringLiteral("a.ini"), "[S]\nk=1\n");
    ::chmod(QFile::encodeName(path).constData(), 0640);

    IniFile(path).writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2"));

#ifndef Q_OS_WIN
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask removes the file type from st_mode and leaves the permission bits with the set-id
    // and sticky bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
#endif
    // Hidden entries are listed as well, since a leftover temporary file may have a name that
    // starts with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("a.ini")});
}

void TestIniFile::writeErrors_data()
{
    QTest::addColumn<QString>("fault");
    // On Unix a rename over a read-only file succeeds if its folder is writable, so a write that
    // replaces the file has to look at the permission of the file itself.
    QTest::newRow("read-only file") << QStringLiteral("file");
    QTest::newRow("folder refuses new files") << QStringLiteral("folder");
    QTest::newRow("missing folder") << QStringLiteral("missing");
    QTest::newRow("path is a folder") << QStringLiteral("isfolder");
}

void TestIniFile::writeErrors()
{
    QFETCH(QString, fault);
    if (permissionsIgnored() &&
        (fault == QLatin1String("file") || fault == QLatin1String("folder")))
        QSKIP("root ignores permissions");
#ifdef Q_OS_WIN
    if (fault == QLatin1String("folder"))
        QSKIP("a read-only folder takes new files on Windows");
#endif
    TestDir dir;
    const QByteArray before = "[S]\nk=1\n";
    // The file lies in a folder of its own, so that the permissions of that folder can be taken
    // away while the TestDir stays writable.
    QString path = dir.file(QStringLiteral("sub/a.ini"), before);
    if (fault == QLatin1String("file"))
        ::chmod(QFile::encodeName(path).constData(), 0444);
    if (fault == QLatin1String("folder"))
        ::chmod(QFile::encodeName(dir(QStringLiteral("sub"))).constData(), 0555);
    if (fault == QLatin1String("missing"))
        path = dir(QStringLiteral("none/a.ini"));
    if (fault == QLatin1String("isfolder"))
        path = dir(QStringLiteral("sub"));
    // Creating the object raises nothing, even for a missing folder or a path that is a folder;
    // the error comes with the write.
    IniFile ini(path);

    const QString error =
        writeError([&] { ini.writeString(QStringLiteral("S"), QStringLiteral("k"), str("2")); });

    ::chmod(QFile::encodeName(dir(QStringLiteral("sub"))).constData(), 0755);
    // The folder got its write permission back just before this, ahead of the first check. A
    // failing check returns at once, and with mode 0555 the file inside could not be deleted.
    QCOMPARE(error, path + str(" に書き込めません"));
    // The original file is compared in all rows, also in those where the path was turned to
    // something else.
    QCOMPARE(contentOf(dir(QStringLiteral("sub/a.ini"))), before);
    // A failed write must clean up after itself: no temporary file may remain beside a.ini.
    QCOMPARE(QDir(dir(QStringLiteral("sub")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("a.ini")});
    // What failed is not kept: a read sees the file as it is.
    if (fault != QLatin1String("isfolder") && fault != QLatin1String("missing"))
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("k")), str("1"));
}

void TestIniFile::notAnIniFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("file");
    QByteArray binary;
    // 7919 is odd, so each run of 256 steps gives all 256 byte values once, and 4096 bytes hold 16
    // such runs. The data starts with 00 EF and so has no byte-order mark.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) % 256);
    QTest::newRow("binary") << binary << QStringLiteral("file");
    QTest::newRow("byte-order mark only") << QByteArray("\xFF\xFE", 2) << QStringLiteral("file");
    // The mark, three full units and half of a fourth: 2 + 6 + 1 = 9 bytes. The length is given
    // because the zero bytes would otherwise end the text early.
    QTest::newRow("odd UTF-16") << QByteArray("\xFF\xFE[\0S\0]\0\n", 9) << QStringLiteral("file");
    QTest::newRow("folder") << QByteArray() << QStringLiteral("folder");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("missing");
}

void TestIniFile::notAnIniFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, kind);
    TestDir dir;
    QString path = dir(QStringLiteral("x.ini"));
    if (kind == QLatin1String("file"))
        dir.file(QStringLiteral("x.ini"), content);
    if (kind == QLatin1String("folder"))
        dir.folder(QStringLiteral("x.ini"));
    IniFile ini(path);

    // Content that makes no sense, a folder and a missing file all read as if the key were absent:
    // the default comes back and no error is raised.
    QCOMPARE(ini.readInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 0), 0);
    QCOMPARE(ini.readString(QStringLiteral("CopyFiles"), QStringLiteral("0"), str("d")), str("d"));
    QVERIFY(!ini.readBool(QStringLiteral("OverWrite"), QStringLiteral("value"), false));
    // A folder cannot be written to; writeErrors covers that error.
    if (kind == QLatin1String("folder"))
        return;
    // A write keeps what was there and adds the key.
    ini.writeInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 1);
    // Read through a new IniFile, so the key has to be found in the file, after whatever content
    // it had.
    QCOMPARE(IniFile(path).readInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 0), 1);
    QVERIFY(contentOf(path).startsWith(content));
}

// Files of the older program in its code page, and the two Unicode forms:
// read as the system reads them, a new key and a value no code page holds
// written, and every key read back the same by the program and (on
// Windows) by the system's profile functions.
void TestIniFile::encodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("codePage"); // the file is right under this code page; 0 any
    QTest::addColumn<QString>("path"); // the value of [CopyFiles] 0

    // [CopyFiles] Count=1 0=<path> [PasteFoldas] Count=1 0=C:\x
    const auto file = [](const QByteArray &path) -> QByteArray {
        // The path goes in as raw bytes and the rest is ASCII, which is the same in the code pages
        // and in UTF-8. The encoding of the whole file thus depends on the path alone.
        return "[CopyFiles]\r\nCount=1\r\n0=" + path +
               "\r\n[PasteFoldas]\r\nCount=1\r\n0=C:\\x\r\n";
    };
    // C:\ﾃｨ (half-width katakana): valid UTF-8 as well ("C:\è").
    QTest::newRow("cp932, half-width katakana")
        << file(bytes({'C', ':', '\\', 0xC3, 0xA8})) << 932 << str("C:\\ﾃｨ");
    // C:\利用者\書類
    QTest::newRow("cp932, full-width") << file(bytes({'C', ':', '\\', 0x97, 0x98, 0x97, 0x70, 0x8E,
                                                      0xD2, '\\', 0x8F, 0x91, 0x97, 0xDE}))
                                       << 932 << str("C:\\利用者\\書類");
    // C:\Users\Renée
    QTest::newRow("cp1252") << file(bytes({'C', ':', '\\', 'U', 's', 'e', 'r', 's', '\\', 'R', 'e',
                                           'n', 0xE9, 'e'}))
                            << 1252 << str("C:\\Users\\Renée");
    // C:\caf and a lead byte without its second: the system gives its
    // replacement character for it.
    QTest::newRow("cp932, a lead byte alone")
        << file(bytes({'C', ':', '\\', 'c', 'a', 'f', 0x82})) << 932 << str("C:\\caf・");
    // As Notepad and older builds wrote it.
    QTest::newRow("UTF-8 without a mark")
        << file(str("C:\\ユーザー\\書類").toUtf8()) << 0 << str("C:\\ユーザー\\書類");
    // Two-byte sequences only: under code page 932 these are half-width
    // katakana ("C:\Users\Renﾃｩe"), as the first row shows.
    QTest::newRow("UTF-8 without a mark, two-byte sequences only")
        << file(str("C:\\Users\\Renée").toUtf8()) << 1252 << str("C:\\Users\\Renée");
    // The last character lies outside the 16-bit range: four bytes in UTF-8 and a surrogate pair
    // in a QString.
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF") + file(str("C:\\ユーザー\\𠮷").toUtf8()) << 0
        << str("C:\\ユーザー\\𠮷");
    // The frame is ASCII and passes through Latin-1 unchanged. The @ keeps the place of the value,
    // which Latin-1 cannot hold, until the text is a QString.
    QTest::newRow("UTF-16LE")
        << ::utf16(QString::fromLatin1(file("C:\\@")).replace(QLatin1Char('@'), str("€😀"))) << 0
        << str("C:\\€😀");
    QTest::newRow("ASCII") << file("C:\\ascii") << 0 << str("C:\\ascii");
}

void TestIniFile::encodings()
{
    QFETCH(QByteArray, content);
    QFETCH(int, codePage);
    QFETCH(QString, path);
    TestDir dir;
    const QString ini = dir.file(QStringLiteral("操作.ini"), content);
    const QString section = QStringLiteral("CopyFiles");
    const QString keys[] = {QStringLiteral("Count"), QStringLiteral("0"), QStringLiteral("1"),
                            QStringLiteral("2")};
    // Each key as read after the writes below.
    const QString expected[] = {QStringLiteral("1"), path, str("C:\\新しい"), str("C:\\𠮷€😀ﾃｨ")};
#ifdef Q_OS_WIN
    const bool right = codePage == 0 || int(::GetACP()) == codePage;
#else
    // Linux reads files without a mark as UTF-8: code-page files are the
    // Windows side's.
    const bool right = codePage == 0;
#endif

    // Read before the write too, since a write may change the encoding of the whole file and so
    // hide a wrong first reading. Where the file belongs to another code page, its value is not
    // compared.
    if (right)
        QCOMPARE(IniFile(ini).readString(section, keys[1]), path);
    {
        // Two keys the file does not have yet. The second value mixes characters from several
        // scripts, so it forces a file in a code page into a Unicode form.
        IniFile writer(ini);
        writer.writeString(section, keys[2], expected[2]);
        writer.writeString(section, keys[3], expected[3]);
    }

    IniFile reader(ini);
    for (int i = 0; i < 4; ++i) {
        // Only key 0 depends on the code page. Count and the two written values must be right even
        // if that one is read with the wrong characters.
        if (i != 1 || right)
            QCOMPARE(reader.readString(section, keys[i]), expected[i]);
#ifdef Q_OS_WIN
        // Compared with what the program reads, not with the expected text: under another code
        // page both may show wrong characters, but they must show the same ones.
        QCOMPARE(profileString(ini, section, keys[i]), reader.readString(section, keys[i]));
#endif
    }
    // This section has a key 0 as well, so a write or a conversion that mixed up the sections
    // would show here.
    QCOMPARE(reader.readString(QStringLiteral("PasteFoldas"), QStringLiteral("0")), str("C:\\x"));
#ifdef Q_OS_WIN
    // No code page holds the last value: a file without a mark became UTF-16LE.
    const QByteArray after = contentOf(ini);
    // Either mark will do, because one of the rows starts with the UTF-8 mark.
    QVERIFY(after.startsWith("\xFF\xFE") || after.startsWith("\xEF\xBB\xBF"));
#endif
}

// A UTF-8 file without a mark, written to: on Windows it turns UTF-16LE,
// which the system's profile functions read as meant; here it stays as it
// was, apart from the line written. Either way every value reads back.
void TestIniFile::unmarkedUtf8WrittenBack()
{
    TestDir dir;
    const QByteArray content = str("[DoCopy]\r\nCount=1\r\nFileName0=C:\\書類\\バックアップ.ini\r\n"
                                   "[Other]\r\nName=ｶﾀｶﾅ\r\n")
                                   .toUtf8();
    const QString path = dir.file(str("Config.ini"), content);
    const QString section = str("DoCopy");
    // The new value is plain ASCII, so it gives no reason by itself to change the encoding. What
    // happens to the file depends on the text already in it.
    IniFile(path).writeInteger(section, str("Count"), 2);

    IniFile ini(path);
    // One value that was written and two that were only carried along, the last in a section the
    // write did not touch.
    const QString expected[][3] = {{section, str("Count"), str("2")},
                                   {section, str("FileName0"), str("C:\\書類\\バックアップ.ini")},
                                   {str("Other"), str("Name"), str("ｶﾀｶﾅ")}};
    for (const auto &value : expected) {
        QCOMPARE(ini.readString(value[0], value[1]), value[2]);
        // A matching text is not enough: the values must also count as decoded without loss.
        QVERIFY(ini.decodesExactly(value[0], value[1]));
#ifdef Q_OS_WIN
        QCOMPARE(profileString(path, value[0], value[1]), value[2]);
#endif
    }
#ifdef Q_OS_WIN
    QVERIFY(contentOf(path).startsWith("\xFF\xFE"));
#else
    // replace() changes the array it is called on, hence the copy. "Count=1" occurs once in the
    // content, so just one byte may differ.
    QCOMPARE(contentOf(path), QByteArray(content).replace("Count=1", "Count=2"));
#endif
}

void TestIniFile::refusedFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    const QString notAFile = str("\"は通常のファイルではないため読み込めません。");
    const QString tooLarge = str("\"は16MBを超えるため読み込めません。");
    QTest::newRow("above 16 MB") << str("big") << tooLarge;
    // The size can be known without opening the file, so it is judged first: the message must name
    // the size, not the missing permission.
    QTest::newRow("above 16 MB, not readable") << str("big, not readable") << tooLarge;
    // Such a device never reports an end, so a read to the end would not return. The type has to
    // be found out through the link first.
    QTest::newRow("link to an endless device") << str("/dev/zero") << notAFile;
    QTest::newRow("link to an empty device") << str("/dev/null") << notAFile;
    // Opening a FIFO for reading normally waits until a writer comes, so merely trying to open it
    // would hang the test.
    QTest::newRow("FIFO without a writer") << str("fifo") << notAFile;
}

// Refused at once, by its size or its type, before any of it is read (and
// never opened so that it waits); a write then changes nothing.
void TestIniFile::refusedFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    TestDir dir;
    const QString path = dir(QStringLiteral("操作.ini"));
    // 300 MB is far above the limit, and a sparse file takes next to no room for it. special()
    // gives an empty text where the system cannot make the entry, and the row is then skipped.
    if (kind.startsWith(QLatin1String("big")))
        dir.sparseFile(QStringLiteral("操作.ini"), 300LL * 1024 * 1024);
    else if (dir.special(QStringLiteral("操作.ini"), kind).isEmpty())
        QSKIP("Wine makes no FIFOs and no links to devices");
    // The owner keeps only the right to write, so for an ordinary user opening the file to read
    // would give another error than the one about its size.
    if (kind.endsWith(QLatin1String("not readable")))
        QFile::setPermissions(path, QFileDevice::WriteOwner);
    const QString refused = QLatin1Char('"') + path + refusal;
    const QFileInfo before(path);
    QElapsedTimer timer;
    timer.start();

    // checkSize needs no object, so a path can be tested before an IniFile is made for it. It must
    // give the same message as the reads and the write below.
    QCOMPARE(writeError([&] { IniFile::checkSize(path); }), refused);
    // The constructor does not refuse the file. Each later call has to, and one refusal must not
    // make the next call treat the file as empty.
    IniFile ini(path);
    QCOMPARE(writeError([&] { ini.readString(QStringLiteral("CopyFiles"), QStringLiteral("0")); }),
             refused);
    QCOMPARE(writeError([&] {
                 ini.writeInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 1);
             }),
             refused);
    QCOMPARE(writeError([&] { ini.sectionKeys(QStringLiteral("CopyFiles")); }), refused);

    // The limit of one second covers all four calls together, so none of them can have read 300 MB
    // in earnest or waited for long.
    QVERIFY(timer.elapsed() < 1000);
    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isFile(), before.isFile());
    QCOMPARE(after.size(), before.size());
}

// At the limit, a file still reads.
void TestIniFile::largestFileReads()
{
    TestDir dir;
    const QString largest = dir.file(QStringLiteral("上限.ini"), "[S]\nk=1\n");
    // The file grows with zero bytes after the key's line until it has exactly the largest size
    // allowed. The limit is therefore inclusive, and the padding must not spoil the key in front
    // of it.
    QVERIFY(QFile::resize(largest, IniFile::MaxFileSize));
    QCOMPARE(IniFile(largest).readString(QStringLiteral("S"), QStringLiteral("k")), str("1"));
}

// A file whose size the system tells wrong (0 for files of /proc) is read
// to its end, but never past the limit.
void TestIniFile::readStopsPastTheLimit()
{
#ifndef Q_OS_LINUX
    QSKIP("/proc is Linux's");
#else
    const QString path = str("/proc/self/status");
    // The premise of the test: the size says 0 although the file has content, so a limit checked
    // by size alone would let it pass.
    QCOMPARE(QFileInfo(path).size(), 0);
    const platform::RegularFileContent whole = platform::readRegularFile(path, 1 << 20);
    QCOMPARE(whole.state, platform::RegularFileState::Read);
    QVERIFY(whole.data.startsWith("Name:"));
    // More than 100 bytes must be there, or the next call with a limit of 100 would have nothing
    // to refuse.
    QVERIFY(whole.data.size() > 100);
    const platform::RegularFileContent cut = platform::readRegularFile(path, 100);
    QCOMPARE(cut.state, platform::RegularFileState::TooLarge);
    // What was read up to the limit is thrown away, so a caller cannot take the first part for the
    // whole file.
    QVERIFY(cut.data.isEmpty());
    // With false as the last argument the same limit is no error: the state is Read where it was
    // TooLarge before.
    QCOMPARE(platform::readRegularFile(path, 100, false).state, platform::RegularFileState::Read);
#endif
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
