// The Send To buttons of the settings tab: names, messages, and what lands
// in the Send To folder.
#include "SendToHome.h"
#include "platform/ShellLinks.h"
#include "shell/SendTo.h"
#include "support/FormFixture.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <QListWidget>

namespace {

// The window with a fresh Send To folder and a folder of destinations.
struct SendToFixture : FormFixture {
    SendToHome sendTo;
    TestDir dir;

    // Registers `names` (folders of `dir`, made here; "/" as it is) and
    // selects those of `selected`.
    void select(const QStringList &names, const QStringList &selected)
    {
        for (const QString &name : names)
            form.AddPasteFoldas({name == QLatin1String("/") ? root() : dir.folder(name)});
        for (int i = 0; i < names.size(); ++i)
            ui->ListBoxPasteFoldas->item(i)->setSelected(selected.contains(names.at(i)));
        messages.clear();
    }
    // The root of the drive the fixture is on ("/" here).
    QString root() const { return QDir::toNativeSeparators(QDir(dir.path()).rootPath()); }
    QString target(const QString &shortcut) const
    {
        return platform::GetShortcutTarget(sendTo(shortcut));
    }
};

// The shortcut file named `name`, with the system's ending.
QString shortcut(const char *name)
{
    return str(name) + platform::shortcutExtension();
}
QStringList shortcuts(std::initializer_list<const char *> names)
{
    QStringList result;
    for (const char *name : names)
        result.append(shortcut(name));
    return result;
}

const char *const Added = "を[送る]に追加しました。";
const char *const NotAdded = "を[送る]に追加できませんでした。";
const char *const Removed = "を[送る]から登録削除しました。";
const char *const NotRemoved = "を[送る]から登録削除できませんでした。";
const char *const NotRegistered = "は[送る]に登録されていませんでした。";

QString quoted(const QString &text, const char *message)
{
    return QLatin1Char('"') + text + QLatin1Char('"') + str(message);
}

} // namespace

class TestSendTo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addOne_data();
    void addOne();
    void addSeveral();
    void addSeveralWithFailures();
    void addTwiceOverwrites();
    void nameThatIsNotOneFileName_data();
    void nameThatIsNotOneFileName();
    void nameTakenByAnotherFolder();
    void nothingSelected();
    void removeOne_data();
    void removeOne();
    void removeSeveral();
    void removeTwoShortcutsToOneFolder();
    void deniedAccess();
    void noSendToFolder();
};

void TestSendTo::addOne_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name"); // the registration name afterwards, and N
    QTest::addColumn<bool>("written");
    QTest::newRow("empty name") << str("Work") << QString() << QString() << true;
    QTest::newRow("name trimmed") << str("Work") << str("  Backup  ") << str("Backup") << true;
    QTest::newRow("control characters trimmed, inner kept")
        << str("Work") << str("\t\x01 Back up\x1f ") << str("Back up") << true;
    QTest::newRow("ideographic space kept")
        << str("Work") << str("　控え") << str("　控え") << true;
    QTest::newRow("only blanks") << str("作業") << str("   ") << QString() << true;
    QTest::newRow("drive root") << str("/") << QString() << QString() << true;
    // Longer than a file name can be.
    QTest::newRow("cannot be written")
        << str("Work") << QString(300, QLatin1Char('x')) << QString(300, QLatin1Char('x')) << false;
}

void TestSendTo::addOne()
{
    QFETCH(QString, folder);
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(bool, written);
    SendToFixture f;
    f.select({folder}, {folder});
    f.ui->LESendToName->setText(typed);

    f.ui->BtnAddToSendTo->click();

    QCOMPARE(f.ui->LESendToName->text(), name);
    // N: the registration name, else the folder's last path component.
    const QString n = !name.isEmpty() ? name : folder == QLatin1String("/") ? QString() : folder;
    const QString file = n.isEmpty() ? shortcut("へのショートカット") : QString(n + shortcut(""));
    QCOMPARE(f.messages.plainTexts(), QStringList{quoted(n, written ? Added : NotAdded)});
    QCOMPARE(f.sendTo.names(), written ? QStringList{file} : QStringList());
    if (written)
        QCOMPARE(f.target(file), f.destinationRows().at(0));
}

