// The main window as a window: where it opens, its size, its layer above other windows, the
// boxes and dialogs it opens, dragging in its lists and what a screen reader learns of it.

#include "common/widgetprobes.h"
#include "lists/addeditdialogs.h"
#include "program/programfixture.h"
#include "widgets/itemlistview.h"
#include "widgets/listdelegate.h"
#include "widgets/messageboxes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using hanapot::Conductor;
using hanapot::TfrmMain;
using hanapot::platform::FakeWindowLayer;
using hanapot::test::dragInList;
using hanapot::test::Fixture;
using hanapot::test::onModal;
using hanapot::test::unnamedControls;

namespace {

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The value of `key` in the [Window] section of the settings file as written.
QByteArray windowKey(const Fixture &f, const QByteArray &key)
{
    const QList<QByteArray> lines = f.read(u"hanapot.ini"_s).split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(QByteArray(key + '=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

void showAndWait(TfrmMain &w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

} // namespace

class TestMainWindowShell final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedGeometryIsBroughtOnScreen_data();
    void storedGeometryIsBroughtOnScreen();
    void showingAloneChangesNoStoredValue();
    void minimumSizeKeepsEveryButtonWhole();
    void firstShowingLaysOutTheTabsAndTheStartPage_data();
    void firstShowingLaysOutTheTabsAndTheStartPage();
    void largerDesktopFontGrowsTheTabsAndRows();
    void translucencyNeverHidesTheWindow_data();
    void translucencyNeverHidesTheWindow();
    void stayOnTopSwitchesInPlace();
    void dialogsDropTheLayerWhileOpen();
    void boxesOpenAboveTheWindowTheyConcern();
    void historyPressLeavesClearingEnabled_data();
    void historyPressLeavesClearingEnabled();
    void dragsReorderOnlyWhereTheOrderIsSaved_data();
    void dragsReorderOnlyWhereTheOrderIsSaved();
    void everyControlHasAnAccessibleName();
};

void TestMainWindowShell::storedGeometryIsBroughtOnScreen_data()
{
    QTest::addColumn<QByteArray>("window");
    QTest::newRow("huge size") << "Left=10\r\nTop=10\r\nWidth=2147483647\r\nHeight=2147483647"_ba;
    QTest::newRow("top far below") << "Left=10\r\nTop=0x7FFFFFFF\r\nWidth=320\r\nHeight=310"_ba;
    QTest::newRow("top far above") << "Left=10\r\nTop=-5000\r\nWidth=320\r\nHeight=310"_ba;
    QTest::newRow("left far right") << "Left=2147483647\r\nTop=10\r\nWidth=320\r\nHeight=310"_ba;
    QTest::newRow("everything extreme")
        << "Left=-2147483648\r\nTop=2147483647\r\nWidth=2147483647\r\nHeight=-2147483648"_ba;
}

// Whatever the settings say, the window opens on the monitor, no larger than it, and the
// corrected place and size are what is saved.
void TestMainWindowShell::storedGeometryIsBroughtOnScreen()
{
    QFETCH(QByteArray, window);
    Fixture f("[Window]\r\nPosSave=1\r\n"_ba + window + "\r\n"_ba);
    TfrmMain &w = *f.window;
    showAndWait(w);
    const QRect screen = screenArea();
    const QRect frame = w.frameGeometry();
    // The frame is no larger than the monitor, and its top edge, where the title bar is, lies
    // on it.
    QVERIFY(frame.width() <= screen.width() && frame.height() <= screen.height());
    QVERIFY(frame.top() >= screen.top() && frame.top() + 20 <= screen.bottom());
    QVERIFY(frame.left() >= screen.left() && frame.left() + 48 <= screen.right());
    QVERIFY(w.width() >= 250 && w.height() >= 296);

    f.data->saveAll();
    const int left = windowKey(f, "Left").toInt();
    const int top = windowKey(f, "Top").toInt();
    const int width = windowKey(f, "Width").toInt();
    const int height = windowKey(f, "Height").toInt();
    QVERIFY(width <= screen.width() && height <= screen.height());
    QVERIFY(top >= screen.top() && top + 20 <= screen.bottom());
    QVERIFY(left >= screen.left() && left + 48 <= screen.right());
}

// Showing and hiding the window, with nothing moved or resized, leaves the stored place and
// size as they were read, even where the window snaps its height to whole list rows.
void TestMainWindowShell::showingAloneChangesNoStoredValue()
{
    Fixture f("[Window]\r\nPosSave=1\r\nLeft=31\r\nTop=47\r\nWidth=333\r\nHeight=311\r\n"_ba);
    TfrmMain &w = *f.window;
    showAndWait(w);
    w.hide();
    showAndWait(w);
    f.data->saveAll();
    QCOMPARE(windowKey(f, "Left"), "31"_ba);
    QCOMPARE(windowKey(f, "Top"), "47"_ba);
    QCOMPARE(windowKey(f, "Width"), "333"_ba);
    QCOMPARE(windowKey(f, "Height"), "311"_ba);

    // A real move is kept.
    w.move(w.pos() + QPoint(20, 10));
    f.data->saveAll();
    QCOMPARE(windowKey(f, "Left"), "51"_ba);
    QCOMPARE(windowKey(f, "Top"), "57"_ba);
}

void TestMainWindowShell::minimumSizeKeepsEveryButtonWhole()
{
    Fixture f;
    TfrmMain &w = *f.window;
    QCOMPARE(w.minimumSize(), QSize(250, 296));
    showAndWait(w);
    w.resize(100, 100);
    QVERIFY(w.width() >= 250 && w.height() >= 296);
    for (int tab = 0; tab < w.pcMain->count(); ++tab) {
        f.showTab(tab);
        QApplication::processEvents();
        const QList<QToolButton *> buttons = w.pcMain->widget(tab)->findChildren<QToolButton *>();
        for (const QToolButton *b : buttons) {
            if (b->minimumHeight() == b->maximumHeight())
                continue; // made that size on purpose
            QVERIFY2(b->height() >= b->sizeHint().height(),
                     qPrintable(u"tab %1: %2 is %3 px high"_s.arg(tab)
                                    .arg(b->accessibleName())
                                    .arg(b->height())));
        }
    }
}

// The window is built at start but laid out only when first shown: the tabs are measured then,
// and the page it opens on, whichever it is, fills the space under them.
void TestMainWindowShell::firstShowingLaysOutTheTabsAndTheStartPage_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("favourites") << 0;
    QTest::newRow("kaomoji") << 1;
    QTest::newRow("AA") << 2;
    QTest::newRow("history") << 3;
}

void TestMainWindowShell::firstShowingLaysOutTheTabsAndTheStartPage()
{
    QFETCH(int, tab);
    Fixture f("[Other]\r\nTabGenreSave=1\r\nTabIndex="_ba + QByteArray::number(tab) + "\r\n"_ba);
    TfrmMain &w = *f.window;
    QCOMPARE(w.pcMain->currentIndex(), tab);
    showAndWait(w);
    QApplication::processEvents();

    const QTabBar *bar = w.pcMain->tabBar();
    QVERIFY(bar->height() >= bar->fontMetrics().height());
    int right = 0;
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        QVERIFY2(r.width() > bar->fontMetrics().horizontalAdvance(bar->tabText(i)),
                 qPrintable(bar->tabText(i)));
        QVERIFY(r.left() >= right);
        right = r.right() + 1;
    }

    const hanapot::ItemListView *lists[] = {w.lbFavorite, w.lbKaomoji, w.lbAA, w.lbHistory};
    const hanapot::ItemListView *list = lists[tab];
    QVERIFY(list->isVisible());
    const QRect inWindow(list->mapTo(&w, QPoint(0, 0)), list->size());
    QVERIFY(inWindow.top() >= bar->mapTo(&w, QPoint(0, bar->height())).y());
    QVERIFY(w.rect().contains(inWindow));
    QVERIFY(list->height() > 5 * hanapot::ListRowDelegate::RowHeight);
    QVERIFY(list->width() > w.width() / 2);
}

void TestMainWindowShell::translucencyNeverHidesTheWindow_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("alpha");
    QTest::newRow("60") << "60"_ba << 153;
    QTest::newRow("0") << "0"_ba << 26;
    QTest::newRow("negative") << "-100"_ba << 26;
    QTest::newRow("above 100") << "1000"_ba << 255;
}

