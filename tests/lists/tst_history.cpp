/*
 * Checks the history helpers on a plain TItemList. AddToHistory is run against a table of starting
 * lists, limits and texts, and clearHistory against a FakeMessages that answers its confirmation
 * question. Each row is loaded with fill() before the call, and the resulting items and selection
 * are compared afterwards.
 */
#include "common/fakemessages.h"
#include "core/listfixture.h"
#include "lists/history.h"
#include "lists/listoperations.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::TItemList;
using hanapot::UserMessages;
using hanapot::test::FakeMessages;
using hanapot::test::fill;

class TestHistory final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addToHistory_data();
    void addToHistory();
    void clearAsksFirst();
};

// Each row gives the history before, the limit, the text added and the expected history. A call
// trims at most one old item: with three items and a limit of one, adding x gives x, a, b rather
// than x alone.
void TestHistory::addToHistory_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("maxItem");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("itemsAfter");

    const QStringList abc{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("new text, room left")
        << abc << 50 << u"x"_s << QStringList{u"x"_s, u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("full: the oldest goes")
        << abc << 3 << u"x"_s << QStringList{u"x"_s, u"a"_s, u"b"_s};
    QTest::newRow("known text moves up, length kept")
        << abc << 3 << u"c"_s << QStringList{u"c"_s, u"a"_s, u"b"_s};
    QTest::newRow("letter case counts")
        << abc << 4 << u"B"_s << QStringList{u"B"_s, u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("over the maximum: only one goes")
        << abc << 1 << u"x"_s << QStringList{u"x"_s, u"a"_s, u"b"_s};
    QTest::newRow("empty history") << QStringList{} << 1 << u"x"_s << QStringList{u"x"_s};
    QTest::newRow("a repeat from a hand-edited file: the first one moves")
        << QStringList{u"a"_s, u"b"_s, u"b"_s} << 3 << u"b"_s
        << QStringList{u"b"_s, u"a"_s, u"b"_s};
}

void TestHistory::addToHistory()
{
    QFETCH(QStringList, items);
    QFETCH(int, maxItem);
    QFETCH(QString, text);
    QFETCH(QStringList, itemsAfter);

    TItemList history;
    // The last item starts selected, or -1 for an empty list, so the check below shows that adding
    // moves the selection to the new top item.
    fill(history, items, static_cast<int>(items.size()) - 1);
    hanapot::AddToHistory(history, text, maxItem);
    QCOMPARE(history.items(), itemsAfter);
    QCOMPARE(history.selectedIndex(), 0);
}

void TestHistory::clearAsksFirst()
{
    TItemList history;
    fill(history, {u"a"_s, u"b"_s}, 0);
    // What followed a NUL in the file is not shown, so it is not the user's to delete here.
    const QByteArray rest("\0hidden\r\n", 9);
    // Keeps the items but sets an encoding and trailing bytes, so the test can check that clearing
    // leaves both as they were.
    history.setContent({history.items(), hanapot::TextEncoding::Utf8, {}, rest});
    FakeMessages messages;

    messages.setNextAnswer(UserMessages::Answer::No);
    QVERIFY(!hanapot::clearHistory(history, messages));
    QCOMPARE(history.count(), 2);

    // With the queued No used up, the test expects the next question to let the clear go ahead,
    // and both calls show the same question.
    QVERIFY(hanapot::clearHistory(history, messages));
    QVERIFY(history.isEmpty());
    QVERIFY(!history.hasSelection());
    QCOMPARE(history.content().encoding, hanapot::TextEncoding::Utf8);
    QCOMPARE(history.content().rest, rest);

    const QString question = u"履歴を全て削除します。\r\n\r\nよろしいですか？"_s;
    QCOMPARE(messages.texts(), (QStringList{question, question}));
    QCOMPARE(messages.shown.at(0).icon, UserMessages::Icon::Question);
    QCOMPARE(messages.shown.at(0).caption, u"Hanapot"_s);

    // Adding after a clear must still work and leave the list buttons enabled.
    hanapot::AddToHistory(history, u"z"_s, 50);
    QVERIFY(hanapot::listButtonsEnabled(history));
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
