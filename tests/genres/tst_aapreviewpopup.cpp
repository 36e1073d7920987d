/*
 * Exercises the hover popup for ASCII-art pictures in two ways. A bare AAPreviewPopup is checked
 * for its font, for clipping a picture too large for the screen with a size note, for standing
 * beside an anchor rectangle and for never taking focus. TitleList wires a QListView and its model
 * to AAListHoverPreview through two callbacks: one returns the picture for a row, and one builds
 * options from settings whose enabled flag can change between calls. A tooltip help event shows a
 * row's picture, and moving to another row, clicking or leaving the viewport hides it.
 */
#include "core/settings.h"
#include "genres/aapreviewpopup.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QStringListModel>
#include <QTest>
#include <QWindow>
#include <map>

using namespace Qt::Literals::StringLiterals;
using hanapot::AAHoverPreviewOptions;
using hanapot::AAListHoverPreview;
using hanapot::AAPreviewPopup;

namespace {

// Every position in these tests is measured against the available geometry, so the checks that the
// popup stays on screen use the same area the popup can use.
QRect screenRoom()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Only the font name, font size and hover flag are set; the second argument to
// aaHoverPreviewOptions is passed empty.
AAHoverPreviewOptions options(bool enabled)
{
    hanapot::TSettings settings;
    settings.aaFontName = u"IPAPGothic"_s;
    settings.aaFontSize = 15;
    settings.aaHoverPreview = enabled;
    return hanapot::aaHoverPreviewOptions(settings, {});
}

// A list of three titles whose pictures are their names written twice on two lines; "none" has
// no picture.
struct TitleList {
    // Row indices used by the tests map to these titles in order: 0 is "cat", 1 is "dog", 2 is
    // "none".
    QStringListModel model{{u"cat"_s, u"dog"_s, u"none"_s}};
    QListView view;
    // The options callback reads this each time it runs, so the test can set it after construction
    // and still change what hovering does.
    bool enabled = true;
    // Kept only to reach the popup through window(), which is null until a picture has been shown.
    AAListHoverPreview *hover = nullptr;

    TitleList()
    {
        view.setModel(&model);
        hover = new AAListHoverPreview(
            view,
            [this](int row) -> std::optional<QString> {
                const QString title = model.index(row).data().toString();
                if (title == u"none"_s)
                    return std::nullopt;
                return title + u"\r\n"_s + title;
            },
            [this] { return options(enabled); });
        view.resize(200, 200);
        view.move(screenRoom().topLeft() + QPoint(20, 20));
        view.show();
    }
    QPoint rowCentre(int row) const { return view.visualRect(model.index(row)).center(); }
    // The pointer has rested on `row` for the hover delay.
    void rest(int row)
    {
        // A ToolTip help event is what Qt delivers once the pointer has rested; sending one at
        // once with the row centre's local and global positions triggers the hover without
        // waiting.
        QHelpEvent help(QEvent::ToolTip, rowCentre(row),
                        view.viewport()->mapToGlobal(rowCentre(row)));
        QApplication::sendEvent(view.viewport(), &help);
    }
    bool showing() const
    {
        // Both checks are needed: the window may not exist yet, or may exist but be hidden.
        const AAPreviewPopup *window = hover->window();
        return window != nullptr && window->isVisible();
    }
    QString shown() const
    {
        const AAPreviewPopup *window = hover->window();
        // Returns an empty string whenever nothing is visible, so a comparison with QString()
        // covers both a hidden and a never-created popup.
        return window != nullptr && window->isVisible() ? window->picture()->text() : QString();
    }
};

} // namespace

class TestAAPreviewPopup final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsThePictureInTheAAFont();
    void largePictureShowsItsTopLeftAndItsSize();
    void neverTakesTheFocus();
    void standsBesideTheAnchorWhereThereIsRoom_data();
    void standsBesideTheAnchorWhereThereIsRoom();
    void restingOnATitleShowsItsPicture_data();
    void restingOnATitleShowsItsPicture();
};

void TestAAPreviewPopup::showsThePictureInTheAAFont()
{
    AAPreviewPopup popup;
    popup.setPictureFont(options(true).font);
    // The CR LF breaks come out as LF, and the trailing break is dropped, as the comparison below
    // shows.
    popup.showPicture(u" /\\_/\\\r\n( o.o )\r\n"_s, QRect(screenRoom().topLeft(), QSize(50, 20)));
    QVERIFY(popup.isVisible());
    QCOMPARE(popup.picture()->text(), u" /\\_/\\\n( o.o )"_s);
    QCOMPARE(popup.picture()->font().families().value(0), u"IPAPGothic"_s);
    QCOMPARE(popup.picture()->font().pointSize(), 15);
    QVERIFY(popup.note()->isHidden());
    // The whole picture is in sight.
    QVERIFY(popup.picture()->width() >= popup.picture()->sizeHint().width());
    QVERIFY(popup.picture()->height() >= popup.picture()->sizeHint().height());
}