void TestMainWindowShell::translucencyNeverHidesTheWindow()
{
    QFETCH(QByteArray, value);
    QFETCH(int, alpha);
    Fixture f("[Window]\r\nAlphaBlend=1\r\nAlphaBlendMain=1\r\nAlphaBlendValue="_ba + value +
              "\r\n"_ba);
    QCOMPARE(qRound(f.window->windowOpacity() * 255), alpha);
}

// Stay-on-top is a hint before the window first shows; afterwards the layer is switched through
// the platform, and the window is neither recreated nor hidden.
void TestMainWindowShell::stayOnTopSwitchesInPlace()
{
    Fixture f("[Window]\r\nStayOnTop=1\r\n"_ba);
    TfrmMain &w = *f.window;
    Conductor &program = *f.program;
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(program.windowsKeptOnTop());
    showAndWait(w);
    QVERIFY(f.layer.switches.isEmpty());
    const WId id = w.winId();

    program.setStayOnTop(false);
    QCOMPARE(f.layer.switches, (QList<FakeWindowLayer::Switch>{{id, false}}));
    QVERIFY(!program.windowsKeptOnTop());
    QVERIFY(w.isVisible());
    QCOMPARE(w.winId(), id);
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // the flags stay as created

    // Hidden and shown again, the window is mapped with its first layer; the switch is repeated.
    w.hide();
    showAndWait(w);
    QTRY_COMPARE_WITH_TIMEOUT(f.layer.switches.size(), 2, 20000);
    QCOMPARE(f.layer.switches.last(), (FakeWindowLayer::Switch{id, false}));
    QCOMPARE(w.winId(), id);
}

