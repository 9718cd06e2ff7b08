#include "controls/TWordWrapButton.h"
#include "controls/TWordWrapCheckBox.h"
#include "controls/WrappedText.h"
#include "platform/LocaleText.h"
#include "support/FormFixture.h"
#include "support/Strings.h"
#include "support/TestMain.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>

// Captions and columns of the main window whole at their designed sizes with
// the fonts used here, in the Japanese locale (the test runs in it).
class TestCaptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelWhole();
    void dateColumnsFit_data();
    void dateColumnsFit();
    void wrappedButtons_data();
    void wrappedButtons();
    void autoCopyCaptionFits();
    void wrapping_data();
    void wrapping();
};

void TestCaptions::labelWhole()
{
    FormFixture f;
    QLabel *label = f.ui->LESendToNameLabel;
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const auto inkInRow = [&](int y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 128;
        return n;
    };
    // The glyphs stand inside the label: no solid ink on its first or last
    // row, which is where a cut glyph ends (an antialiased fringe is no cut).
    QCOMPARE(inkInRow(0), 0);
    QCOMPARE(inkInRow(image.height() - 1), 0);
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += inkInRow(y) > 0;
    QVERIFY(rows >= 8);
}

void TestCaptions::dateColumnsFit_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("column");
    QTest::newRow("source list, 更新日時") << QStringLiteral("ListViewCopyFiles") << 1;
    QTest::newRow("execute tab, 作成日時") << QStringLiteral("ListViewDoCopy") << 2;
}

// The widest date-time text of the locale fits its column at the designed
// width, with the item's margins.
void TestCaptions::dateColumnsFit()
{
    QFETCH(QString, list);
    QFETCH(int, column);
    FormFixture f;
    auto *view = f.form.findChild<QTreeWidget *>(list);
    QVERIFY(view);
    const QString text = platform::dateTimeText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 59)));
    QCOMPARE(text, QStringLiteral("2026/12/28 23:58:59"));
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const int width = view->header()->sectionSize(column);
    QVERIFY2(view->fontMetrics().horizontalAdvance(text) + 2 * margin <= width,
             qPrintable(QString::number(view->fontMetrics().horizontalAdvance(text))));
}

void TestCaptions::wrappedButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("BtnDeleteConfigWithFile") << QStringLiteral("BtnDeleteConfigWithFile")
                                             << strings({"設定ファイルも", "削除して登録削除"});
    QTest::newRow("BtnDeleteAllConfigWithFile")
        << QStringLiteral("BtnDeleteAllConfigWithFile")
        << strings({"設定ファイルも削除", "してすべて登録削除"});
}

// The wrapped button captions break between words and stay inside the button.
void TestCaptions::wrappedButtons()
{
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    FormFixture f;
    auto *button = f.form.findChild<TWordWrapButton *>(name);
    QVERIFY(button);
    const WrappedText caption = button->caption();
    QCOMPARE(caption.lines(), lines);
    QVERIFY(caption.size().height() <= button->height() - 4);
    for (const QString &line : lines)
        QVERIFY(button->fontMetrics().horizontalAdvance(line) <= button->width() - 6);
}

// The auto-copy box's two-line caption, general and naming an operation,
// fits the box.
void TestCaptions::autoCopyCaptionFits()
{
    FormFixture f;
    TWordWrapCheckBox *box = f.ui->CheckBoxAutoCopy;
    QVERIFY(box->caption().size().height() <= box->height());
    box->setText(str("\"毎日のバックアップ\"のコピー元ファイルが本ソフト起動中に変更されたら、"
                     "自動的にコピーする。\n(\"毎日のバックアップ\"のコピー元ファイル数合計が100"
                     "個以下の場合)"));
    QVERIFY2(box->caption().size().height() <= box->height(),
             qPrintable(box->caption().lines().join(QLatin1Char('|'))));
}

void TestCaptions::wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ems"); // the width in full-width characters
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("between scripts") << str("設定ファイルも削除して登録削除") << 8
                                     << strings({"設定ファイルも", "削除して登録削除"});
    QTest::newRow("a comma stays on its line")
        << str("変更されたら、自動的に") << 7 << strings({"変更されたら、", "自動的に"});
    QTest::newRow("a word wider than the line")
        << str("エクスプローラ") << 4 << strings({"エクスプ", "ローラ"});
    QTest::newRow("a line break") << str("一行目\n二行目") << 10 << strings({"一行目", "二行目"});
    QTest::newRow("blanks") << str("ab cd ef") << 2 << strings({"ab", "cd", "ef"});
}

void TestCaptions::wrapping()
{
    QFETCH(QString, text);
    QFETCH(int, ems);
    QFETCH(QStringList, lines);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    const int em = QFontMetrics(font).horizontalAdvance(QStringLiteral("設"));
    QCOMPARE(WrappedText(text, font, ems * em + 1).lines(), lines);
}

FANFILE_TEST_MAIN(TestCaptions)
#include "tst_captions.moc"