// Several folders: the typed name is ignored (but still trimmed), each
// shortcut named after its folder, one summary.
void TestSendTo::addSeveral()
{
    SendToFixture f;
    f.select({str("A"), str("B"), str("C")}, {str("A"), str("C")});
    f.ui->LESendToName->setText(str(" Backup "));

    f.ui->BtnAddToSendTo->click();

    QCOMPARE(f.ui->LESendToName->text(), str("Backup"));
    QCOMPARE(f.messages.plainTexts(), strings({"すべて[送る]に追加しました。"}));
    QCOMPARE(f.sendTo.names(), shortcuts({"A", "C"}));
    QCOMPARE(f.target(shortcut("C")), f.dir(str("C")));
}

// The summary names the folders that failed, in list order, from the
// selection the click began with, whatever happens to the list meanwhile.
void TestSendTo::addSeveralWithFailures()
{
    SendToFixture f;
    // Folder names that leave no room for the shortcut's ending.
    const QString a(252, QLatin1Char('A'));
    const QString c(252, QLatin1Char('C'));
    f.select({a, str("B"), c}, {a, str("B"), c});
    f.form.events().setTurnHook([&] { f.ui->BtnAllClear_PasteFoldas->click(); });

    f.ui->BtnAddToSendTo->click();

    QVERIFY(f.destinationRows().isEmpty()); // the turn before the summary ran
    QCOMPARE(f.messages.plainTexts(), QStringList{QLatin1Char('"') + a + str("\",\"") + c +
                                                  QLatin1Char('"') + str(NotAdded)});
    QCOMPARE(f.target(shortcut("B")), f.dir(str("B")));
}

void TestSendTo::addTwiceOverwrites()
{
    SendToFixture f;
    f.select({str("Work")}, {str("Work")});
    f.ui->BtnAddToSendTo->click();
    f.ui->BtnAddToSendTo->click();
    QCOMPARE(f.messages.plainTexts(), QStringList(2, quoted(str("Work"), Added)));
    QCOMPARE(f.sendTo.names(), shortcuts({"Work"}));
}

void TestSendTo::nameThatIsNotOneFileName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("parent and a name") << str(" ../外 ");
    QTest::newRow("subfolder") << str("a/b");
    QTest::newRow("parent") << str("..");
    QTest::newRow("current") << str(".");
    QTest::newRow("separator at the end") << str("控え/");
}

// Refused before anything is written, in the Send To folder or beside it.
void TestSendTo::nameThatIsNotOneFileName()
{
    QFETCH(QString, typed);
    SendToFixture f;
    f.select({str("Work")}, {str("Work")});
    f.ui->LESendToName->setText(typed);

    f.ui->BtnAddToSendTo->click();

    const QString name = typed.trimmed();
    QCOMPARE(f.ui->LESendToName->text(), name);
    const QStringList refusal{quoted(name, "は登録名に使えません。区切り文字を含まず、"
                                           "「.」「..」でない名前を入力してください。")};
    QCOMPARE(f.messages.plainTexts(), refusal);
    QVERIFY(f.sendTo.names().isEmpty());

    // The same refusal without the window, for the name as typed, and the
    // shortcut itself is never written beside the folder.
    QStringList shown;
    const SendToHost host{[&](const QString &text) { shown.append(text); }, [] {}};
    AddToSendTo({f.dir(str("Work"))}, typed, f.sendTo.sendTo(), host);
    QCOMPARE(shown, refusal);
    QVERIFY(!platform::CreateShortcut(f.dir(str("Work")), f.sendTo.sendTo(), name));
    QVERIFY(f.sendTo.names().isEmpty());
    const QDir parent = QFileInfo(f.sendTo.sendTo()).dir();
    QCOMPARE(parent.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QFileInfo(f.sendTo.sendTo()).fileName()});
}

