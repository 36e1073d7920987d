/*
 * Checks the rules behind the add and edit item dialogs without any window. AddItemRules and
 * EditItemRules act on an ItemTarget wrapping a TItemList, and a FakeMessages records each notice
 * they show. Each table row builds a list with fill() and wraps it as favourites, a kaomoji genre
 * or the popup list. The test then calls btnOKClick and compares whether the dialog would close,
 * the notice texts, and the resulting items and selection.
 */
#include "common/fakemessages.h"
#include "core/listfixture.h"
#include "lists/itemdialogs.h"
#include "lists/listoperations.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::AddItemRules;
using hanapot::EditItemRules;
using hanapot::ItemTarget;
using hanapot::TItemList;
using hanapot::UserMessages;
using hanapot::test::FakeMessages;
using hanapot::test::fill;
using Kind = ItemTarget::Kind;
using Mode = AddItemRules::Mode;

namespace {

// The text a popup separator is stored as; a typed dash becomes this text only in the popup list.
const QString Sep = u"----- (セパレータ) -----"_s;

// Maps a table Kind to an ItemTarget over the given list. The genre name given for kaomoji is the
// one that appears inside the expected kaomoji notices, and Kind::None gives a target with no
// list.
ItemTarget target(Kind kind, TItemList &list)
{
    switch (kind) {
    case Kind::Favorites:
        return ItemTarget::favorites(list);
    case Kind::Kaomoji:
        return ItemTarget::kaomoji(list, u"喜び"_s);
    case Kind::PopupList:
        return ItemTarget::popupList(list);
    case Kind::None:
        break;
    }
    return ItemTarget::none();
}

// Builds an expected notice: the item in corner brackets, then 」 は, two CRLFs and the reason.
// blank adds a space before the first CRLF, the form used by the kaomoji notices in multi-line
// adds and edits. For example, dup("X", r) gives 「X」 は\r\n\r\n followed by r.
QString dup(const QString &x, const QString &rest, bool blank = false)
{
    return u"「"_s + x + (blank ? u"」 は \r\n\r\n"_s : u"」 は\r\n\r\n"_s) + rest;
}

} // namespace

class TestItemDialogs final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addOne_data();
    void addOne();
    void addMany_data();
    void addMany();
    void popupButtonsFollowTheList();
    void okFollowsTheInput();
    void edit_data();
    void edit();
    void editStartsWithTheSelectedItem();
};

// New items go to the top (rpListTop). A text that equals an existing one apart from case is
// refused, with a notice that names the text as it was typed. Spaces around the input are kept.
void TestItemDialogs::addOne_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("itemsAfter");
    QTest::addColumn<QStringList>("notices");

    const QStringList abc{u"abc"_s, u"x"_s};
    QTest::newRow("new favourite") << Kind::Favorites << abc << u" y "_s
                                   << QStringList{u" y "_s, u"abc"_s, u"x"_s} << QStringList{};
    QTest::newRow("favourite in other case")
        << Kind::Favorites << abc << u"ABC"_s << abc
        << QStringList{dup(u"ABC"_s, u"すでにお気に入りに登録されています。"_s)};
    QTest::newRow("kaomoji duplicate")
        << Kind::Kaomoji << abc << u"X"_s << abc
        << QStringList{dup(u"X"_s, u"すでに喜びに登録されています。"_s)};
    QTest::newRow("popup duplicate")
        << Kind::PopupList << abc << u"Abc"_s << abc
        << QStringList{dup(u"Abc"_s, u"すでにポップアップメニューに登録されています。"_s)};
    // In the popup list, both a lone dash and the full separator text add another separator;
    // neither ever gets a duplicate notice.
    QTest::newRow("popup dash is a second separator")
        << Kind::PopupList << QStringList{Sep} << u"-"_s << QStringList{Sep, Sep} << QStringList{};
    QTest::newRow("popup separator typed out")
        << Kind::PopupList << QStringList{Sep} << Sep << QStringList{Sep, Sep} << QStringList{};
    QTest::newRow("dash is ordinary elsewhere")
        << Kind::Favorites << QStringList{u"-"_s} << u"-"_s << QStringList{u"-"_s}
        << QStringList{dup(u"-"_s, u"すでにお気に入りに登録されています。"_s)};
    QTest::newRow("no target") << Kind::None << abc << u"y"_s << abc << QStringList{};
}

