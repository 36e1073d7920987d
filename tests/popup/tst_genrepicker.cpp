// The genre picker "ジャンル登録": its set-up from the configuration, the mouse and buttons on
// both pages, where it opens, and its OK that changes the configuration at once.

#include "common/widgetprobes.h"
#include "popup/genrepicker.h"
#include "popupdatafixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;
using hanapot::ItemListView;
using hanapot::TfrmPMGenreAdd;
using hanapot::UserMessages;
using hanapot::test::PopupDataFixture;

namespace {

// Builds the picker over the fixture's loaded data and message sink; `f` is declared before
// `picker`, so it is constructed first and `*f.data` already exists when the picker's constructor
// receives it.
struct PickerFixture {
    PickerFixture() : picker(*f.data, f.messages) {}
    void show()
    {
        // Clicks are sent only after the window is exposed, so the list rows already have their
        // laid-out rectangles when `pressRow` asks for them.
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
    }

    PopupDataFixture f;
    TfrmPMGenreAdd picker;
};

// The page's buttons as letters: 追加 A, 全て追加 +, 削除 D, 全て削除 X, 上へ U, 下へ W.
QString buttons(const TfrmPMGenreAdd &p, bool aa)
{
    // Each button gives its letter when enabled and '-' when not, so with only 追加 off the kaomoji
    // page reads "-+DXUW".
    auto on = [](const QPushButton *b, char16_t letter) { return b->isEnabled() ? letter : u'-'; };
    if (aa)
        return QString() + on(p.btnAddAA, u'A') + on(p.btnAllAddAA, u'+') +
               on(p.btnDeleteAA, u'D') + on(p.btnAllDeleteAA, u'X') + on(p.btnUpAA, u'U') +
               on(p.btnDownAA, u'W');
    // The kaomoji page's buttons, in the same order as the AA page's, so both pages compare
    // against the same kind of string.
    return QString() + on(p.btnAddKaomoji, u'A') + on(p.btnAllAddKaomoji, u'+') +
           on(p.btnDeleteKaomoji, u'D') + on(p.btnAllDeleteKaomoji, u'X') +
           on(p.btnUpKaomoji, u'U') + on(p.btnDownKaomoji, u'W');
}

// A click on `row` of the list, or on its empty space below the rows for -1.
void pressRow(ItemListView &view, int row)
{
    QWidget *viewport = view.viewport();
    // A row press aims at the centre of that row's rectangle; -1 aims 10 px in from the left and 3
    // px above the bottom of the viewport.
    const QPoint at = row >= 0 ? view.visualRect(view.model()->index(row, 0)).center()
                               : QPoint(10, viewport->height() - 3);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
}

} // namespace

class TestGenrePicker final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setUpShowsTheConfiguration();
    void controlsAreNamed();
    void mousePress_data();
    void mousePress();
    void addRefusesACaseVariant();
    void allAddTakesTheCatalogueOrder();
    void deleteKeyLeavesTheButtons();
    void okChangesTheConfigurationAtOnce_data();
    void okChangesTheConfigurationAtOnce();
    void placement_data();
    void placement();
};

void TestGenrePicker::setUpShowsTheConfiguration()
{
    PickerFixture p;
    TfrmPMGenreAdd &w = p.picker;
    // The fixture chose only cat for the kaomoji popup menu and nothing for AA, so the chosen
    // lists start as {cat} and {} beside the full catalogues.
    QCOMPARE(w.windowTitle(), u"ジャンル登録"_s);
    QCOMPARE(w.pcGenre->currentIndex(), 0);
    QCOMPARE(w.pcGenre->tabText(0), u"顔文字"_s);
    QCOMPARE(w.pcGenre->tabText(1), u"AA"_s);
    QCOMPARE(w.kaomojiPage().chosen().items(), QStringList{u"cat"_s});
    QCOMPARE(w.kaomojiPage().catalogue().items(), (QStringList{u"Joy"_s, u"sad"_s, u"cat"_s}));
    QCOMPARE(w.aaPage().chosen().items(), QStringList{});
    QCOMPARE(w.aaPage().catalogue().items(), (QStringList{u"ascii"_s, u"big"_s}));
    // The chosen kaomoji list starts with its first row current, which enables 削除, 全て削除, 上へ and
    // 下へ; 追加 stays off because no catalogue row is current.
    QCOMPARE(w.kaomojiPage().chosen().selectedIndex(), 0);
    QCOMPARE(w.lbRegistKaomoji->currentIndex().row(), 0);
    QCOMPARE(buttons(w, false), u"-+DXUW"_s);
    // The empty AA chosen list leaves only 全て追加 usable on that page.
    QCOMPARE(buttons(w, true), u"-+----"_s);
    QVERIFY(w.Button3->isDefault());
    QCOMPARE(w.Button3->text(), u"OK"_s);
    QCOMPARE(w.Button4->text(), u"キャンセル"_s);
}

