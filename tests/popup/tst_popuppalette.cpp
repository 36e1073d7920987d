// The popup menu as a window of the program's own: the keys and the pointer choose as in the
// menu, the window closes when the user turns elsewhere, and a choice leaves it on screen for the
// caller to close.

#include "genres/aapreviewpopup.h"
#include "popup/popuplistmenu.h"
#include "popup/popupmenu.h"
#include "popup/popuppalette.h"
#include "popuptestdata.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using hanapot::PopupAction;
using hanapot::PopupCommand;
using hanapot::PopupListView;
using hanapot::PopupMenuModel;
using hanapot::PopupPalette;
using hanapot::test::Config;
using hanapot::test::DataFolder;
using hanapot::test::describe;
using hanapot::test::inputFor;

namespace {

QRect screenRoom()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// A palette opened without waiting, and what it reported.
struct OpenPalette {
    PopupPalette palette;
    std::optional<std::optional<PopupCommand>> result;

    bool open(PopupMenuModel &menu, const QPoint &at = {40, 30})
    {
        palette.open(menu, at,
                     [this](std::optional<PopupCommand> command) { result = std::move(command); });
        return QTest::qWaitForWindowActive(&palette);
    }

    // Presses the keys of `script` into the window, as the keyboard does: key names ("Down",
    // "Esc", "PgDown") or one character ("p"). False when the window was gone before a key.
    bool press(const QString &script)
    {
        for (const QString &token : script.split(u' ', Qt::SkipEmptyParts)) {
            if (!palette.isVisible())
                return false;
            if (token.size() == 1)
                QTest::keyClick(palette.windowHandle(), token.at(0).toLatin1());
            else
                QTest::keyClick(palette.windowHandle(), QKeySequence::fromString(token)[0].key());
        }
        return true;
    }
};

// Lines "line0", "line1", ...
QByteArray genreLines(int count)
{
    QByteArray bytes;
    bytes.reserve(count * 12);
    for (int i = 0; i < count; ++i)
        bytes += "line" + QByteArray::number(i) + "\r\n";
    return bytes;
}

// The menu of most cases. Its top level: "a&b", "(&_&)", "ax", -, お気に入り, -, 笑, (消えた),
// 空, -, [AA] 猫, -, 履歴, -, edit, -, quit.
struct SmallMenu {
    DataFolder data;
    PopupMenuModel model;

    SmallMenu()
    {
        QVERIFY(data.create({{u"Data/FaceMark/笑.txt"_s, "(^o^)\r\n-\r\n(&_&)\r\n"},
                             {u"Data/FaceMark/空.txt"_s, ""},
                             {u"Data/AA/猫/猫.lst"_s, "t1\r\nt&2\r\n"}}));
        model = hanapot::buildPopupMenu(inputFor(Config{.items = {u"a&b"_s, u"(&_&)"_s, u"ax"_s},
                                                        .favorites = {u"f1"_s, u"f&2"_s},
                                                        .history = {u"h1"_s, u"k2"_s, u"k3"_s},
                                                        .genres = {u"笑"_s, u"消えた"_s, u"空"_s},
                                                        .aaGenres = {u"猫"_s},
                                                        .pmFavorite = true,
                                                        .pmHistory = true},
                                                 data.paths));
    }
};

} // namespace

class TestPopupPalette final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chooseByKeys_data();
    void chooseByKeys();
    void longGenreIsAListToTheEnd();
    void pointerHighlightsAndClickChooses();
    void closesWhenTheUserTurnsElsewhere();
    void execLeavesTheChoiceOnScreen();
    void placement_data();
    void placement();
    void highlightedAATitleShowsItsPicture();
    void reopenedFitsWhatItShowsNow_data();
    void reopenedFitsWhatItShowsNow();
};