// While a dialog of the main window is open, the stay-on-top window steps down so the dialog can
// come in front of it, and goes back up afterwards.
void TestMainWindowShell::dialogsDropTheLayerWhileOpen()
{
    Fixture f("[Window]\r\nStayOnTop=1\r\n"_ba);
    TfrmMain &w = *f.window;
    Conductor &program = *f.program;
    showAndWait(w);
    const WId id = w.winId();
    f.showTab(1);
    f.data->kaomoji().setSelectedIndex(0);
    bool keptAboveWhileOpen = true;
    QWidget *dialogParent = nullptr;
    onModal<hanapot::TfrmEdit>([&](hanapot::TfrmEdit &dialog) {
        keptAboveWhileOpen = program.windowsKeptOnTop();
        dialogParent = dialog.parentWidget();
        dialog.reject();
    });
    w.mnuEdit->trigger();
    QVERIFY(!keptAboveWhileOpen);
    QCOMPARE(dialogParent, &w);
    QCOMPARE(f.layer.switches, (QList<FakeWindowLayer::Switch>{{id, false}, {id, true}}));
    QVERIFY(program.windowsKeptOnTop());
}

// A box opens over the dialog that is open, else over the main window while it is shown, and is
// kept above other windows while the main window is.
void TestMainWindowShell::boxesOpenAboveTheWindowTheyConcern()
{
    Fixture f;
    TfrmMain &w = *f.window;
    bool keptAbove = true;
    hanapot::MessageBoxes boxes;
    boxes.setOwner(&w, [&keptAbove] { return keptAbove; });
    QCOMPARE(boxes.boxParent(), nullptr); // the main window is hidden

    showAndWait(w);
    QWidget *parent = nullptr;
    bool boxAbove = false;
    auto answerYes = [&] {
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            parent = box->parentWidget();
            boxAbove = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            box->button(QMessageBox::Yes)->click();
        });
    };
    answerYes();
    QCOMPARE(boxes.ask(u"「f1」 を削除しますか？"_s, u"Hanapot"_s),
             hanapot::UserMessages::Answer::Yes);
    QCOMPARE(parent, &w);
    QVERIFY(boxAbove);

    // From inside a dialog: over the dialog.
    keptAbove = false;
    QDialog dialog(&w);
    QWidget *parentInDialog = nullptr;
    QTimer::singleShot(0, [&] {
        answerYes();
        boxes.ask(u"?"_s, u"Hanapot"_s);
        parentInDialog = parent;
        dialog.reject();
    });
    dialog.exec();
    QCOMPARE(parentInDialog, &dialog);
    QVERIFY(!boxAbove);
}