void TestGenrePicker::controlsAreNamed()
{
    PickerFixture p;
    p.show();
    const QStringList names{u"lbRegistKaomoji"_s,  u"lbGenreKaomoji"_s,   u"btnAddKaomoji"_s,
                            u"btnAllAddKaomoji"_s, u"btnDeleteKaomoji"_s, u"btnAllDeleteKaomoji"_s,
                            u"btnUpKaomoji"_s,     u"btnDownKaomoji"_s,   u"lbRegistAA"_s,
                            u"lbGenreAA"_s,        u"btnAddAA"_s,         u"btnAllAddAA"_s,
                            u"btnDeleteAA"_s,      u"btnAllDeleteAA"_s,   u"btnUpAA"_s,
                            u"btnDownAA"_s,        u"Button3"_s,          u"Button4"_s};
    for (const QString &name : names)
        QVERIFY2(p.picker.findChild<QWidget *>(name), qPrintable(name));
    // The labels are sorted on both sides, so the test does not depend on the order of
    // `findChildren`; 登録するジャンル： is expected twice, once per page.
    QStringList labels;
    for (const QLabel *label : p.picker.findChildren<QLabel *>())
        labels.append(label->text());
    labels.sort();
    QStringList expected{u"登録するジャンル："_s, u"顔文字ジャンル一覧："_s,
                         u"登録するジャンル："_s, u"AAジャンル一覧："_s};
    expected.sort();
    QCOMPARE(labels, expected);
    for (const QGroupBox *group : p.picker.findChildren<QGroupBox *>())
        QCOMPARE(group->title(), u"ジャンル登録"_s);
    // The unnamed-control check runs once with each page made current.
    for (int page = 0; page < 2; ++page) {
        p.picker.pcGenre->setCurrentIndex(page);
        const QStringList unnamed = hanapot::test::unnamedControls(p.picker);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
    }
}

void TestGenrePicker::mousePress_data()
{
    QTest::addColumn<bool>("aa");
    // Each press is "<list> <row>", where the list is "chosen" or "catalogue" and row -1 means the
    // empty space under the rows.
    QTest::addColumn<QStringList>("presses"); // "chosen 0", "catalogue 1", row -1 empty space
    QTest::addColumn<QString>("buttons");

    // The AA page starts without chosen genres; 全て追加 gives it some first.
    for (const bool aa : {false, true}) {
        // The page name only labels the data rows through `%s`.
        const char *page = aa ? "AA" : "顔文字";
        // A catalogue row enables 追加 and leaves the chosen-row buttons off; a later press on a
        // chosen row gives back 削除, 上へ and 下へ and turns 追加 off.
        QTest::addRow("%s: a catalogue name", page)
            << aa << QStringList{u"catalogue 1"_s} << (aa ? u"A+----"_s : u"A+-X--"_s);
        QTest::addRow("%s: a chosen name", page)
            << aa << QStringList{u"catalogue 1"_s, u"chosen 0"_s} << u"-+DXUW"_s;
        QTest::addRow("%s: empty space of the catalogue", page)
            << aa << QStringList{u"catalogue -1"_s} << (aa ? u"-+----"_s : u"-+-X--"_s);
        QTest::addRow("%s: empty space of the chosen list", page)
            << aa << QStringList{u"chosen -1"_s} << (aa ? u"-+----"_s : u"-+-X--"_s);
    }
}