// Two folders of one last name keep one shortcut each, and the removal
// finds both.
void TestSendTo::nameTakenByAnotherFolder()
{
    SendToFixture f;
    const QStringList both = strings({"USB1/バックアップ", "USB2/バックアップ"});
    f.select(both, both);
    const QString taken = str("\"バックアップ\"は別のフォルダの登録名のため、\"バックアップ (2)\"");

    f.ui->BtnAddToSendTo->click();

    QCOMPARE(f.messages.plainTexts(), QStringList{str("すべて[送る]に追加しました。\n") + taken +
                                                  str("として追加しました。")});
    QCOMPARE(f.target(shortcut("バックアップ")), f.dir(both.at(0)));
    QCOMPARE(f.target(shortcut("バックアップ (2)")), f.dir(both.at(1)));

    // Again, one at a time: each folder keeps its own shortcut.
    f.ui->ListBoxPasteFoldas->item(0)->setSelected(false);
    f.ui->LESendToName->setText(str("バックアップ"));
    f.messages.clear();
    f.ui->BtnAddToSendTo->click();
    QCOMPARE(f.messages.plainTexts(), QStringList{taken + str(Added)});
    QCOMPARE(f.sendTo.names(), shortcuts({"バックアップ (2)", "バックアップ"}));

    f.ui->ListBoxPasteFoldas->item(0)->setSelected(true);
    f.messages.clear();
    f.ui->BtnDeleteFromSendTo->click();
    QCOMPARE(f.messages.plainTexts(), strings({"すべて[送る]から登録削除しました。"}));
    QVERIFY(f.sendTo.names().isEmpty());
}

void TestSendTo::nothingSelected()
{
    SendToFixture f;
    f.select({str("Work")}, {});
    f.ui->BtnAddToSendTo->click();
    f.ui->BtnDeleteFromSendTo->click();
    QCOMPARE(f.messages.plainTexts(), QStringList(2, str("指定するフォルダを選択してください。")));
    QVERIFY(!QFileInfo::exists(f.sendTo.sendTo()));
}

// One folder: found by its target whatever the shortcut's name: the same
// folder, not one whose name differs in letter case.
void TestSendTo::removeOne_data()
{
    QTest::addColumn<QString>("written"); // target, relative to the fixture folder
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("message");
    QTest::newRow("registration name")
        << str("Work") << str("Backup") << quoted(str("Backup"), Removed);
    // Windows takes a folder's name without regard to letter case.
#ifdef Q_OS_WIN
    QTest::newRow("same folder, other letter case")
        << str("WORK") << str("大文字") << quoted(str("大文字"), Removed);
#else
    QTest::newRow("other folder, other letter case")
        << str("WORK") << str("大文字") << quoted(str("Work"), NotRegistered);
#endif
    QTest::newRow("trailing separator, the same folder")
        << str("Work/") << str("Work") << quoted(str("Work"), Removed);
    QTest::newRow("none") << QString() << QString() << quoted(str("Work"), NotRegistered);
}

void TestSendTo::removeOne()
{
    QFETCH(QString, written);
    QFETCH(QString, shortcut);
    QFETCH(QString, message);
    SendToFixture f;
    f.select({str("Work")}, {str("Work")});
    const QString folder = platform::sendToFolder();
    if (!written.isEmpty()) {
        QDir().mkpath(f.dir(written));
        QVERIFY(platform::CreateShortcut(f.dir(written), folder, shortcut));
    }
    const QStringList before = f.sendTo.names();

    f.ui->BtnDeleteFromSendTo->click();

    QCOMPARE(f.messages.plainTexts(), QStringList{message});
    QCOMPARE(f.sendTo.names(), message.endsWith(str(Removed)) ? QStringList() : before);
}