void TestMainWindowShell::historyPressLeavesClearingEnabled_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::addColumn<bool>("belowLastRow");
    // delete, delete all, and the menu's delete and delete all
    QTest::addColumn<QList<bool>>("enabled");
    QTest::newRow("press on a row") << "h1\r\nh2\r\n"_ba << false << QList{true, true, true, true};
    QTest::newRow("press below the last row")
        << "h1\r\nh2\r\n"_ba << true << QList{false, true, false, true};
    QTest::newRow("empty history") << ""_ba << true << QList{false, false, false, false};
}

void TestMainWindowShell::historyPressLeavesClearingEnabled()
{
    QFETCH(QByteArray, history);
    QFETCH(bool, belowLastRow);
    QFETCH(QList<bool>, enabled);
    Fixture f;
    f.write(u"Data/Other/履歴.txt"_s, history);
    f.data->load();
    TfrmMain &w = *f.window;
    f.showTab(3);
    showAndWait(w);
    const int row = hanapot::ListRowDelegate::RowHeight;
    const QPoint at(20, belowLastRow ? row * f.data->history().count() + row / 2 : row / 2);
    QTest::mousePress(w.lbHistory->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.lbHistory->viewport(), Qt::LeftButton, {}, at);
    Q_EMIT w.pmHistory->aboutToShow();
    const QList<bool> actual{w.sbDelete3->isEnabled(), w.sbHistoryAllDelete->isEnabled(),
                             w.mnuHistoryDelete->isEnabled(), w.mnuHitstoryAllDelete->isEnabled()};
    QCOMPARE(actual, enabled);
}

void TestMainWindowShell::dragsReorderOnlyWhereTheOrderIsSaved_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("moveBy"); // pixels down from the press on the first row
    QTest::addColumn<QStringList>("order");
    QTest::newRow("favourites, 5 pixels: a drag") << 0 << 5 << QStringList{u"f2"_s, u"f1"_s};
    // Still within the first row: a drag onto its own row moves nothing.
    QTest::newRow("favourites, 4 pixels: no drag") << 0 << 4 << QStringList{u"f1"_s, u"f2"_s};
    QTest::newRow("AA titles, 5 pixels: a drag") << 2 << 5 << QStringList{u"a2"_s, u"a1"_s};
    QTest::newRow("history: never") << 3 << 5 << QStringList{u"h1"_s, u"h2"_s};
}