void TestPopupPalette::chooseByKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("first item") << u"Down Return"_s << u"text a&b"_s;
    QTest::newRow("\"&\" comes back unchanged") << u"Down Down Return"_s << u"text (&_&)"_s;
    QTest::newRow("Right on an entry without submenu does nothing")
        << u"Down Right Return"_s << u"text a&b"_s;
    QTest::newRow("a favourite") << u"Down Down Down Down Right Down Return"_s << u"text f&2"_s;
    QTest::newRow("a kaomoji; separators and the missing genre are passed over")
        << u"Down Down Down Down Down Right Down Return"_s << u"text (&_&)"_s;
    QTest::newRow("Enter opens a submenu with its first row highlighted")
        << u"Down Down Down Down Down Return Return"_s << u"text (^o^)"_s;
    QTest::newRow("an AA title carries its genre")
        << u"Down Down Down Down Down Down Down Right Down Return"_s << u"aa 猫 / t&2"_s;
    QTest::newRow("a history entry") << u"Up Up Up Right Return"_s << u"text h1"_s;
    QTest::newRow("the empty entry cannot be chosen")
        << u"Down Down Down Down Down Down Right Return Esc Esc"_s << u"nothing"_s;
    QTest::newRow("Escape on the top level closes the window") << u"Esc"_s << u"nothing"_s;
    QTest::newRow("Escape in a submenu goes back to the top level")
        << u"Down Down Down Down Right Esc Up Return"_s << u"text ax"_s;
    QTest::newRow("Left in a submenu goes back to the top level")
        << u"Down Down Down Down Right Left Up Return"_s << u"text ax"_s;
    QTest::newRow("Escape twice from a submenu closes all")
        << u"Down Down Down Down Right Esc Esc"_s << u"nothing"_s;
    QTest::newRow("Up wraps to the last entry") << u"Up Return"_s << u"quit"_s;
    QTest::newRow("Down wraps to the first entry") << u"Up Down Return"_s << u"text a&b"_s;
    QTest::newRow("End and Home") << u"End Home Down Return"_s << u"text (&_&)"_s;
    QTest::newRow("PageDown") << u"PgDown Up Return"_s << u"edit"_s;
    QTest::newRow("PageUp") << u"End PgUp Return"_s << u"text a&b"_s;
    QTest::newRow("a letter moves to the next entry starting with it")
        << u"a a Return"_s << u"text ax"_s;
    QTest::newRow("a letter goes round to the first") << u"Up a Return"_s << u"text a&b"_s;
    QTest::newRow("a letter in a submenu") << u"Up Up Up Right k k Return"_s << u"text k3"_s;
    QTest::newRow("accelerator of the edit entry") << u"p"_s << u"edit"_s;
    QTest::newRow("accelerator of the quit entry") << u"x"_s << u"quit"_s;
    QTest::newRow("no accelerator from an item's \"&\"") << u"b _ Esc"_s << u"nothing"_s;
    QTest::newRow("no accelerator of the top level in a submenu")
        << u"Up Up Up Right x Return"_s << u"text h1"_s;
}

void TestPopupPalette::chooseByKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, chosen);

    SmallMenu menu;
    OpenPalette open;
    QVERIFY(open.open(menu.model));
    QVERIFY(open.press(keys));
    QTRY_VERIFY_WITH_TIMEOUT(open.result.has_value(), 20000);
    QCOMPARE(describe(*open.result), chosen);
    // A choice stays on screen until the caller is done with it; nothing chosen, it is gone.
    QCOMPARE(open.palette.isVisible(), open.result->has_value());
    open.palette.close();
    QVERIFY(open.palette.isHidden());
}

