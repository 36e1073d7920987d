// The About box, the help command and the support links: what the box shows, which addresses go
// to the desktop, and where the box opens.

#include "platform/fake/fakedesktopservices.h"
#include "program/programfixture.h"
#include "windows/aboutbox.h"
#include "windows/buildinfo.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

using namespace Qt::Literals::StringLiterals;
using hanapot::Conductor;
using hanapot::LinkLabel;
using hanapot::TfrmMain;
using hanapot::TfrmVersion;
using hanapot::platform::FakeDesktopServices;
using hanapot::test::FakeMessages;
using hanapot::test::Fixture;
using hanapot::test::onModal;

namespace {

QString homePage()
{
    // Tests compare against the build's constant, not a literal, so they follow whatever address
    // the build carries.
    return QString::fromUtf16(hanapot::buildinfo::HomePage);
}

QString mail()
{
    // The bare address; callers that expect a mail link add the mailto: scheme themselves.
    return QString::fromUtf16(hanapot::buildinfo::Mail);
}

QRect screenGeometry()
{
    // Every placement check in this file is measured against the primary screen only.
    return QGuiApplication::primaryScreen()->geometry();
}

void showAndWait(QWidget &w)
{
    w.show();
    // A failed QVERIFY in this helper records the failure and returns from the helper alone, so
    // the calling test carries on past it.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
}

QStringList labelTexts(const QWidget &box)
{
    QStringList texts;
    // findChildren searches the whole tree, so labels inside the group box are collected as well.
    for (const QLabel *label : box.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// Centred on the screen, give or take the width of a window frame.
bool centredOnTheScreen(const QRect &window)
{
    // For example, a frame centred at (962,541) on a screen centred at (959,539) gives an offset
    // of (3,2), within the 4 px allowed, so the box counts as centred.
    const QPoint offset = window.center() - screenGeometry().center();
    if (qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4)
        return true;
    // The offset is printed so that a failed check shows how far off the box was.
    qWarning("%d,%d from the screen's centre", offset.x(), offset.y());
    return false;
}

// How a link is followed.
enum class Activation { Click, Return, Enter, Space };

} // namespace

// QtTest runs each private slot as a test in the order declared, and feeds the rows of a slot
// ending in _data to the slot of the same name.
class TestAboutBox final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsNameVersionCreditsAndAddresses();
    void linksLookLikeLinks();
    void linksOpenTheirAddresses_data();
    void linksOpenTheirAddresses();
    void strayPressesOpenNothing();
    void okClosesTheBox();
    void supportCommandsOpenTheAddresses();
    void helpOpensThePage();
    void missingHelpWarns();
    void helpWithoutDesktopDoesNothing();
    void trayOpensTheBoxHeldOpenAndBelowOtherLayers();
    void trayOpensTheBoxCentredWhileHidden();
    void trayCommandWhileTheBoxIsOpenDoesNothing();
    void overADialogCentred();
    void overADialogKeptOnTheMonitor_data();
    void overADialogKeptOnTheMonitor();
    void overAHiddenDialogCentredOnTheScreen();
};

void TestAboutBox::showsNameVersionCreditsAndAddresses()
{
    // No desktop is given, since this test follows no link.
    TfrmVersion box(nullptr);
    QCOMPARE(box.windowTitle(), u"バージョン情報"_s);
    QCOMPARE(box.lblName->text(), u"Hanapot"_s);
    QVERIFY(box.lblName->font().bold());
    // deviceIndependentSize divides by the pixmap's device pixel ratio, so 32x32 holds on high-DPI
    // screens too.
    QCOMPARE(box.imgIcon->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));

    const QString version = box.lblVersion->text();
    // The text must match the build's constants exactly; the pattern below then pins its form
    // independently of what those constants hold.
    QCOMPARE(version,
             u"Version %1  (%2)"_s.arg(QString::fromUtf16(hanapot::buildinfo::Version),
                                       QString::fromUtf16(hanapot::buildinfo::ReleaseDate)));
    // Two blanks before the parenthesis, a version of numbers and a date of the release.
    QVERIFY2(QRegularExpression(u"^Version \\d+\\.\\d+\\.\\d+  \\(\\d{4}/\\d{2}/\\d{2}\\)$"_s)
                 .match(version)
                 .hasMatch(),
             qPrintable(version));