void TestItemDialogs::addOne()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, items);
    QFETCH(QString, input);
    QFETCH(QStringList, itemsAfter);
    QFETCH(QStringList, notices);

    TItemList list;
    fill(list, items, 1);
    FakeMessages messages;
    AddItemRules rules(target(kind, list), hanapot::rpListTop);
    const bool closes = rules.btnOKClick(Mode::SingleLine, input, messages);
    // The dialog closes exactly when no notice was shown. Each notice is an information box with
    // the application caption.
    QCOMPARE(closes, notices.isEmpty());
    QCOMPARE(messages.texts(), notices);
    for (const FakeMessages::Shown &shown : std::as_const(messages.shown)) {
        QCOMPARE(shown.icon, UserMessages::Icon::Information);
        QCOMPARE(shown.caption, u"Hanapot"_s);
    }
    QCOMPARE(list.items(), itemsAfter);
    if (itemsAfter != items)
        QCOMPARE(list.selectedIndex(), 0);
}

// Multi-line input is split on CRLF, CR or LF. The added items keep their typed order at the top
// of the list, and the last one added is selected, so three added items leave index 2 selected.
// Repeats within the input are cut and named as typed, all blank lines share one notice with an
// empty name, and repeat notices come before notices for texts already in the list.
void TestItemDialogs::addMany_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("itemsAfter");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<QStringList>("notices");

    const QString cut = u"重複していたため自動的にカットしました。"_s;
    QTest::newRow("repeats and empty lines")
        << Kind::Favorites << QStringList{} << u"a\r\nb\r\na\r\n\r\n\r\nc\r\n"_s
        << QStringList{u"a"_s, u"b"_s, u"c"_s} << 2
        << QStringList{dup(u"a"_s, cut), dup(QString(), cut)};
    // X is both a repeat of x and already in the list. Only one notice per distinct text is shown,
    // in the spaced kaomoji form.
    QTest::newRow("all present, one notice per distinct line")
        << Kind::Kaomoji << QStringList{u"x"_s, u"y"_s} << u"x\nX\ny"_s
        << QStringList{u"x"_s, u"y"_s} << 0
        << QStringList{dup(u"x"_s, u"すでに喜びに登録済みです。"_s, true),
                       dup(u"y"_s, u"すでに喜びに登録済みです。"_s, true)};
    QTest::newRow("repeats named before duplicates")
        << Kind::Favorites << QStringList{u"b"_s} << u"b\ra\rA"_s << QStringList{u"a"_s, u"b"_s}
        << 0
        << QStringList{dup(u"A"_s, cut), dup(u"b"_s, u"すでにお気に入りに登録されています。"_s)};
    // The first dash becomes a separator, the second dash in the same input is cut as a repeat,
    // and P is refused as a case variant of p.
    QTest::newRow("popup: a second dash is a repeat")
        << Kind::PopupList << QStringList{u"p"_s} << u"-\n-\nq\nP"_s
        << QStringList{Sep, u"q"_s, u"p"_s} << 1
        << QStringList{dup(u"-"_s, cut),
                       dup(u"P"_s, u"すでにポップアップメニューに登録されています。"_s)};
    // The typed-out separator and a dash in one input do not count as repeats of each other or of
    // the separator already there.
    QTest::newRow("popup: separators are never duplicates")
        << Kind::PopupList << QStringList{Sep} << (Sep + u"\n-"_s) << QStringList{Sep, Sep, Sep}
        << 1 << QStringList{};
    QTest::newRow("only empty lines") << Kind::Favorites << QStringList{} << u"\n\n"_s
                                      << QStringList{} << -1 << QStringList{dup(QString(), cut)};
    QTest::newRow("no target") << Kind::None << QStringList{} << u"a\na"_s << QStringList{} << -1
                               << QStringList{};
}

void TestItemDialogs::addMany()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, items);
    QFETCH(QString, input);
    QFETCH(QStringList, itemsAfter);
    QFETCH(int, selectedAfter);
    QFETCH(QStringList, notices);

    TItemList list;
    fill(list, items, items.isEmpty() ? -1 : 0);
    FakeMessages messages;
    AddItemRules rules(target(kind, list), hanapot::rpListTop);
    const bool closes = rules.btnOKClick(Mode::MultiLine, input, messages);
    QCOMPARE(messages.texts(), notices);
    QCOMPARE(list.items(), itemsAfter);
    QCOMPARE(list.selectedIndex(), selectedAfter);
    // The dialog closes only when at least one item was added, or when there is no target at all.
    // For example, input made only of blank lines adds nothing and keeps the dialog open.
    QCOMPARE(closes, kind == Kind::None || itemsAfter.size() != items.size());
}

