#include "platform/IniFile.h"
#include "platform/PlatformError.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

#include <sys/stat.h>

using platform::IniFile;

namespace {

// What ends the lines of a new file.
#ifdef Q_OS_WIN
const QByteArray NewLine = "\r\n";
#else
const QByteArray NewLine = "\n";
#endif

QByteArray utf16(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
}

// The error a write raises, or an empty text.
template <typename Write> QString writeError(Write write)
{
    try {
        write();
    } catch (const platform::PlatformError &e) {
        return e.message();
    }
    return {};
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
};

void TestIniFile::readValues_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer"); // 7 stands for the default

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
                            "Later=9\n";
    const auto row = [&](const char *name, const char *key, const char *text, int integer) {
        QTest::newRow(name) << file << QStringLiteral("Sec") << str(key) << str(text) << integer;
    };
    row("decimal, blanks around", "Dec", "12", 12);
    row("key in other case", "DEC", "12", 12);
    row("negative", "Neg", "-3", -3);
    row("hexadecimal", "Hex", "0x1F", 31);
    row("hexadecimal, capital X", "HexUpper", "0X10", 16);
    row("hexadecimal, 32 bits", "HexAll", "0xFFFFFFFF", -1);
    row("hexadecimal, too long", "HexLong", "0x100000000", 7);
    row("0x alone", "BareX", "0x", 7);
    row("plus sign", "Plus", "+4", 7);
    row("yes", "Word", "yes", 7);
    row("number and text", "Mixed", "12abc", 7);
    row("out of range", "Huge", "99999999999", 7);
    row("0x1 is true", "One", "0x1", 1);
    row("2 is true", "Two", "2", 2);
    row("0 is false", "Zero", "0", 0);
    row("double quotes dropped", "Quoted", " spaced ", 7);
    row("single quotes dropped", "Single", "x", 7);
    row("one quote kept", "Half", "\"x", 7);
    row("= and ; in a value", "Path", "/家/a=b;c", 7);
    row("empty value", "Empty", "", 7);
    row("first of a repeated key", "Dup", "first", 7);
    row("commented key", "comment", "<none>", 7);
    row("key of a repeated section", "Later", "<none>", 7);
    row("key before any section", "top", "<none>", 7);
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
    TestDir dir;
    IniFile ini(dir.file(QStringLiteral("a.ini"), content));

    QCOMPARE(ini.readString(section, key, QStringLiteral("<none>")), text);
    QCOMPARE(ini.readInteger(section, key, 7), integer);
    // "yes" and other text give the default: false here, true with true.
    QCOMPARE(ini.readBool(section, key, false), integer != 7 ? integer != 0 : false);
    QCOMPARE(ini.readBool(section, key, true), integer != 7 ? integer != 0 : true);
    QCOMPARE(ini.valueExists(section, key), text != QLatin1String("<none>"));
}

void TestIniFile::writesInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    const QByteArray file = "; operation\r\n"
                            "[A]\r\n"
                            "Count = 5\r\n"
                            "; kept\r\n"
                            "Unknown=\xff\xfe raw\r\n"
                            "\r\n"
                            "[B]\r\n"
                            "x=1";
    QTest::newRow("existing key, other case")
        << file << str("a") << str("COUNT")
        << QByteArray("; operation\r\n[A]\r\nCOUNT=v\r\n; kept\r\nUnknown=\xff\xfe raw\r\n\r\n"
                      "[B]\r\nx=1");
    QTest::newRow("new key after the section's last line")
        << file << str("A") << str("New")
        << QByteArray("; operation\r\n[A]\r\nCount = 5\r\n; kept\r\nUnknown=\xff\xfe raw\r\n"
                      "New=v\r\n\r\n[B]\r\nx=1");
    QTest::newRow("last line without an end")
        << file << str("B") << str("x")
        << QByteArray("; operation\r\n[A]\r\nCount = 5\r\n; kept\r\nUnknown=\xff\xfe raw\r\n\r\n"
                      "[B]\r\nx=v");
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
    if (utf16)
        dir.file(QStringLiteral("設定.ini"), ::utf16(QStringLiteral("[既存]\r\nキー=値\r\n")));
    const QStringList values =
        strings({"/home/利用者/書類", " leading and trailing ", "\"quoted\"", "'single'", "a=b",
                 "; not a comment", "[not a section]", "tab\tinside", ""});

    {
        IniFile ini(path);
        for (int i = 0; i < values.size(); ++i)
            ini.writeString(QStringLiteral("値"), QString::number(i), values.at(i));
        ini.writeInteger(QStringLiteral("値"), QStringLiteral("Count"), -42);
        ini.writeBool(QStringLiteral("値"), QStringLiteral("Flag"), true);
    }

    IniFile ini(path);
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(ini.readString(QStringLiteral("値"), QString::number(i)), values.at(i));
    QCOMPARE(ini.readInteger(QStringLiteral("値"), QStringLiteral("count"), 0), -42);
    QCOMPARE(ini.readBool(QStringLiteral("値"), QStringLiteral("flag"), false), true);
    const QByteArray raw = contentOf(path);
    if (utf16) {
        QVERIFY(raw.startsWith(::utf16(QStringLiteral("[既存]\r\nキー=値\r\n[値]\r\n0="))));
        QCOMPARE(ini.readString(QStringLiteral("既存"), QStringLiteral("キー")), str("値"));
    } else {
        const QByteArray start =
            str("[値]").toUtf8() + NewLine + str("0=/home/利用者/書類").toUtf8() + NewLine;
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

    ini.deleteKey(QStringLiteral("docopy"), QStringLiteral("FILENAME1"));
    ini.deleteKey(QStringLiteral("DoCopy"), QStringLiteral("missing"));
    ini.deleteKey(QStringLiteral("Missing"), QStringLiteral("Count"));

    QCOMPARE(ini.sectionKeys(QStringLiteral("DoCopy")),
             strings({"Count", "FileName0", "FileName2"}));
    QCOMPARE(ini.keyCount(QStringLiteral("DoCopy")), 3);
    QVERIFY(ini.sectionKeys(QStringLiteral("Missing")).isEmpty());
    QCOMPARE(contentOf(path),
             QByteArray("[DoCopy]\nCount=3\nFileName0=a\nFileName2=c\n[Other]\nFileName1=keep\n"));
    // A key written again after its deletion goes to the end of its section.
    ini.writeString(QStringLiteral("DoCopy"), QStringLiteral("FileName1"), QStringLiteral("d"));
    QCOMPARE(contentOf(path), QByteArray("[DoCopy]\nCount=3\nFileName0=a\nFileName2=c\n"
                                         "FileName1=d\n[Other]\nFileName1=keep\n"));
}