    const auto groups = box.findChildren<QGroupBox *>();
    // Exactly one group box, holding the credits.
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first()->title(), u"Special Thanks"_s);
    // One credit label per credit of the build; the cast gives QCOMPARE two values of the same
    // type.
    QCOMPARE(box.lblCredits.size(), qsizetype(hanapot::buildinfo::Credits.size()));
    for (const LinkLabel *credit : std::as_const(box.lblCredits)) {
        QVERIFY(groups.first()->isAncestorOf(credit));
        QVERIFY(!credit->text().isEmpty());
        // Every credit link must use the https scheme; the failure message shows the offending
        // URL.
        QVERIFY2(credit->url().scheme() == u"https"_s, qPrintable(credit->url().toString()));
    }

    const QStringList texts = labelTexts(box);
    QVERIFY(texts.contains(u"WebSite :"_s));
    QVERIFY(texts.contains(u"E-mail :"_s));
    QCOMPARE(box.lblHomePage->text(), homePage());
    QCOMPARE(box.lblMail->text(), mail());
    QCOMPARE(box.btnOK->text(), u"OK"_s);
    QVERIFY(box.btnOK->isDefault());

    // One size, that of its contents.
    showAndWait(box);
    // Checked after showing, once the layout is active: SetFixedSize locks the dialog to its size
    // hint, so minimum, maximum and actual size all agree.
    QCOMPARE(box.layout()->sizeConstraint(), QLayout::SetFixedSize);
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QCOMPARE(box.size(), box.minimumSize());
    // OK holding the focus after showing is what lets Return close the box in okClosesTheBox.
    QVERIFY(box.btnOK->hasFocus());
}

void TestAboutBox::linksLookLikeLinks()
{
    TfrmVersion box(nullptr);
    // The links take the theme's link colour: a fixed navy would vanish on a dark window.
    QPalette dark = box.palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    // setPalette on the box propagates to its child labels, so each link must read its colour from
    // the palette it inherits.
    box.setPalette(dark);
    // A copy of the credit list; appending the two address links leaves the box's own list
    // unchanged.
    QList<LinkLabel *> links = box.lblCredits;
    links << box.lblHomePage << box.lblMail;
    QSet<QString> names;
    for (LinkLabel *link : std::as_const(links)) {
        QCOMPARE(link->palette().color(link->foregroundRole()), dark.color(QPalette::Link));
        QVERIFY(link->font().underline());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        // focusPolicy is a set of flags: TabFocus or StrongFocus both pass.
        QVERIFY(link->focusPolicy() & Qt::TabFocus);
        // A screen reader tells the links apart by their names.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(link);
        QVERIFY(accessible);
        const QString name = accessible->text(QAccessible::Name);
        QVERIFY(!name.isEmpty());
        // The set collects the names seen so far; a repeated name fails and is printed.
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
    }
    QCOMPARE(box.lblHomePage->accessibleName(), u"WebSite"_s);
    QCOMPARE(box.lblMail->accessibleName(), u"E-mail"_s);
}