void TestItemDialogs::popupButtonsFollowTheList()
{
    TItemList list;
    FakeMessages messages;
    AddItemRules rules(ItemTarget::popupList(list), hanapot::rpListBottom);
    // An empty popup list leaves the popup buttons disabled; an added dash gives the list an item
    // and enables them.
    QVERIFY(!rules.popupButtonsEnabled());
    QVERIFY(rules.btnOKClick(Mode::SingleLine, u"-"_s, messages));
    QVERIFY(rules.popupButtonsEnabled());
}

void TestItemDialogs::okFollowsTheInput()
{
    QVERIFY(!AddItemRules::okEnabled(QString()));
    // A single space is enough to enable OK, so the input is not trimmed for this check.
    QVERIFY(AddItemRules::okEnabled(u" "_s));
    QVERIFY(!EditItemRules::okEnabled(QString()));
    QCOMPARE(AddItemRules::layout(Mode::MultiLine).dialogHeight, 321);
    QCOMPARE(AddItemRules::layout(Mode::SingleLine).dialogHeight, 165);
}

// An edit replaces the selected item in place. Changing only the case of the edited item is
// allowed, and other items are compared ignoring case. An unchanged text is accepted even when an
// earlier item differs from it only in case.
void TestItemDialogs::edit_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("itemsAfter");
    QTest::addColumn<QStringList>("notices");

    const QStringList three{u"abc"_s, u"def"_s, u"ghi"_s};
    QTest::newRow("new text") << Kind::Favorites << three << 1 << u"xyz"_s
                              << QStringList{u"abc"_s, u"xyz"_s, u"ghi"_s} << QStringList{};
    QTest::newRow("only the case changes")
        << Kind::Favorites << three << 0 << u"ABC"_s << three << QStringList{};
    QTest::newRow("favourite duplicate")
        << Kind::Favorites << three << 1 << u"GHI"_s << three
        << QStringList{dup(u"GHI"_s, u"すでにお気に入りに登録されています。"_s)};
    QTest::newRow("kaomoji duplicate")
        << Kind::Kaomoji << three << 2 << u"abc"_s << three
        << QStringList{dup(u"abc"_s, u"すでに喜びに登録されています。"_s, true)};
    QTest::newRow("popup duplicate")
        << Kind::PopupList << three << 2 << u"Def"_s << three
        << QStringList{dup(u"Def"_s, u"すでにポップアップメニューに登録されています。"_s)};
    QTest::newRow("popup dash beside a separator")
        << Kind::PopupList << QStringList{Sep, u"a"_s} << 1 << u"-"_s << QStringList{Sep, Sep}
        << QStringList{};
    QTest::newRow("unchanged beside an earlier case variant")
        << Kind::Favorites << QStringList{u"ABC"_s, u"abc"_s} << 1 << u"abc"_s
        << QStringList{u"ABC"_s, u"abc"_s} << QStringList{};
    // With no selection or no target, the dialog closes and the list stays as it was.
    QTest::newRow("nothing selected")
        << Kind::Favorites << three << -1 << u"xyz"_s << three << QStringList{};
    QTest::newRow("no target") << Kind::None << three << 1 << u"xyz"_s << three << QStringList{};
}

void TestItemDialogs::edit()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    QFETCH(QString, text);
    QFETCH(QStringList, itemsAfter);
    QFETCH(QStringList, notices);

    TItemList list;
    fill(list, items, selected);
    FakeMessages messages;
    EditItemRules rules(target(kind, list));
    QCOMPARE(rules.btnOKClick(text, messages), notices.isEmpty());
    QCOMPARE(messages.texts(), notices);
    QCOMPARE(list.items(), itemsAfter);
    QCOMPARE(list.selectedIndex(), selected); // the edited item stays selected in its place
}

void TestItemDialogs::editStartsWithTheSelectedItem()
{
    TItemList list;
    fill(list, {u"a"_s, u"(^_^)"_s}, 1);
    // The edit dialog opens with the selected item's text. It opens with an empty text when there
    // is no target or no selection.
    QCOMPARE(EditItemRules(ItemTarget::favorites(list)).initialText(), u"(^_^)"_s);
    QCOMPARE(EditItemRules(ItemTarget::none()).initialText(), QString());
    list.setSelectedIndex(-1);
    QCOMPARE(EditItemRules(ItemTarget::favorites(list)).initialText(), QString());
}

QTEST_GUILESS_MAIN(TestItemDialogs)
#include "tst_itemdialogs.moc"
