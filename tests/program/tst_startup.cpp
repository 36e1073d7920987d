// Commands from outside wait until the program can act on them.

#include "program/start.h"
#include "program/startup.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using hanapot::PendingCommands;

namespace {

// Runs `inside` from within the dialog's own event loop, then closes the dialog.
void execWith(QDialog &dialog, const std::function<void()> &inside)
{
    QTimer::singleShot(0, &dialog, [&dialog, inside] {
        inside();
        dialog.accept();
    });
    dialog.exec();
}

} // namespace

class TestStartup final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandsWaitForTheEndOfStartup();
    void commandsWaitWhileABoxWaitsForTheUser();
    void commandsWaitWhileAModalWindowIsOpen();
    void commandsWaitWhileANestedLoopRuns();
    void popupWaitsForTheEndOfStartupOnly();
    void toolkitTextsAreJapanese();
};

// The tests drive the event loop with QTest's waits, outside any QEventLoop: level 0 is the
// level at which nothing waits for the user.
void TestStartup::commandsWaitForTheEndOfStartup()
{
    PendingCommands commands(0);
    QSignalSpy ready(&commands, &PendingCommands::commandReady);
    commands.enqueue(u"show"_s);
    commands.enqueue(u"quit"_s);
    QVERIFY(!commands.canRunNow());
    QVERIFY(!commands.dispatch());
    QCoreApplication::processEvents();
    QCOMPARE(ready.count(), 0);

    commands.markStarted();
    // Never inside the call that queued them: the sender is answered first.
    QCOMPARE(ready.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 2, 20000);
    QCOMPARE(ready.at(0).at(0).toString(), u"show"_s);
    QCOMPARE(ready.at(1).at(0).toString(), u"quit"_s);
    QVERIFY(commands.waiting().isEmpty());
}

void TestStartup::commandsWaitWhileABoxWaitsForTheUser()
{
    PendingCommands commands(0);
    commands.markStarted();
    QSignalSpy ready(&commands, &PendingCommands::commandReady);

    QDialog box;
    bool heldInside = false;
    execWith(box, [&] {
        commands.enqueue(u"quit"_s);
        // Whatever runs inside the box's loop holds the command.
        QCoreApplication::processEvents();
        QTest::qWait(200);
        heldInside = !commands.canRunNow() && !commands.dispatch() && ready.isEmpty();
    });
    QVERIFY(heldInside);
    // The box is gone: the command runs.
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);
}

void TestStartup::commandsWaitWhileAModalWindowIsOpen()
{
    PendingCommands commands(0);
    commands.markStarted();
    QSignalSpy ready(&commands, &PendingCommands::commandReady);

    // Modal without a loop of its own.
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QVERIFY(QApplication::activeModalWidget() == &dialog);
    commands.enqueue(u"show"_s);
    QTest::qWait(200);
    QVERIFY(!commands.dispatch());
    QCOMPARE(ready.count(), 0);

    dialog.hide();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);
}

// A menu run with exec() or a paste waiting for its target runs a loop of its own without any
// modal window.
void TestStartup::commandsWaitWhileANestedLoopRuns()
{
    PendingCommands commands(0);
    commands.markStarted();
    QSignalSpy ready(&commands, &PendingCommands::commandReady);

    QEventLoop loop;
    bool heldInside = false;
    QTimer::singleShot(0, &loop, [&] {
        commands.enqueue(u"quit"_s);
        QTest::qWait(200);
        heldInside =
            QApplication::activeModalWidget() == nullptr && !commands.dispatch() && ready.isEmpty();
        loop.quit();
    });
    loop.exec();
    QVERIFY(heldInside);
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);
}

// The popup menu has guards of its own, as the hot key has: a box of ours does not hold it back,
// nor does a command that waits for the box; start-up does.
void TestStartup::popupWaitsForTheEndOfStartupOnly()
{
    using Wait = PendingCommands::Wait;
    PendingCommands commands(0);
    QSignalSpy ready(&commands, &PendingCommands::commandReady);
    commands.enqueue(u"popup"_s, Wait::UntilStarted);
    QTest::qWait(200);
    QCOMPARE(ready.count(), 0);
    commands.markStarted();
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 1, 20000);

    QDialog box;
    QStringList inside;
    QStringList waitingInside;
    execWith(box, [&] {
        commands.enqueue(u"quit"_s);
        commands.enqueue(u"popup"_s, Wait::UntilStarted);
        if (!QTest::qWaitFor([&] { return ready.count() == 2; }, 20000))
            return;
        for (const QList<QVariant> &signal : ready)
            inside.append(signal.at(0).toString());
        waitingInside = commands.waiting();
    });
    QCOMPARE(inside, (QStringList{u"popup"_s, u"popup"_s}));
    QCOMPARE(waitingInside, QStringList{u"quit"_s});
    QTRY_COMPARE_WITH_TIMEOUT(ready.count(), 3, 20000);
    QCOMPARE(ready.at(2).at(0).toString(), u"quit"_s);
    QVERIFY(commands.waiting().isEmpty());
}

// Whatever the desktop's language, a question's buttons and a text box's menu speak Japanese, as
// the rest of the program does.
void TestStartup::toolkitTextsAreJapanese()
{
    QTranslator translator;
    QVERIFY(hanapot::installToolkitTranslation(translator));
    QMessageBox box(QMessageBox::Question, u"Hanapot"_s, u"?"_s,
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), u"はい(&Y)"_s);
    QCOMPARE(box.button(QMessageBox::No)->text(), u"いいえ(&N)"_s);
    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QVERIFY2(menu->actions().constFirst()->text().startsWith(u"元に戻す"_s),
             qPrintable(menu->actions().constFirst()->text()));
    QVERIFY(QCoreApplication::removeTranslator(&translator));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
