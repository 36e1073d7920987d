// The desktop's windows as a compositor lists them: which one the user was working in, the
// program's own passed over, closed and minimised windows left out, numbers never given twice.

#include "platform/topleveltracker.h"

#include <QTest>
#include <map>

using namespace hanapot::platform;
using namespace Qt::StringLiterals;

namespace {

const QString Ours = u"hanapot"_s;

// A compositor's session, played from a script of steps separated by spaces, each a letter and
// a window's name: "a" opens window a (its app_id is its name), "+a" activates it (the active
// window loses the focus first, as one seat has one focus), "_a" minimises it, "^a" restores it,
// "-a" closes it. Every change ends with done(), as the compositor ends each.
class Session final {
public:
    Session() : m_tracker(Ours) {}

    void play(const QString &script)
    {
        const QStringList steps = script.split(u' ', Qt::SkipEmptyParts);
        for (const QString &step : steps) {
            const QChar action = step.front();
            const QString name = step.mid(1);
            if (action.isLetter()) {
                const NativeWindow window = m_tracker.add();
                m_windows[step] = window;
                m_names[window] = step;
                m_tracker.setAppId(window, step == u"ours" ? Ours : step);
                m_tracker.done(window);
                continue;
            }
            const NativeWindow window = m_windows.at(name);
            if (action == u'+') {
                for (const auto &[other, _] : m_names) {
                    if (other != window && m_tracker.isActivated(other)) {
                        m_tracker.setState(other, false, false);
                        m_tracker.done(other);
                    }
                }
                m_tracker.setState(window, true, false);
            } else if (action == u'_') {
                m_tracker.setState(window, false, true);
            } else if (action == u'^') {
                m_tracker.setState(window, false, false);
            } else if (action == u'-') {
                m_tracker.close(window);
                continue;
            }
            m_tracker.done(window);
        }
    }

    QString nameOf(std::optional<NativeWindow> window) const
    {
        return window ? m_names.at(*window) : u"none"_s;
    }

    ToplevelTracker m_tracker;

private:
    std::map<QString, NativeWindow> m_windows;
    std::map<NativeWindow, QString> m_names;
};

} // namespace

class TestToplevelTracker final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsTheWindowTheUserWasWorkingIn_data();
    void findsTheWindowTheUserWasWorkingIn();
    void changesCountOnlyWhenDone();
    void numbersAreNeverGivenTwice();
};

void TestToplevelTracker::findsTheWindowTheUserWasWorkingIn_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("previous");

    QTest::newRow("another program active") << "a b +a +b"
                                            << "b"
                                            << "b";
    QTest::newRow("ours active") << "a b ours +a +b +ours"
                                 << "b"
                                 << "b";
    QTest::newRow("back to an older window") << "a b ours +a +b +a +ours"
                                             << "a"
                                             << "a";
    QTest::newRow("the last one closed") << "a b ours +a +b +ours -b"
                                         << "a"
                                         << "a";
    QTest::newRow("the last one minimised") << "a b ours +a +b +ours _b"
                                            << "a"
                                            << "a";
    QTest::newRow("minimised, then restored") << "a b ours +a +b +ours _b ^b"
                                              << "b"
                                              << "b";
    QTest::newRow("only ours was ever active") << "a ours +ours"
                                               << "none"
                                               << "none";
    QTest::newRow("a window never seen active") << "a b ours +a +ours -a"
                                                << "none"
                                                << "none";
    QTest::newRow("ours only, then closed") << "ours +ours -ours"
                                            << "none"
                                            << "none";
}

void TestToplevelTracker::findsTheWindowTheUserWasWorkingIn()
{
    QFETCH(QString, script);
    QFETCH(QString, current);
    QFETCH(QString, previous);

    Session session;
    session.play(script);
    QCOMPARE(session.nameOf(session.m_tracker.currentWindow()), current);
    QCOMPARE(session.nameOf(session.m_tracker.previousWindow()), previous);
}

void TestToplevelTracker::changesCountOnlyWhenDone()
{
    ToplevelTracker tracker(Ours);
    const NativeWindow editor = tracker.add();
    tracker.setAppId(editor, u"editor"_s);
    tracker.setState(editor, true, false);
    tracker.done(editor);

    // Our window is announced active before its app_id comes: until done it is not known whose
    // it is, and must not push the editor out.
    const NativeWindow ours = tracker.add();
    tracker.setState(ours, true, false);
    QVERIFY(!tracker.exists(ours));
    QCOMPARE(tracker.activeWindow(), editor);
    tracker.setAppId(ours, Ours);
    tracker.setState(editor, false, false);
    tracker.done(editor);
    tracker.done(ours);

    QVERIFY(tracker.isOurs(ours));
    QCOMPARE(tracker.activeWindow(), ours);
    QVERIFY(!tracker.canTakePaste(ours));
    QCOMPARE(tracker.currentWindow(), editor);
}

void TestToplevelTracker::numbersAreNeverGivenTwice()
{
    ToplevelTracker tracker(Ours);
    const NativeWindow first = tracker.add();
    tracker.setAppId(first, u"editor"_s);
    tracker.done(first);
    tracker.close(first);
    // A late event for the closed window does not bring it back.
    tracker.setState(first, true, false);
    tracker.done(first);

    const NativeWindow second = tracker.add();
    tracker.setAppId(second, u"editor"_s);
    tracker.done(second);
    QVERIFY(second != first);
    QVERIFY(!tracker.exists(first));
    QVERIFY(!tracker.canTakePaste(first));
    QVERIFY(tracker.canTakePaste(second));
}

QTEST_GUILESS_MAIN(TestToplevelTracker)
#include "tst_topleveltracker.moc"