void TestGenrePicker::mousePress()
{
    QFETCH(bool, aa);
    QFETCH(QStringList, presses);
    PickerFixture p;
    TfrmPMGenreAdd &w = p.picker;
    p.show();
    if (aa) {
        // The AA page starts with nothing chosen, so 全て追加 fills it first and the "chosen" presses
        // have rows to hit.
        w.pcGenre->setCurrentIndex(1);
        w.btnAllAddAA->click();
    }
    ItemListView *chosen = aa ? w.lbRegistAA : w.lbRegistKaomoji;
    ItemListView *catalogue = aa ? w.lbGenreAA : w.lbGenreKaomoji;
    for (const QString &press : presses)
        pressRow(press.startsWith(u"chosen") ? *chosen : *catalogue,
                 press.section(u' ', 1).toInt());
    QTEST(buttons(w, aa), "buttons");

    // The pressed list has the row, the other one nothing.
    const QString last = presses.last();
    const int row = last.section(u' ', 1).toInt();
    ItemListView *pressed = last.startsWith(u"chosen") ? chosen : catalogue;
    ItemListView *other = pressed == chosen ? catalogue : chosen;
    // An invalid index reports row -1, so for a press on empty space this also checks that nothing
    // is current.
    QCOMPARE(pressed->currentIndex().row(), row);
    // Pressing in one list leaves the other list with no current row.
    QVERIFY(!other->currentIndex().isValid());
}

void TestGenrePicker::addRefusesACaseVariant()
{
    PickerFixture p;
    TfrmPMGenreAdd &w = p.picker;
    p.show();
    // The chosen list is replaced with one item that differs from the catalogue's "Joy" only in
    // case.
    w.kaomojiPage().chosen().setContent({{u"JOY"_s}});
    pressRow(*w.lbGenreKaomoji, 0);
    w.btnAddKaomoji->click();
    // The refusal quotes the catalogue's spelling "Joy", not the chosen list's "JOY".
    QCOMPARE(p.f.messages.texts(), QStringList{u"「Joy」 はすでに登録されています。"_s});
    QCOMPARE(p.f.messages.shown[0].caption, u"Hanapot"_s);
    QCOMPARE(p.f.messages.shown[0].icon, UserMessages::Icon::Information);
    QCOMPARE(w.kaomojiPage().chosen().items(), QStringList{u"JOY"_s});

    // Catalogue row 1 is "sad", which has no variant among the chosen genres, so it is appended
    // without a second message.
    pressRow(*w.lbGenreKaomoji, 1);
    w.btnAddKaomoji->click();
    QCOMPARE(w.kaomojiPage().chosen().items(), (QStringList{u"JOY"_s, u"sad"_s}));
    QCOMPARE(p.f.messages.shown.size(), 1);
}

// A custom order of the chosen genres gives way to the catalogue's.
void TestGenrePicker::allAddTakesTheCatalogueOrder()
{
    PickerFixture p;
    TfrmPMGenreAdd &w = p.picker;
    p.show();
    pressRow(*w.lbGenreKaomoji, 0);
    // 追加 appends after the genre already chosen, which gives cat, Joy.
    w.btnAddKaomoji->click(); // cat, Joy
    QCOMPARE(w.kaomojiPage().chosen().items(), (QStringList{u"cat"_s, u"Joy"_s}));
    w.btnAllAddKaomoji->click();
    // 全て追加 replaces that custom order with the catalogue order Joy, sad, cat and leaves no row
    // current.
    QCOMPARE(w.kaomojiPage().chosen().items(), (QStringList{u"Joy"_s, u"sad"_s, u"cat"_s}));
    QVERIFY(!w.lbRegistKaomoji->currentIndex().isValid());
    QVERIFY(w.btnAllDeleteKaomoji->isEnabled());
}

void TestGenrePicker::deleteKeyLeavesTheButtons()
{
    PickerFixture p;
    TfrmPMGenreAdd &w = p.picker;
    p.show();
    // cat is the only chosen genre and is current from set-up, so Delete empties the list but
    // leaves the buttons as they were.
    QTest::keyClick(w.lbRegistKaomoji, Qt::Key_Delete);
    QCOMPARE(w.kaomojiPage().chosen().items(), QStringList{});
    QCOMPARE(buttons(w, false), u"-+DXUW"_s);
    w.btnDeleteKaomoji->click(); // nothing selected: nothing happens
    QCOMPARE(buttons(w, false), u"-+DXUW"_s);
    w.btnAllDeleteKaomoji->click();
    // Only 全て削除 turns off 削除, 全て削除, 上へ and 下へ.
    QCOMPARE(buttons(w, false), u"-+----"_s);
}

void TestGenrePicker::okChangesTheConfigurationAtOnce_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("キャンセル") << false;
}

