// Which window a paste may go to: the window the user was working in, whatever its layer, while
// it can still take the text; in the stacking order only normal windows of the normal layer.

#include "platform/pastetarget.h"

#include <QTest>

using namespace hanapot;

Q_DECLARE_METATYPE(hanapot::WindowFacts)

namespace {

WindowFacts editor()
{
    WindowFacts facts;
    facts.window = 0x2a;
    facts.viewable = true;
    return facts;
}

} // namespace

class TestPasteTarget final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void acceptsWhatCanTakeThePaste_data();
    void acceptsWhatCanTakeThePaste();
};

void TestPasteTarget::acceptsWhatCanTakeThePaste_data()
{
    QTest::addColumn<WindowFacts>("window");
    QTest::addColumn<bool>("asLastActive");
    QTest::addColumn<bool>("inStackingOrder");

    const auto with = [](auto change) {
        WindowFacts facts = editor();
        change(facts);
        return facts;
    };
    QTest::newRow("normal window") << editor() << true << true;
    QTest::newRow("dialog") << with([](WindowFacts &w) { w.role = WindowRole::Dialog; }) << true
                            << true;
    // A window kept on top stands above the others whether or not the user has touched it.
    QTest::newRow("always on top")
        << with([](WindowFacts &w) { w.layer = WindowLayer::Above; }) << true << false;
    QTest::newRow("kept below") << with([](WindowFacts &w) { w.layer = WindowLayer::Below; })
                                << true << false;
    QTest::newRow("dock") << with([](WindowFacts &w) { w.role = WindowRole::Dock; }) << false
                          << false;
    QTest::newRow("dock on top") << with([](WindowFacts &w) {
        w.role = WindowRole::Dock;
        w.layer = WindowLayer::Above;
    }) << false << false;
    QTest::newRow("desktop") << with([](WindowFacts &w) { w.role = WindowRole::Desktop; }) << false
                             << false;
    QTest::newRow("menu, notification ...")
        << with([](WindowFacts &w) { w.role = WindowRole::Other; }) << false << false;
    QTest::newRow("ours") << with([](WindowFacts &w) { w.ours = true; }) << false << false;
    QTest::newRow("minimised") << with([](WindowFacts &w) { w.minimised = true; }) << false
                               << false;
    QTest::newRow("closed or unmapped")
        << with([](WindowFacts &w) { w.viewable = false; }) << false << false;
    QTest::newRow("no window") << with([](WindowFacts &w) { w.window = 0; }) << false << false;
}

void TestPasteTarget::acceptsWhatCanTakeThePaste()
{
    QFETCH(WindowFacts, window);
    QFETCH(bool, asLastActive);
    QFETCH(bool, inStackingOrder);
    QCOMPARE(acceptsAsPasteTarget(window, TargetSource::LastActive), asLastActive);
    QCOMPARE(acceptsAsPasteTarget(window, TargetSource::StackingOrder), inStackingOrder);
}

QTEST_APPLESS_MAIN(TestPasteTarget)
#include "tst_pastetarget.moc"
