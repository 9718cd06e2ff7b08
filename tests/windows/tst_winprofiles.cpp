// The program's own settings files (an operation file, Config.ini) as the
// Windows profile functions read them: the older program and the system
// read every value exactly as written.
#include "operations/OperationFile.h"
#include "operations/OperationList.h"
#include "platform/IniFile.h"
#include "support/ProfileString.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QTest>

// Writes an operation file and Config.ini with the program's own classes and reads them back
// through profileString(). ownFilesReadBack_data() supplies a name for each run, which goes into
// the file name and the paths stored in it. Each value must come back exactly, under the section
// and key names that the test spells out.
class TestWinProfiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ownFilesReadBack_data();
    void ownFilesReadBack();
};

void TestWinProfiles::ownFilesReadBack_data()
{
    QTest::addColumn<QString>("name"); // of the operation file and the folder in its paths
    QTest::newRow("code page 932") << str("書類ﾃｨ");
    // 𠮷 and 😀 each take two UTF-16 units and have no place in code page 932, so they survive only
    // if the file is read as Unicode.
    QTest::newRow("beyond any code page") << str("𠮷€😀");
    QTest::newRow("ASCII") << str("plain");
}

void TestWinProfiles::ownFilesReadBack()
{
    QFETCH(QString, name);
    TestDir dir;
    Operation operation;
    // The profile functions strip outer blanks and one pair of quotes from a value, so the writer
    // has to protect both.
    operation.CopyFiles = {dir(name + str("\\元.txt")), str("C:\\ padded "), str("\"quoted\"")};
    operation.PasteFoldas = {dir(name)};
    operation.OverWriteMode = 2;
    operation.ShowExplorer = true;
    platform::IniFile ini(dir(name + str(".ini")));
    OperationFile::write(ini, operation);
    OperationList list(dir(str("Config.ini")));
    list.record(ini.path());
    // This file is never created: record() is given just the path, and the entries are numbered
    // from 0 in the order of the calls.
    list.record(dir(str("二つ目.ini")));

    const QString file = ini.path();
    QCOMPARE(profileString(file, str("CopyFiles"), str("Count")), str("3"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(profileString(file, str("CopyFiles"), QString::number(i)),
                 operation.CopyFiles.at(i));
    QCOMPARE(profileString(file, str("PasteFoldas"), str("0")), operation.PasteFoldas.at(0));
    QCOMPARE(profileString(file, str("OverWrite"), str("Mode")), str("2"));
    QCOMPARE(profileString(file, str("ShowExplorer"), str("Value")), str("1"));
    const QString config = dir(str("Config.ini"));
    QCOMPARE(profileString(config, str("DoCopy"), str("Count")), str("2"));
    QCOMPARE(profileString(config, str("DoCopy"), str("FileName0")), file);
    QCOMPARE(profileString(config, str("DoCopy"), str("FileName1")), dir(str("二つ目.ini")));
}

QTEST_GUILESS_MAIN(TestWinProfiles)
#include "tst_winprofiles.moc"