// A genre of 100,000 kaomoji opens as a list beside the top level, within the screen; End goes
// to its last line.
void TestPopupPalette::longGenreIsAListToTheEnd()
{
    DataFolder data;
    QVERIFY(data.create({{u"Data/FaceMark/g.txt"_s, genreLines(100'000)}}));
    PopupMenuModel model =
        hanapot::buildPopupMenu(inputFor(Config{.genres = {u"g"_s}}, data.paths));
    OpenPalette open;
    QVERIFY(open.open(model));
    QVERIFY(open.press(u"Down Right"_s));
    QCOMPARE(open.palette.columnCount(), 2);
    auto *list = qobject_cast<PopupListView *>(open.palette.column(1));
    QVERIFY(list);
    QCOMPARE(list->model()->rowCount(), 100'000);
    QVERIFY(list->hasFocus());
    QVERIFY(screenRoom().contains(open.palette.frameGeometry()));
    QVERIFY(open.press(u"End Return"_s));
    QTRY_VERIFY_WITH_TIMEOUT(open.result.has_value(), 20000);
    QCOMPARE(describe(*open.result), u"text line99999"_s);
}

// The row under the pointer is highlighted; a click opens a submenu or chooses. Every column has
// a name for assistive tools.
void TestPopupPalette::pointerHighlightsAndClickChooses()
{
    SmallMenu menu;
    OpenPalette open;
    QVERIFY(open.open(menu.model));
    QWindow *window = open.palette.windowHandle();
    auto rowCentre = [&](int column, int row) {
        QListView *view = open.palette.column(column);
        return view->viewport()->mapTo(&open.palette,
                                       view->visualRect(view->model()->index(row, 0)).center());
    };
    QListView *top = open.palette.column(0);
    QTest::mouseMove(window, rowCentre(0, 2));
    QTRY_COMPARE_WITH_TIMEOUT(top->currentIndex().row(), 2, 20000);
    // 笑, then its third row.
    QTest::mouseClick(window, Qt::LeftButton, {}, rowCentre(0, 6));
    QTRY_COMPARE_WITH_TIMEOUT(open.palette.columnCount(), 2, 20000);
    QCOMPARE(open.palette.accessibleName(), u"Hanapot ポップアップメニュー"_s);
    QVERIFY(!top->accessibleName().isEmpty());
    QCOMPARE(open.palette.column(1)->accessibleName(), u"笑"_s);
    QTest::mouseClick(window, Qt::LeftButton, {}, rowCentre(1, 2));
    QTRY_VERIFY_WITH_TIMEOUT(open.result.has_value(), 20000);
    QCOMPARE(describe(*open.result), u"text (&_&)"_s);
}

// A click elsewhere, or any other window taking the keyboard, closes it without a choice.
void TestPopupPalette::closesWhenTheUserTurnsElsewhere()
{
    SmallMenu menu;
    OpenPalette open;
    QVERIFY(open.open(menu.model));
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY_WITH_TIMEOUT(open.result.has_value(), 20000);
    QCOMPARE(describe(*open.result), u"nothing"_s);
    QVERIFY(open.palette.isHidden());
}

// exec() returns with the chosen command while the window is still on screen, and the window
// stays there, whatever takes the keyboard, until the caller closes it.
void TestPopupPalette::execLeavesTheChoiceOnScreen()
{
    SmallMenu menu;
    PopupPalette palette;
    bool pressed = false;
    QMetaObject::invokeMethod(
        this,
        [&] {
            if (!QTest::qWaitForWindowActive(&palette))
                return;
            QTest::keyClick(palette.windowHandle(), Qt::Key_Down);
            QTest::keyClick(palette.windowHandle(), Qt::Key_Return);
            pressed = true;
        },
        Qt::QueuedConnection);
    const std::optional<PopupCommand> command = palette.exec(menu.model, {10, 10});
    QVERIFY(pressed);
    QCOMPARE(describe(command), u"text a&b"_s);
    QVERIFY(palette.isVisible());

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(palette.isVisible());
    palette.close();
    QVERIFY(palette.isHidden());
}

void TestPopupPalette::placement_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("exactly");

    const QRect room = screenRoom();
    QTest::newRow("where asked") << room.topLeft() + QPoint(100, 120) << true;
    QTest::newRow("moved in from outside") << room.bottomRight() + QPoint(500, 500) << false;
    QTest::newRow("centred without a point") << QPoint() << false;
}

void TestPopupPalette::placement()
{
    QFETCH(QPoint, at);
    QFETCH(bool, exactly);

    SmallMenu menu;
    OpenPalette open;
    QVERIFY(open.open(menu.model, at));
    // The widest state: a submenu open beside the top level.
    QVERIFY(open.press(u"Up Up Up Right"_s));
    QCOMPARE(open.palette.columnCount(), 2);
    const QRect shown = open.palette.frameGeometry();
    if (exactly)
        QCOMPARE(shown.topLeft(), at);
    if (at.isNull()) {
        // Centred as it opened, before the submenu widened it.
        QVERIFY(open.press(u"Esc"_s));
        const QPoint off = open.palette.frameGeometry().center() - screenRoom().center();
        QVERIFY2(off.manhattanLength() <= 2, qPrintable(u"%1,%2"_s.arg(off.x()).arg(off.y())));
    }
    QVERIFY2(
        screenRoom().contains(shown),
        qPrintable(
            u"%1,%2 %3x%4"_s.arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
}

// The picture of the highlighted AA title stands beside the window, read as the title is
// highlighted; it goes with the highlight.
void TestPopupPalette::highlightedAATitleShowsItsPicture()
{
    SmallMenu menu;
    OpenPalette open;
    open.palette.setAAPreview({.enabled = true, .font = QFont(), .paths = menu.data.paths});
    QVERIFY(open.open(menu.model));
    QVERIFY(menu.data.create({{u"Data/AA/猫/t1.txt"_s, "/\\_/\\\r\n(o.o)\r\n"}}));
    auto shown = [&open] {
        const hanapot::AAPreviewPopup *preview = open.palette.aaPreview();
        return preview != nullptr && preview->isVisible() ? preview->picture()->text() : QString();
    };

    // Opening the submenu highlights t1.
    QVERIFY(open.press(u"Down Down Down Down Down Down Down Right"_s));
    QCOMPARE(shown(), u"/\\_/\\\n(o.o)"_s);
    QVERIFY(!open.palette.aaPreview()->frameGeometry().intersects(open.palette.frameGeometry()));
    QVERIFY(open.palette.isActiveWindow());
    // t&2 has no file: nothing.
    QVERIFY(open.press(u"Down"_s));
    QCOMPARE(shown(), QString());
    QVERIFY(open.press(u"Up"_s));
    QCOMPARE(shown(), u"/\\_/\\\n(o.o)"_s);
    QVERIFY(open.press(u"Left"_s));
    QCOMPARE(shown(), QString());

    // Switched off, nothing shows.
    open.palette.setAAPreview({});
    QVERIFY(open.press(u"Right"_s));
    QCOMPARE(open.palette.column(1)->currentIndex().row(), 0);
    QCOMPARE(shown(), QString());
}

// The window is kept from one opening to the next; reopened, it is as large as what it shows now.
void TestPopupPalette::reopenedFitsWhatItShowsNow_data()
{
    QTest::addColumn<bool>("largerFont");
    QTest::newRow("the font grew") << true;
    QTest::newRow("a caption grew") << false;
}

void TestPopupPalette::reopenedFitsWhatItShowsNow()
{
    QFETCH(bool, largerFont);

    SmallMenu menu;
    OpenPalette open;
    QVERIFY(open.open(menu.model));
    const QSize before = open.palette.column(0)->size();
    open.palette.close();
    QVERIFY(open.palette.isHidden());
    if (largerFont) {
        QFont font = open.palette.font();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 2);
        else
            font.setPixelSize(font.pixelSize() * 2);
        open.palette.setFont(font);
    } else {
        menu.model.entries.front().caption += u"、それからもっと長くなった見出し"_s;
    }
    open.result.reset();
    QVERIFY(open.open(menu.model));
    const QSize after = open.palette.column(0)->size();
    QVERIFY2(after.width() > before.width(),
             qPrintable(u"%1 -> %2"_s.arg(before.width()).arg(after.width())));
    if (largerFont)
        QVERIFY2(after.height() > before.height(),
                 qPrintable(u"%1 -> %2"_s.arg(before.height()).arg(after.height())));
}

QTEST_MAIN(TestPopupPalette)
#include "tst_popuppalette.moc"