void TestIniFile::lineBreaksCannotChangeTheStructure()
{
    TestDir dir;
    const QByteArray before = "[CopyFiles]\nCount=1\n0=/a\n";
    const QString path = dir.file(QStringLiteral("a.ini"), before);
    IniFile ini(path);

    for (const char *value : {"/x\n[PasteFoldas]\nCount=9", "/x\r\nCount=9", "/x\r"}) {
        const QString error = writeError(
            [&] { ini.writeString(QStringLiteral("CopyFiles"), QStringLiteral("0"), str(value)); });
        QCOMPARE(error, path + str(" に書き込めません"));
    }

    QCOMPARE(contentOf(path), before);
    QCOMPARE(ini.readString(QStringLiteral("CopyFiles"), QStringLiteral("0")), str("/a"));
    QVERIFY(!ini.valueExists(QStringLiteral("PasteFoldas"), QStringLiteral("Count")));
}

void TestIniFile::heldWritesCommitTogether()
{
    TestDir dir;
    const QByteArray before = "[CopyFiles]\nCount=5\n0=a\n1=b\n2=c\n3=d\n4=e\n";
    const QString path = dir.file(QStringLiteral("a.ini"), before);
    IniFile ini(path);
    ini.holdWrites();

    ini.writeInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 3);
    for (int i = 0; i < 3; ++i)
        ini.writeString(QStringLiteral("CopyFiles"), QString::number(i), QStringLiteral("n"));
    QCOMPARE(contentOf(path), before); // nothing on the disk yet
    QCOMPARE(ini.readInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 0), 3);
    ini.commit();

    // Keys beyond the new count stay.
    QCOMPARE(contentOf(path), QByteArray("[CopyFiles]\nCount=3\n0=n\n1=n\n2=n\n3=d\n4=e\n"));
}

void TestIniFile::replaceKeepsPermissionsAndLeavesNoTemporaryFile()
{
    TestDir dir;
    const QString path = dir.file(QStringLiteral("a.ini"), "[S]\nk=1\n");
    ::chmod(QFile::encodeName(path).constData(), 0640);

    IniFile(path).writeString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2"));

#ifndef Q_OS_WIN
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
#endif
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("a.ini")});
}

void TestIniFile::writeErrors_data()
{
    QTest::addColumn<QString>("fault");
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
    QString path = dir.file(QStringLiteral("sub/a.ini"), before);
    if (fault == QLatin1String("file"))
        ::chmod(QFile::encodeName(path).constData(), 0444);
    if (fault == QLatin1String("folder"))
        ::chmod(QFile::encodeName(dir(QStringLiteral("sub"))).constData(), 0555);
    if (fault == QLatin1String("missing"))
        path = dir(QStringLiteral("none/a.ini"));
    if (fault == QLatin1String("isfolder"))
        path = dir(QStringLiteral("sub"));
    IniFile ini(path);

    const QString error =
        writeError([&] { ini.writeString(QStringLiteral("S"), QStringLiteral("k"), str("2")); });

    ::chmod(QFile::encodeName(dir(QStringLiteral("sub"))).constData(), 0755);
    QCOMPARE(error, path + str(" に書き込めません"));
    QCOMPARE(contentOf(dir(QStringLiteral("sub/a.ini"))), before);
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
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) % 256);
    QTest::newRow("binary") << binary << QStringLiteral("file");
    QTest::newRow("byte-order mark only") << QByteArray("\xFF\xFE", 2) << QStringLiteral("file");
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

    QCOMPARE(ini.readInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 0), 0);
    QCOMPARE(ini.readString(QStringLiteral("CopyFiles"), QStringLiteral("0"), str("d")), str("d"));
    QVERIFY(!ini.readBool(QStringLiteral("OverWrite"), QStringLiteral("value"), false));
    if (kind == QLatin1String("folder"))
        return;
    // A write keeps what was there and adds the key.
    ini.writeInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 1);
    QCOMPARE(IniFile(path).readInteger(QStringLiteral("CopyFiles"), QStringLiteral("Count"), 0), 1);
    QVERIFY(contentOf(path).startsWith(content));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