// OK hands both pages' choice to the configuration and has it written, whatever the options
// dialog decides later; キャンセル changes nothing.
void TestGenrePicker::okChangesTheConfigurationAtOnce()
{
    QFETCH(bool, ok);
    PickerFixture p;
    TfrmPMGenreAdd &w = p.picker;
    // With a zero delay, the save that OK schedules runs on the next pass of the event loop, which
    // QTRY below lets happen.
    p.f.data->setSaveDelay(0);
    p.show();
    // Kaomoji genres go from {cat} to {}, and AA genres gain "big", catalogue row 1.
    w.btnAllDeleteKaomoji->click();
    w.pcGenre->setCurrentIndex(1);
    pressRow(*w.lbGenreAA, 1);
    w.btnAddAA->click();
    (ok ? w.Button3 : w.Button4)->click();

    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    const hanapot::PopupGenreConfig &config = p.f.data->popupGenres();
    // After キャンセル the configuration still holds the fixture's choice: cat for kaomoji, nothing for
    // AA.
    QCOMPARE(config.genres, ok ? QStringList{} : QStringList{u"cat"_s});
    QCOMPARE(config.aaGenres, ok ? QStringList{u"big"_s} : QStringList{});
    // A save is pending only after OK.
    QCOMPARE(p.f.data->savePending(), ok);
    if (ok) {
        // The save runs from the event loop; the file shows the new choice.
        QTRY_VERIFY_WITH_TIMEOUT(
            p.f.read(u"GenreList.ini"_s).contains("[AAPopupMenu]\r\nCount=0\r\n0=big"), 20000);
        // cat no longer ends the section just before the AA popup section.
        QVERIFY(!p.f.read(u"GenreList.ini"_s).contains("0=cat\r\n[AAPopupMenu]"));
    }
}

void TestGenrePicker::placement_data()
{
    // Two 40×30 rects, at (-1, -1) and (-2, -2), are markers that `placement` turns into rects
    // hanging off the screen edges.
    QTest::addColumn<QRect>("dialog"); // relative to the screen's top-left; empty for none
    QTest::addColumn<QString>("where");

    QTest::newRow("centred over the dialog") << QRect(60, 50, 600, 450) << u"centred"_s;
    QTest::newRow("pulled back past the right and bottom")
        << QRect(-1, -1, 40, 30) << u"bottom-right"_s;
    QTest::newRow("pulled back past the left and top") << QRect(-2, -2, 40, 30) << u"top-left"_s;
    QTest::newRow("without a dialog on the screen's centre") << QRect() << u"screen"_s;
}

void TestGenrePicker::placement()
{
    QFETCH(QRect, dialog);
    QFETCH(QString, where);
    PickerFixture p;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget options;
    QRect wanted = dialog;
    // The rect starts 30 px left of the right edge and 20 px above the bottom, so its right edge
    // lies at screen.right()+9 and its bottom edge at screen.bottom()+9.
    if (dialog == QRect(-1, -1, 40, 30))
        wanted = QRect(screen.right() - 30, screen.bottom() - 20, 40, 30);
    else if (dialog == QRect(-2, -2, 40, 30))
        wanted = QRect(screen.left() - 10, screen.top() - 10, 40, 30);
    else if (!dialog.isNull())
        wanted.translate(screen.topLeft());
    if (!dialog.isNull()) {
        options.setGeometry(wanted);
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
    }

    // A null pointer stands for no options dialog at all.
    p.picker.placeOver(dialog.isNull() ? nullptr : &options);
    const QRect placed = p.picker.frameGeometry();
    // The picker is larger than the 40×30 dialog, so centring over an edge rect would push it off
    // the screen.
    QVERIFY(placed.width() > 40 && placed.height() > 30);
    if (where == u"centred") {
        const QRect over = options.frameGeometry();
        // The expected position is centre minus half the picker's size; for example, the dialog at
        // y = 50 with height 450 and a picker 300 high gives top = 50 + 225 − 150 = 125 past the
        // screen top.
        QCOMPARE(placed.top(), over.top() + over.height() / 2 - placed.height() / 2);
        QCOMPARE(placed.left(), over.left() + over.width() / 2 - placed.width() / 2);
    } else if (where == u"bottom-right") {
        QCOMPARE(placed.bottom(), screen.bottom());
        QCOMPARE(placed.right(), screen.right());
    } else if (where == u"top-left") {
        QCOMPARE(placed.topLeft(), screen.topLeft());
    } else {
        // Within the rounding of two halvings.
        QVERIFY(qAbs(placed.center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(placed.center().y() - screen.center().y()) <= 1);
    }
}

QTEST_MAIN(TestGenrePicker)
#include "tst_genrepicker.moc"