// A drag starts at 5 pixels; the history keeps its order.
void TestMainWindowShell::dragsReorderOnlyWhereTheOrderIsSaved()
{
    QFETCH(int, tab);
    QFETCH(int, moveBy);
    QFETCH(QStringList, order);
    Fixture f;
    TfrmMain &w = *f.window;
    hanapot::TItemList &list = tab == 0   ? f.data->favorites()
                               : tab == 2 ? f.data->aaTitles()
                                          : f.data->history();
    if (tab == 2)
        list.setContent({{u"a1"_s, u"a2"_s}, hanapot::TextEncoding::Cp932});
    if (tab == 3)
        list.setContent({{u"h1"_s, u"h2"_s}, hanapot::TextEncoding::Cp932});
    f.showTab(tab);
    showAndWait(w);
    hanapot::ItemListView &view = tab == 0 ? *w.lbFavorite : tab == 2 ? *w.lbAA : *w.lbHistory;
    const int row = hanapot::ListRowDelegate::RowHeight;
    // Pressed near the bottom of the first row, the 5-pixel move ends on the second row.
    const QPoint from(20, row - 4);
    int dragMoves = 0;
    connect(&view, &hanapot::ItemListView::dragMoved, this, [&dragMoves] { ++dragMoves; });
    dragInList(view, from, from + QPoint(0, moveBy));
    QCOMPARE(list.items(), order);
    QCOMPARE(dragMoves > 0, tab != 3 && moveBy >= 5);
}

void TestMainWindowShell::everyControlHasAnAccessibleName()
{
    Fixture f;
    TfrmMain &w = *f.window;
    showAndWait(w);
    for (int tab = 0; tab < w.pcMain->count(); ++tab) {
        f.showTab(tab);
        const QStringList unnamed = unnamedControls(w);
        QVERIFY2(unnamed.isEmpty(), qPrintable(u"tab %1: "_s.arg(tab) + unnamed.join(u", "_s)));
    }

    f.showTab(1);
    f.data->kaomoji().setSelectedIndex(0);
    hanapot::TfrmAdd add(
        hanapot::ItemTarget::forTab(1, f.data->favorites(), f.data->kaomoji(), f.data->genreName()),
        0, f.messages, &w);
    add.show();
    QCOMPARE(unnamedControls(add), QStringList{});
    add.CheckBox->click(); // the many-items box
    QVERIFY(add.Memo->isVisible());
    QCOMPARE(unnamedControls(add), QStringList{});

    hanapot::TfrmEdit edit(
        hanapot::ItemTarget::forTab(1, f.data->favorites(), f.data->kaomoji(), f.data->genreName()),
        f.messages, &w);
    edit.show();
    QCOMPARE(unnamedControls(edit), QStringList{});
}

// With a larger desktop font the window draws in it: every tab fits the tab bar, the genre box
// shows its text whole, and the lists still show whole rows, of the larger font's height.
void TestMainWindowShell::largerDesktopFontGrowsTheTabsAndRows()
{
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPixelSize(22);
    QApplication::setFont(large);
    const auto restore = qScopeGuard([&desktop] { QApplication::setFont(desktop); });
    Fixture f("[Other]\r\nTabGenreSave=1\r\nTabIndex=1\r\n"_ba);
    TfrmMain &w = *f.window;
    showAndWait(w);
    QApplication::processEvents();

    QCOMPARE(QFontInfo(w.lbKaomoji->font()).pixelSize(), 22);
    const QTabBar *bar = w.pcMain->tabBar();
    const QRect last = bar->tabRect(bar->count() - 1);
    QVERIFY2(last.right() < bar->width(),
             qPrintable(u"%1 of %2"_s.arg(last.right()).arg(bar->width())));
    QVERIFY(w.cbMain->height() >= w.cbMain->fontMetrics().height());

    const int row = hanapot::ListRowDelegate::rowHeight(w.lbKaomoji->font());
    QVERIFY(row >= w.lbKaomoji->fontMetrics().height());
    QCOMPARE((w.lbFavorite->height() - 2 * w.lbFavorite->frameWidth()) % row, 0);
    for (const hanapot::ItemListView *list : {w.lbKaomoji, w.lbFavorite})
        QVERIFY(w.rect().contains(QRect(list->mapTo(&w, QPoint(0, 0)), list->size())));
    QCOMPARE(w.lbKaomoji->visualRect(f.data->kaomoji().index(1)).top(), row);
}

QTEST_MAIN(TestMainWindowShell)
#include "tst_mainwindowshell.moc"