// Several folders, one without a shortcut: it is reported, and does not
// count as failed in the summary.
void TestSendTo::removeSeveral()
{
    SendToFixture f;
    f.select({str("A"), str("B"), str("C")}, {str("A"), str("B"), str("C")});
    f.ui->BtnAddToSendTo->click();
    QVERIFY(QFile::remove(f.sendTo(shortcut("B"))));
    f.messages.clear();

    f.ui->BtnDeleteFromSendTo->click();

    QCOMPARE(f.messages.plainTexts(), QStringList({quoted(str("B"), NotRegistered),
                                                   str("すべて[送る]から登録削除しました。")}));
    QVERIFY(f.sendTo.names().isEmpty());
}

void TestSendTo::removeTwoShortcutsToOneFolder()
{
    SendToFixture f;
    f.select({str("Work")}, {str("Work")});
    const QString folder = platform::sendToFolder();
    QVERIFY(platform::CreateShortcut(f.dir(str("Work")), folder, str("一")));
    QVERIFY(platform::CreateShortcut(f.dir(str("Work")), folder, str("二")));
    const QStringList listed = f.sendTo.listed();

    f.ui->BtnDeleteFromSendTo->click();

    QCOMPARE(
        f.messages.plainTexts(),
        QStringList{quoted(listed.at(0).chopped(platform::shortcutExtension().size()), Removed)});
    QCOMPARE(f.sendTo.names(), QStringList{listed.at(1)});
}

// A shortcut that cannot be deleted is reported; a Send To folder that
// cannot be listed ends the click with the system's reason.
void TestSendTo::deniedAccess()
{
#ifdef Q_OS_WIN
    QSKIP("access on Windows is a folder's access list, which the tests leave as it is");
#endif
    if (permissionsIgnored())
        QSKIP("root ignores permissions");
    SendToFixture f;
    f.select({str("A"), str("B")}, {str("A"), str("B")});
    f.ui->BtnAddToSendTo->click();
    const QString folder = f.sendTo.sendTo();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);

    f.messages.clear();
    f.ui->BtnDeleteFromSendTo->click();
    QCOMPARE(f.messages.plainTexts(), QStringList{str("\"A\",\"B\"") + str(NotRemoved)});

    f.messages.clear();
    f.ui->ListBoxPasteFoldas->item(0)->setSelected(false);
    f.ui->BtnDeleteFromSendTo->click();
    QCOMPARE(f.messages.plainTexts(), QStringList{quoted(str("B"), NotRemoved)});

    f.messages.clear();
    QFile::setPermissions(folder, QFile::WriteOwner | QFile::ExeOwner);
    f.ui->BtnDeleteFromSendTo->click();
    QCOMPARE(f.messages.entries.size(), 1);
    QCOMPARE(f.messages.entries.at(0).kind, ScriptedMessages::Kind::ErrorReport);
    QVERIFY(f.messages.entries.at(0).text.startsWith(folder + str(": ")));

    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(f.sendTo.names(), shortcuts({"A", "B"}));
}

// Where no Send To folder can be made, the click ends with the reason.
void TestSendTo::noSendToFolder()
{
    SendToFixture f;
    f.select({str("Work")}, {str("Work")});
    QFile file(f.dir(str("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    qputenv("XDG_DATA_HOME", QFile::encodeName(file.fileName()));
#ifdef Q_OS_WIN
    f.sendTo.moveSendTo(file.fileName() + str("\\SendTo"));
#endif

    f.ui->BtnAddToSendTo->click();
    f.ui->BtnDeleteFromSendTo->click();

    QCOMPARE(f.messages.entries.size(), 2);
    for (const auto &entry : f.messages.entries) {
        QCOMPARE(entry.kind, ScriptedMessages::Kind::ErrorReport);
        QVERIFY(entry.text.startsWith(str("[送る]フォルダ: ")));
    }
}

FANFILE_TEST_MAIN(TestSendTo)
#include "tst_sendto.moc"
