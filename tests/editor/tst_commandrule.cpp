/*
 * Plays one user session on a single form and checks after every step which of the commands are
 * available. The steps add, select and remove sources and destinations and toggle the two
 * "selected only" boxes. As the table shows, Copy and Move need entries on both sides, and a
 * selected entry on a side whose box is checked, while Save goes by the entries alone. State
 * carries over from step to step, so inserting or reordering steps changes what the later ones
 * expect.
 */
#include "support/FormFixture.h"
#include "support/TestDir.h"
#include "support/TestMain.h"

#include <functional>

// Copy, Move and Save across the events that re-apply the rule, as one
// session of a user.
class TestCommandRule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void session();
};

void TestCommandRule::session()
{
    FormFixture f;
    TestDir dir;
    auto *ui = f.ui;
    const QString s1 = dir.file(QStringLiteral("s1"), "1"),
                  s2 = dir.file(QStringLiteral("s2"), "2");
    const QString d1 = dir.folder(QStringLiteral("d1")), d2 = dir.folder(QStringLiteral("d2"));

    const struct {
        const char *event;
        std::function<void()> act;
        // One character each for Copy, Move and Save, with "-" for an unavailable one: "--S"
        // leaves only Save.
        const char *expected;
    } steps[] = {
        {"start", [] {}, "---"},
        {"sources only",
         [&] {
             f.form.AddCopyFiles({s1, s2});
         },
         "---"},
        {"a destination", [&] { f.form.AddPasteFoldas({d1}); }, "CMS"},
        {"selected sources only, none selected", [&] { ui->CheckBoxCopySelectedFiles->click(); },
         "--S"},
        {"a source selected", [&] { ui->ListViewCopyFiles->topLevelItem(0)->setSelected(true); },
         "CMS"},
        {"source deselected by the user",
         [&] { ui->ListViewCopyFiles->topLevelItem(0)->setSelected(false); }, "--S"},
        {"all sources selected", [&] { ui->BtnAllSelect_CopyFiles->click(); }, "CMS"},
        {"selection cleared", [&] { ui->BtnClearSelection_CopyFiles->click(); }, "--S"},
        {"box unchecked", [&] { ui->CheckBoxCopySelectedFiles->click(); }, "CMS"},
        {"selected destinations only", [&] { ui->CheckBoxPasteSelectedFoldas->click(); }, "--S"},
        {"show explorer clicked", [&] { ui->CheckBoxShowExplorer->click(); }, "--S"},
        {"all destinations selected", [&] { ui->BtnAllSelect_PasteFoldas->click(); }, "CMS"},
        {"selected destination removed", [&] { ui->BtnClear_PasteFoldas->click(); }, "---"},
        {"removal with nothing selected", [&] { ui->BtnClear_PasteFoldas->click(); }, "---"},
        {"destinations added, none selected",
         [&] {
             f.form.AddPasteFoldas({d1, d2});
         },
         "--S"},
        {"destination box unchecked", [&] { ui->CheckBoxPasteSelectedFoldas->click(); }, "CMS"},
        {"one source removed",
         [&] {
             // Removes s2 and leaves s1, so the source list is not empty and everything stays
             // available.
             ui->ListViewCopyFiles->topLevelItem(1)->setSelected(true);
             ui->BtnClear_CopyFiles->click();
         },
         "CMS"},
        {"all sources removed", [&] { ui->BtnAllClear_CopyFiles->click(); }, "---"},
        {"sources again", [&] { f.form.AddCopyFiles({s1}); }, "CMS"},
    };
    for (const auto &step : steps) {
        step.act();
        // Stops at the first mismatch and names the event, as later steps would only fail in its
        // wake.
        QVERIFY2(f.commands() == QLatin1String(step.expected),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(step.event), f.commands())));
    }
}

FANFILE_TEST_MAIN(TestCommandRule)
#include "tst_commandrule.moc"
