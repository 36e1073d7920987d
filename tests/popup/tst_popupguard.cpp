/*
 * Tests hanapot::decidePopup. It takes a PopupRequest and returns an Outcome together with the
 * values FHoldOpen should have while the menu shows and after it closes. The request describes who
 * asked, the two hot-key ids, whether the menu is already showing, FHoldOpen, and which windows
 * are open. Each row starts from a base request made by hotKey() or miniWindow() and changes one
 * or two fields through with(). Together the rows fix the order of the checks: the id first, then
 * the showing menu, then the blocking dialogs. Only the About box and a message box let the menu
 * open.
 */
#include "popup/popupguard.h"

#include <QTest>

using hanapot::OpenWindows;
using hanapot::PopupDecision;
using hanapot::PopupOpener;
using hanapot::PopupRequest;
using Outcome = PopupDecision::Outcome;

Q_DECLARE_METATYPE(PopupRequest)

namespace {

// Both hot-key ids are set to this value, so a plain hotKey() request matches. Rows make the ids
// differ by changing hotKeyId only.
constexpr int OurId = 0xC123;

PopupRequest hotKey(OpenWindows windows = {})
{
    PopupRequest request;
    request.hotKeyId = OurId;
    request.FHotKeyId = OurId;
    request.windows = windows;
    return request;
}

// This sets only opener and windows. Whatever hotKeyId holds is ignored for the mini window, as
// the row "mini window has no id to check" shows.
PopupRequest miniWindow(OpenWindows windows = {})
{
    PopupRequest request;
    request.opener = PopupOpener::MiniWindow;
    request.windows = windows;
    return request;
}

// The request is taken by value and the lambda changes the copy, so a row can adjust one field of
// a base request inline without naming a variable.
template <typename Change> PopupRequest with(PopupRequest request, Change change)
{
    change(request);
    return request;
}

} // namespace

class TestPopupGuard final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decide_data();
    void decide();
};

void TestPopupGuard::decide_data()
{
    QTest::addColumn<PopupRequest>("request");
    QTest::addColumn<Outcome>("outcome");
    // These are the expected FHoldOpen values while the menu shows and after it closes. They are
    // compared only when the request opens the menu.
    QTest::addColumn<bool>("holdOpenWhileShown");
    QTest::addColumn<bool>("holdOpenAfter");

    // A hot key that opens the menu holds the main window open while the menu shows and releases
    // it afterwards: true, then false.
    QTest::newRow("hot key, nothing open") << hotKey() << Outcome::Open << true << false;
    QTest::newRow("hot key of another id")
        << with(hotKey(), [](PopupRequest &r) { r.hotKeyId = OurId + 1; }) << Outcome::OtherHotKey
        << false << false;
    // The id is wrong and the menu is also showing, yet the outcome is OtherHotKey, because the id
    // is checked first.
    QTest::newRow("id is checked before the showing menu") << with(hotKey(), [](PopupRequest &r) {
        r.hotKeyId = 0;
        r.FPopupShowing = true;
    }) << Outcome::OtherHotKey << false << false;
    QTest::newRow("menu already showing")
        << with(hotKey(), [](PopupRequest &r) { r.FPopupShowing = true; }) << Outcome::MenuShowing
        << false << false;
    QTest::newRow("showing menu is checked before the dialogs")
        << with(hotKey({.frmOption = true}), [](PopupRequest &r) { r.FPopupShowing = true; })
        << Outcome::MenuShowing << false << false;

    // Each blocking window is tried from both openers, which gives two rows per entry, named
    // through addRow's printf-style format.
    const struct {
        const char *name;
        OpenWindows windows;
    } blocking[] = {
        {"new-item dialog", {.frmAdd = true}},      {"item edit dialog", {.frmEdit = true}},
        {"options dialog", {.frmOption = true}},    {"kaomoji genre editor", {.frmGenre = true}},
        {"AA add/edit dialog", {.frmAAAdd = true}}, {"AA preview", {.frmAAPreview = true}},
        {"AA genre editor", {.frmAAGenre = true}},
    };
    for (const auto &row : blocking) {
        QTest::addRow("hot key, %s open", row.name)
            << hotKey(row.windows) << Outcome::DialogOpen << false << false;
        QTest::addRow("mini window, %s open", row.name)
            << miniWindow(row.windows) << Outcome::DialogOpen << false << false;
    }

    // The About box lets the menu open, unlike the dialogs in the table above.
    QTest::newRow("About box does not block")
        << hotKey({.frmAbout = true}) << Outcome::Open << true << false;
    // A message box holds the main window open; the menu over it must not end that.
    QTest::newRow("message box does not block, and keeps holding the window open")
        << with(hotKey({.messageBox = true}), [](PopupRequest &r) { r.FHoldOpen = true; })
        << Outcome::Open << true << true;

    // The mini window opens without holding anything: both flags stay false, while a hot key gives
    // true while the menu shows.
    QTest::newRow("mini window, nothing open") << miniWindow() << Outcome::Open << false << false;
    QTest::newRow("mini window has no id to check")
        << with(miniWindow(), [](PopupRequest &r) { r.hotKeyId = 7; }) << Outcome::Open << false
        << false;
    // When FHoldOpen is already true, the mini window keeps it true both while the menu shows and
    // after it closes.
    QTest::newRow("mini window leaves FHoldOpen alone")
        << with(miniWindow(), [](PopupRequest &r) { r.FHoldOpen = true; }) << Outcome::Open << true
        << true;
    QTest::newRow("mini window, menu already showing")
        << with(miniWindow(), [](PopupRequest &r) { r.FPopupShowing = true; })
        << Outcome::MenuShowing << false << false;
}

void TestPopupGuard::decide()
{
    QFETCH(PopupRequest, request);
    QFETCH(Outcome, outcome);
    QFETCH(bool, holdOpenWhileShown);
    QFETCH(bool, holdOpenAfter);

    const PopupDecision decision = hanapot::decidePopup(request);
    QCOMPARE(decision.outcome, outcome);
    // For every row, opens() must agree with whether the outcome is Open.
    QCOMPARE(decision.opens(), outcome == Outcome::Open);
    if (decision.opens()) {
        QCOMPARE(decision.holdOpenWhileShown, holdOpenWhileShown);
        QCOMPARE(decision.holdOpenAfter, holdOpenAfter);
    } else {
        // A refused request changes nothing.
        QCOMPARE(decision.holdOpenWhileShown, request.FHoldOpen);
        // Both flags must equal the request's FHoldOpen for every refused outcome.
        QCOMPARE(decision.holdOpenAfter, request.FHoldOpen);
    }
}

// decidePopup is a pure function of the request, so the test runs without any application object.
QTEST_APPLESS_MAIN(TestPopupGuard)
#include "tst_popupguard.moc"