void TestAboutBox::linksOpenTheirAddresses_data()
{
    // The link is named by a key and looked up in the test, since no label exists before the box
    // is built.
    QTest::addColumn<QString>("link");
    QTest::addColumn<Activation>("activation");
    QTest::addColumn<QUrl>("url");

    const QUrl web(homePage());
    const QUrl mailTo(u"mailto:"_s + mail());
    QTest::newRow("web, click") << u"home"_s << Activation::Click << web;
    QTest::newRow("web, Return") << u"home"_s << Activation::Return << web;
    QTest::newRow("web, Space") << u"home"_s << Activation::Space << web;
    QTest::newRow("mail, click") << u"mail"_s << Activation::Click << mailTo;
    QTest::newRow("mail, keypad Enter") << u"mail"_s << Activation::Enter << mailTo;
    // A build may credit nothing.
    if (hanapot::buildinfo::Credits.empty())
        return;
    // Only the first credit is tried; the others are checked for form alone.
    const hanapot::buildinfo::Credit first = hanapot::buildinfo::Credits.front();
    const QUrl credit(QString::fromUtf16(first.url));
    QTest::newRow("credit, click") << u"credit"_s << Activation::Click << credit;
    QTest::newRow("credit, Return") << u"credit"_s << Activation::Return << credit;
}