void TestAAPreviewPopup::largePictureShowsItsTopLeftAndItsSize()
{
    QStringList lines;
    // Each line is a three-digit row number and a colon (4 characters) plus 596 fullwidth
    // characters, giving 600 columns over 400 lines, the figures the note reports.
    for (int row = 0; row < 400; ++row)
        lines.append(u"%1:"_s.arg(row, 3, 10, QChar(u'0')) + QString(596, u'＿'));
    AAPreviewPopup popup;
    popup.setPictureFont(options(true).font);
    popup.showPicture(lines.join(u"\r\n"_s), QRect(screenRoom().center(), QSize(50, 20)));

    QVERIFY(popup.note()->isVisible());
    QCOMPARE(popup.note()->text(), u"（400 行 × 600 桁 — 左上のみ表示）"_s);
    // The frame stays inside the available area, so the picture has to be cut rather than grown.
    QVERIFY(screenRoom().contains(popup.frameGeometry()));
    // From the first line and the first column on, cut where the screen ends.
    QVERIFY(popup.picture()->text().startsWith(lines.first() + u'\n' + lines.at(1)));
    QCOMPARE(popup.picture()->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // A label smaller than its size hint, with top-left alignment, means the right and bottom of
    // the picture are what is cut away.
    QVERIFY(popup.picture()->width() < popup.picture()->sizeHint().width());
    QVERIFY(popup.picture()->height() < popup.picture()->sizeHint().height());

    // The next picture that fits has no note.
    popup.showPicture(u"small"_s, QRect(screenRoom().center(), QSize(50, 20)));
    QVERIFY(popup.note()->isHidden());
    QCOMPARE(popup.picture()->text(), u"small"_s);
}

// A menu beside it keeps the keyboard: showing the preview moves neither the active window nor
// the focus.
void TestAAPreviewPopup::neverTakesTheFocus()
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    // The edit must be active and focused first, or the checks below could not tell whether the
    // popup took them.
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    QVERIFY(edit.hasFocus());

    AAPreviewPopup popup;
    popup.showPicture(u"x"_s, edit.frameGeometry());
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QVERIFY(popup.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(popup.testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(QApplication::activeWindow(), &edit);
    QCOMPARE(QApplication::focusWidget(), &edit);
}

void TestAAPreviewPopup::standsBesideTheAnchorWhereThereIsRoom_data()
{
    QTest::addColumn<bool>("anchorAtLeft");
    QTest::newRow("room on the right") << true;
    QTest::newRow("room on the left only") << false;
}

void TestAAPreviewPopup::standsBesideTheAnchorWhereThereIsRoom()
{
    QFETCH(bool, anchorAtLeft);
    const QRect room = screenRoom();
    const QSize menu(room.width() / 3, 20);
    const QRect anchor =
        anchorAtLeft ? QRect(room.topLeft() + QPoint(10, 40), menu)
                     : QRect(QPoint(room.right() - 10 - menu.width(), room.top() + 40), menu);
    AAPreviewPopup popup;
    popup.showPicture(u"(・∀・)\n(・∀・)"_s, anchor);
    const QRect shown = popup.frameGeometry();
    QVERIFY(room.contains(shown));
    QVERIFY(!shown.intersects(anchor));
    // The popup lies past the anchor's right edge exactly when the anchor sits at the left, and on
    // the left side otherwise.
    QCOMPARE(shown.left() > anchor.right(), anchorAtLeft);
    QCOMPARE(shown.top(), anchor.top());
}

void TestAAPreviewPopup::restingOnATitleShowsItsPicture_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestAAPreviewPopup::restingOnATitleShowsItsPicture()
{
    QFETCH(bool, enabled);
    TitleList list;
    // Set after construction; the options callback picks it up when the hover happens.
    list.enabled = enabled;
    // The view must be exposed so that viewport coordinates map to real screen positions.
    QVERIFY(QTest::qWaitForWindowExposed(&list.view));

    list.rest(1);
    QCOMPARE(list.shown(), enabled ? u"dog\ndog"_s : QString());
    if (!enabled)
        return;
    QCOMPARE(list.hover->window()->picture()->font().families().value(0), u"IPAPGothic"_s);
    // Moving within the row keeps it; onto another row hides it.
    QTest::mouseMove(list.view.viewport(), list.rowCentre(1) + QPoint(3, 0));
    QVERIFY(list.showing());
    // Row 0 has a picture, but the popup hides because the pointer has not rested there yet.
    QTest::mouseMove(list.view.viewport(), list.rowCentre(0));
    QVERIFY(!list.showing());

    list.rest(0);
    QCOMPARE(list.shown(), u"cat\ncat"_s);
    QTest::mouseClick(list.view.viewport(), Qt::LeftButton, {}, list.rowCentre(0));
    QVERIFY(!list.showing());

    // A title without a picture shows nothing.
    list.rest(2);
    QVERIFY(!list.showing());

    list.rest(1);
    // A Leave event on the viewport hides the popup.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list.view.viewport(), &leave);
    QVERIFY(!list.showing());
}

QTEST_MAIN(TestAAPreviewPopup)
#include "tst_aapreviewpopup.moc"
