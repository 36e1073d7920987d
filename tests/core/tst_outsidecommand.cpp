// The commands another invocation hands the running copy, with the activation token of the
// desktop: what goes over the socket, and what the running copy accepts from it.

#include "core/outsidecommand.h"

#include <QTest>

using namespace hanapot;
using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<OutsideCommand>)

class TestOutsideCommand final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineCarriesTheTokenOfWindowCommandsOnly_data();
    void lineCarriesTheTokenOfWindowCommandsOnly();
    void runningCopyAcceptsOnlyWhatItKnows_data();
    void runningCopyAcceptsOnlyWhatItKnows();
};

void TestOutsideCommand::lineCarriesTheTokenOfWindowCommandsOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("line");

    QTest::newRow("popup without token") << u"popup"_s << QString() << u"popup"_s;
    QTest::newRow("popup") << u"popup"_s << u"abc_123-x:y"_s << u"popup token=abc_123-x:y"_s;
    QTest::newRow("search") << u"search"_s << u"t"_s << u"search token=t"_s;
    // Showing the main window or quitting brings no window of the menu's kind.
    QTest::newRow("show drops it") << u"show"_s << u"t"_s << u"show"_s;
    QTest::newRow("quit drops it") << u"quit"_s << u"t"_s << u"quit"_s;
    // Whatever the environment held is not passed on unless it looks like a token.
    QTest::newRow("blank in it") << u"popup"_s << u"a b"_s << u"popup"_s;
    QTest::newRow("line break in it") << u"popup"_s << u"a\nquit"_s << u"popup"_s;
    QTest::newRow("too long") << u"popup"_s << QString(257, u'a') << u"popup"_s;
}

void TestOutsideCommand::lineCarriesTheTokenOfWindowCommandsOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, token);
    QFETCH(QString, line);
    QCOMPARE(outsideCommandLine({name, token}), line);
    // What is sent is understood as it was meant.
    const std::optional<OutsideCommand> back = parseOutsideCommand(line);
    QVERIFY(back);
    QCOMPARE(back->name, name);
    QCOMPARE(back->activationToken, line.contains(u" token="_s) ? token : QString());
}

void TestOutsideCommand::runningCopyAcceptsOnlyWhatItKnows_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<std::optional<OutsideCommand>>("command");

    QTest::newRow("show") << u"show"_s << std::optional(OutsideCommand{u"show"_s, {}});
    QTest::newRow("popup with token")
        << u"popup token=X1"_s << std::optional(OutsideCommand{u"popup"_s, u"X1"_s});
    QTest::newRow("longest token")
        << u"search token="_s + QString(256, u'z')
        << std::optional(OutsideCommand{u"search"_s, QString(256, u'z')});
    QTest::newRow("unknown") << u"delete"_s << std::optional<OutsideCommand>();
    QTest::newRow("empty") << QString() << std::optional<OutsideCommand>();
    QTest::newRow("token for quit") << u"quit token=X"_s << std::optional<OutsideCommand>();
    QTest::newRow("empty token") << u"popup token="_s << std::optional<OutsideCommand>();
    QTest::newRow("token with a blank") << u"popup token=a b"_s << std::optional<OutsideCommand>();
    QTest::newRow("non-ASCII token") << u"popup token=ａ"_s << std::optional<OutsideCommand>();
    QTest::newRow("name with trailing text") << u"popupx"_s << std::optional<OutsideCommand>();
}

void TestOutsideCommand::runningCopyAcceptsOnlyWhatItKnows()
{
    QFETCH(QString, line);
    QFETCH(std::optional<OutsideCommand>, command);
    QCOMPARE(parseOutsideCommand(line), command);
}

QTEST_GUILESS_MAIN(TestOutsideCommand)
#include "tst_outsidecommand.moc"