void TestAboutBox::linksOpenTheirAddresses()
{
    QFETCH(QString, link);
    QFETCH(Activation, activation);
    QFETCH(QUrl, url);

    FakeDesktopServices desktop;
    TfrmVersion box(&desktop);
    showAndWait(box);
    // Any key other than home or mail picks the first credit label; credit rows are added only
    // when the build lists credits, so the list has a first element.
    LinkLabel *label = link == u"home"_s   ? box.lblHomePage
                       : link == u"mail"_s ? box.lblMail
                                           : box.lblCredits.first();
    switch (activation) {
    case Activation::Click:
        // The position is in the label's own coordinates, at the centre of its rectangle.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        break;
    case Activation::Return:
        QTest::keyClick(label, Qt::Key_Return);
        break;
    case Activation::Enter:
        // KeypadModifier marks the keypad Enter key, which differs from Return.
        QTest::keyClick(label, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Activation::Space:
        QTest::keyClick(label, Qt::Key_Space);
        break;
    }
    // Comparing whole lists fails if the link opens nothing or opens its address twice.
    QCOMPARE(desktop.opened, QList<QUrl>{url});
    // Enter on a link follows the link; it does not reach the box's default button.
    QVERIFY(box.isVisible());
    // result() is 0 both before any close and after a reject; it rules out Accepted (1), while the
    // visibility check shows the box is still open.
    QCOMPARE(box.result(), 0);
}

void TestAboutBox::strayPressesOpenNothing()
{
    FakeDesktopServices desktop;
    TfrmVersion box(&desktop);
    showAndWait(box);
    LinkLabel *label = box.lblHomePage;
    // Pressed on the link and released away from it.
    QTest::mousePress(label, Qt::LeftButton, {}, label->rect().center());
    // The release lands 40 px below and to the right of the label, outside its rectangle, so no
    // click is completed.
    QTest::mouseRelease(label, Qt::LeftButton, {}, label->rect().bottomRight() + QPoint(40, 40));
    // The right button.
    QTest::mouseClick(label, Qt::RightButton, {}, label->rect().center());
    // Ctrl+Return is not a plain Return.
    QTest::keyClick(label, Qt::Key_Return, Qt::ControlModifier);
    // None of the three gestures above may hand an address to the desktop.
    QVERIFY(desktop.opened.isEmpty());
}

void TestAboutBox::okClosesTheBox()
{
    // Both boxes share this desktop, so the final check covers both; each box is destroyed at the
    // end of its own block.
    FakeDesktopServices desktop;
    {
        TfrmVersion box(&desktop);
        showAndWait(box);
        QTest::mouseClick(box.btnOK, Qt::LeftButton);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }
    {
        // OK has the focus when the box opens: Enter closes it.
        TfrmVersion box(&desktop);
        showAndWait(box);
        // Return goes to whichever widget holds the focus, which
        // showsNameVersionCreditsAndAddresses found to be OK.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }
    QVERIFY(desktop.opened.isEmpty());
}

void TestAboutBox::supportCommandsOpenTheAddresses()
{
    Fixture f;
    FakeDesktopServices desktop;
    // The program's commands hand their addresses to this fake, which records them in opened.
    f.program->setDesktopServices(&desktop);
    // The support submenu of the tray menu, as the user picks its entries.
    QCOMPARE(f.program->mnuSupport->actions(),
             (QList<QAction *>{f.program->mnuMail, f.program->mnuHomePage}));
    f.program->mnuHomePage->trigger();
    f.program->mnuMail->trigger();
    // The order follows the triggers: home page first, then mail.
    QCOMPARE(desktop.opened, (QList<QUrl>{QUrl(homePage()), QUrl(u"mailto:"_s + mail())}));
    // The mail link carries the address as its path, with nothing taken as a host.
    QCOMPARE(QUrl(u"mailto:"_s + mail()).path(), mail());
    QVERIFY(f.messages.shown.isEmpty());
}

void TestAboutBox::helpOpensThePage()
{
    // The fixture's second argument writes a help page into the fixture's folder.
    Fixture f({}, [](const Fixture &fixture) {
        QDir().mkpath(fixture.dir.filePath(u"help"_s));
        fixture.write(u"help/index.html"_s, "<html><body>Hanapot</body></html>");
    });
    FakeDesktopServices desktop;
    f.program->setDesktopServices(&desktop);
    f.program->mnuHelp->trigger();
    QCOMPARE(desktop.opened.size(), 1);
    const QUrl url = desktop.opened.first();
    QVERIFY(url.isLocalFile());
    // canonicalFilePath resolves symbolic links and relative steps, so two spellings of the same
    // file compare equal.
    QCOMPARE(QFileInfo(url.toLocalFile()).canonicalFilePath(),
             QFileInfo(f.dir.filePath(u"help/index.html"_s)).canonicalFilePath());
    QVERIFY(f.messages.shown.isEmpty());
    // The main window is not left held open after the page is handed over.
    QVERIFY(!f.program->FHoldOpen);
}

void TestAboutBox::missingHelpWarns()
{
    Fixture f;
    FakeDesktopServices desktop;
    f.program->setDesktopServices(&desktop);
    // A folder where the page should be is no page either.
    QVERIFY(QDir().mkpath(f.dir.filePath(u"help/index.html"_s)));
    bool heldOpenWhileShown = false;
    // The hook runs while the warning is on show, the only moment the hold can be observed.
    f.messages.whileShown = [&](const FakeMessages::Shown &) {
        heldOpenWhileShown = f.program->FHoldOpen;
    };
    f.program->mnuHelp->trigger();
    QCOMPARE(f.messages.shown.size(), 1);
    const FakeMessages::Shown &shown = f.messages.shown.first();
    QCOMPARE(shown.text, u"ヘルプファイルが見つかりません。"_s);
    QCOMPARE(shown.caption, u"Hanapot"_s);
    QCOMPARE(shown.icon, hanapot::UserMessages::Icon::Warning);
    QVERIFY(heldOpenWhileShown);
    // Held open during the warning and released once it closes.
    QVERIFY(!f.program->FHoldOpen);
    QVERIFY(desktop.opened.isEmpty());
}

// Without a desktop to hand addresses to, the commands do nothing and do not fail.
void TestAboutBox::helpWithoutDesktopDoesNothing()
{
    Fixture f({}, [](const Fixture &fixture) {
        QDir().mkpath(fixture.dir.filePath(u"help"_s));
        fixture.write(u"help/index.html"_s, "<html></html>");
    });
    // No desktop services are set on this fixture; even with a help page present, the three
    // commands show no message.
    f.program->mnuHelp->trigger();
    f.program->mnuHomePage->trigger();
    f.program->mnuMail->trigger();
    QVERIFY(f.messages.shown.isEmpty());
}

void TestAboutBox::trayOpensTheBoxHeldOpenAndBelowOtherLayers()
{
    // The settings text turns on StayOnTop, which the check below confirms before the box opens.
    Fixture f("[Window]\r\nStayOnTop=1\r\n"_ba);
    TfrmMain &w = *f.window;
    Conductor &program = *f.program;
    FakeDesktopServices desktop;
    program.setDesktopServices(&desktop);
    w.move(screenGeometry().topLeft() + QPoint(60, 40));
    showAndWait(w);
    QVERIFY(program.windowsKeptOnTop());

    bool heldOpen = false;
    bool keptOnTop = true;
    QWidget *parent = nullptr;
    QPoint at;
    bool linkOpened = false;
    // The callback runs while the box is open; it copies what it sees into the locals, which are
    // checked after the trigger returns.
    onModal<TfrmVersion>([&](TfrmVersion &box) {
        heldOpen = program.FHoldOpen;
        // While the box is open the windows are no longer kept on top, so the box is not hidden
        // behind them.
        keptOnTop = program.windowsKeptOnTop();
        parent = box.parentWidget();
        at = box.frameGeometry().topLeft();
        // The box hands its links to the main window's desktop.
        QTest::mouseClick(box.lblHomePage, Qt::LeftButton, {}, box.lblHomePage->rect().center());
        linkOpened = desktop.opened == QList<QUrl>{QUrl(homePage())};
        box.accept();
    });
    program.mnuVersion->trigger();
    QVERIFY(heldOpen);
    QVERIFY(!keptOnTop);
    QCOMPARE(parent, &w);
    QVERIFY(linkOpened);
    // Below the main window's caption, at its left edge.
    QCOMPARE(at, w.frameGeometry().topLeft() + QPoint(0, program.FCaptionHeight));
    QVERIFY(!program.FHoldOpen);
    // Keeping on top is restored once the box closes.
    QVERIFY(program.windowsKeptOnTop());
    // The box is gone once closed.
    QVERIFY(w.findChildren<TfrmVersion *>().isEmpty());
}

void TestAboutBox::trayOpensTheBoxCentredWhileHidden()
{
    Fixture f;
    TfrmMain &w = *f.window;
    Conductor &program = *f.program;
    // With the main window hidden there is no window to place the box under, and it is centred on
    // the screen instead.
    QVERIFY(!w.isVisible());
    QRect box;
    onModal<TfrmVersion>([&](TfrmVersion &dialog) {
        box = dialog.frameGeometry();
        dialog.accept();
    });
    program.mnuVersion->trigger();
    QVERIFY(centredOnTheScreen(box));
}

void TestAboutBox::trayCommandWhileTheBoxIsOpenDoesNothing()
{
    Fixture f;
    TfrmMain &w = *f.window;
    Conductor &program = *f.program;
    bool secondBox = false;
    qsizetype boxesAfterSecondCommand = 0;
    onModal<TfrmVersion>([&](TfrmVersion &box) {
        // Should a second box open, it is closed again so that the test goes on to fail.
        QTimer::singleShot(0, &w, [&secondBox, first = QPointer<QWidget>(&box)] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal != first) {
                secondBox = true;
                modal->close();
            }
        });
        program.mnuVersion->trigger();
        // Counted just after the second command: still only the first box.
        boxesAfterSecondCommand = w.findChildren<TfrmVersion *>().size();
        box.accept();
    });
    program.mnuVersion->trigger();
    QVERIFY(!secondBox);
    // Exactly one box while the second command runs.
    QCOMPARE(boxesAfterSecondCommand, 1);
}

void TestAboutBox::overADialogCentred()
{
    Fixture f("[Window]\r\nStayOnTop=1\r\n"_ba);
    TfrmMain &w = *f.window;
    Conductor &program = *f.program;
    showAndWait(w);
    QDialog options(&w);
    const QRect screen = screenGeometry();
    // A 301x201 dialog near the screen's centre, with odd sizes so that the integer halves in the
    // centring are exercised.
    options.setGeometry(QRect(screen.center() - QPoint(150, 100), QSize(301, 201)));
    showAndWait(options);
    // The layer changes recorded up to now, kept to compare with the changes recorded after the
    // box.
    const auto switchesBefore = f.layer.switches;

    QRect box;
    QWidget *parent = nullptr;
    bool boxShowing = false;
    bool keptAbove = false;
    WId boxWindow = 0;
    onModal<TfrmVersion>([&](TfrmVersion &dialog) {
        box = dialog.frameGeometry();
        parent = dialog.parentWidget();
        // The options dialog stays above other windows: the box opened over it must not go
        // behind it, so once active it is kept above as well.
        boxWindow = dialog.winId();
        QApplication::setActiveWindow(&dialog);
        // Polls for up to 20 s until the fake layer reports the box's window as kept above.
        keptAbove = QTest::qWaitFor([&] { return f.layer.keptAbove(boxWindow); }, 20000);
        // While it is open, the tray command finds it there and opens no second one.
        program.mnuVersionClick();
        boxShowing = w.findChildren<TfrmVersion *>().size() == 1;
        dialog.accept();
    });
    program.openAboutBoxOver(options);
    QCOMPARE(parent, &options);
    QVERIFY(boxShowing);
    const QRect owner = options.frameGeometry();
    // Centred with integer halves: half the owner's width added to its left edge, less half the
    // box's width.
    QCOMPARE(box.left(), owner.left() + owner.width() / 2 - box.width() / 2);
    QCOMPARE(box.top(), owner.top() + owner.height() / 2 - box.height() / 2);
    QVERIFY(keptAbove);
    // The dialog's opener already holds the main window open and the layers down; the box
    // leaves both alone.
    QVERIFY(!program.FHoldOpen);
    auto switches = f.layer.switches;
    // The box's own switches are removed; anything else left over would be a change to the layers
    // made by the box.
    switches.removeIf([boxWindow](const auto &change) { return change.window == boxWindow; });
    QCOMPARE(switches, switchesBefore);
    QVERIFY(program.windowsKeptOnTop());
}

void TestAboutBox::overADialogKeptOnTheMonitor_data()
{
    QTest::addColumn<QString>("corner");
    QTest::newRow("top left") << u"top left"_s;
    QTest::newRow("bottom right") << u"bottom right"_s;
}

void TestAboutBox::overADialogKeptOnTheMonitor()
{
    QFETCH(QString, corner);
    Fixture f;
    QDialog options(f.window);
    const QRect screen = screenGeometry();
    // A small dialog pushed half off the screen at that corner: the box, larger than it, would
    // stick out further.
    const QSize size(60, 40);
    // For 1920x1080 at the origin, bottomRight() is (1919,1079), so the dialog starts at
    // (1890,1060) and runs 30 px past the right edge and 20 px past the bottom.
    const QPoint at = corner == u"top left"_s
                          ? screen.topLeft() - QPoint(30, 20)
                          : screen.bottomRight() - QPoint(30, 20) + QPoint(1, 1);
    options.setGeometry(QRect(at, size));
    showAndWait(options);

    QRect box;
    onModal<TfrmVersion>([&](TfrmVersion &dialog) {
        box = dialog.frameGeometry();
        dialog.accept();
    });
    f.program->openAboutBoxOver(options);
    QVERIFY2(
        screen.contains(box),
        qPrintable(u"%1,%2 %3x%4"_s.arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
    // The box is pushed back just far enough to touch the screen's corner on the side the dialog
    // stuck out.
    if (corner == u"top left"_s)
        QCOMPARE(box.topLeft(), screen.topLeft());
    else
        QCOMPARE(box.bottomRight(), screen.bottomRight());
}

void TestAboutBox::overAHiddenDialogCentredOnTheScreen()
{
    Fixture f;
    QDialog options(f.window);
    // The dialog is never shown, so the box is centred on the screen rather than over it.
    options.setGeometry(QRect(screenGeometry().topLeft(), QSize(100, 100)));
    QRect box;
    onModal<TfrmVersion>([&](TfrmVersion &dialog) {
        box = dialog.frameGeometry();
        dialog.accept();
    });
    f.program->openAboutBoxOver(options);
    QVERIFY(centredOnTheScreen(box));
    // Opening the box over the dialog does not hold the main window open.
    QVERIFY(!f.program->FHoldOpen);
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
