/*
 * Tests the popup menu model without widgets. buildPopupMenu turns a Config and the files of a
 * temporary data folder into a tree of PopupMenuEntry values, and describe() flattens the visible
 * part of that tree into lines to compare with the expected ones. describe() fills each genre
 * submenu as it reaches it, using fillSubmenu. The timing tests rely on this: whether a genre's
 * file exists is fixed at the build, but its rows are read when the submenu is filled. Other tests
 * cover separator tidying, how a caption becomes menu text, and how a chosen entry becomes a
 * PopupCommand and then the PopupCommandSteps a caller carries out.
 */
#include "common/fakemessages.h"
#include "core/appdata.h"
#include "lists/itemmessages.h"
#include "popup/popupmenu.h"
#include "popuptestdata.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using hanapot::PopupAction;
using hanapot::PopupCommand;
using hanapot::PopupMenuEntry;
using hanapot::PopupMenuInput;
using hanapot::PopupMenuModel;
using hanapot::TDataPaths;
using hanapot::test::Config;
using hanapot::test::DataFolder;
using hanapot::test::Files;
using hanapot::test::inputFor;

namespace {

// This is the separator line as the item lists hold it. Rows put it into items wherever the menu
// should get a separator.
const QString Sep = hanapot::popupSeparator();
// This is the line describe() prints for the entry a menu or submenu shows when it has no items.
const QString Empty = u"(登録されているアイテムがありません)"_s;
// The end every menu has.
const QStringList Tail{u"-"_s, u"ポップアップメニュー編集(&P)... {edit}"_s, u"-"_s,
                       u"終了(&X) {quit}"_s};

// Text is the common action and adds nothing, so a plain item reads as its bare caption.
QString describeAction(PopupAction action)
{
    switch (action) {
    case PopupAction::Text:
        return {};
    case PopupAction::AA:
        return u" {aa}"_s;
    case PopupAction::Edit:
        return u" {edit}"_s;
    case PopupAction::Quit:
        return u" {quit}"_s;
    case PopupAction::Search:
        return u" {search}"_s;
    // None breaks out of the switch and reaches the shared return below, which gives " {none}".
    case PopupAction::None:
        break;
    }
    return u" {none}"_s;
}

// What the user sees, one line per shown entry: "-" for a separator, "(caption)" for a disabled
// entry, " {aa}" and the like for actions other than the text action (an enabled entry without
// submenu and without action shows " {none}"); submenu entries follow their parent, indented.
void describe(std::vector<PopupMenuEntry> &entries, const QString &indent, QStringList &out)
{
    // The checks run in this order: visible, separator, enabled, submenu. So a hidden entry prints
    // nothing, and a disabled entry that has a submenu prints only its caption in parentheses,
    // never its rows.
    for (PopupMenuEntry &entry : entries) {
        if (!entry.visible)
            continue;
        if (entry.separator) {
            out.append(indent + u"-"_s);
            continue;
        }
        if (!entry.enabled) {
            out.append(indent + u'(' + entry.caption + u')');
            continue;
        }
        if (entry.hasSubmenu) {
            out.append(indent + entry.caption + u" >"_s);
            // fillSubmenu changes the entry, which is why the vector is taken by non-const
            // reference. A submenu that is already filled is not read again, as
            // genreFileReadWhenSubmenuOpens shows.
            hanapot::fillSubmenu(entry);
            // The rows are copied into a new vector through submenuCount and submenuEntry, so the
            // same recursion can print them with a deeper indent.
            std::vector<PopupMenuEntry> submenu;
            for (int row = 0; row < hanapot::submenuCount(entry); ++row)
                submenu.push_back(hanapot::submenuEntry(entry, row));
            describe(submenu, indent + u"  "_s, out);
            continue;
        }
        out.append(indent + entry.caption + describeAction(entry.action));
    }
}

// describe() fills submenus, so a second call on the same model shows what the first call read.
QStringList describe(PopupMenuModel &menu)
{
    QStringList out;
    describe(menu.entries, {}, out);
    return out;
}

} // namespace

class TestPopupMenu final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void build_data();
    void build();
    void separatorTidying_data();
    void separatorTidying();
    void genreFileReadWhenSubmenuOpens();
    void genreFileGoneBeforeSubmenuOpens();
    void buildFromAppData();
    void menuText_data();
    void menuText();
    void commands_data();
    void commands();
    void searchEntryOnTopWhenAskedFor();
};

void TestPopupMenu::build_data()
{
    QTest::addColumn<Config>("config");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("shown");

    // Even an empty Config gives the empty-menu line followed by the Tail.
    QTest::newRow("nothing configured") << Config{} << Files{} << QStringList{Empty} + Tail;
    QTest::newRow("only favourites, none kept")
        << Config{.pmFavorite = true} << Files{}
        << QStringList{u"お気に入り >"_s, u"  "_s + Empty} + Tail;
    QTest::newRow("favourites and history are offered only when switched on")
        << Config{.items = {u"a"_s}, .favorites = {u"f"_s}, .history = {u"h"_s}} << Files{}
        << QStringList{u"a"_s} + Tail;
    QTest::newRow("history, newest first as the list holds it")
        << Config{.history = {u"h1"_s, u"h2"_s}, .pmHistory = true} << Files{}
        << QStringList{u"履歴 >"_s, u"  h1"_s, u"  h2"_s} + Tail;
    // Separator lines at the start, doubled and at the end disappear. A run of separators keeps
    // one.
    QTest::newRow("separator lines: first, doubled, last")
        << Config{.items = {Sep, u"a"_s, Sep, Sep, u"b"_s, Sep}} << Files{}
        << QStringList{u"a"_s, u"-"_s, u"b"_s} + Tail;
    QTest::newRow("separator line at the end does not double the next block's")
        << Config{.items = {u"a"_s, Sep}, .favorites = {u"f"_s}, .pmFavorite = true} << Files{}
        << QStringList{u"a"_s, u"-"_s, u"お気に入り >"_s, u"  f"_s} + Tail;
    QTest::newRow("a line \"-\" is a separator too")
        << Config{.items = {u"-"_s, u"a"_s, u"-"_s, u"b"_s}} << Files{}
        << QStringList{u"a"_s, u"-"_s, u"b"_s} + Tail;
    // The separator lines count as items, so no empty-menu line appears. Tidying then hides the
    // Tail's first separator, which would otherwise lead the menu, hence Tail.mid(1).
    QTest::newRow("only separator lines")
        << Config{.items = {Sep, Sep}} << Files{} << QStringList{Tail.mid(1)};
    QTest::newRow("\"&\" and blanks stay in the caption")
        << Config{.items = {u"a&b"_s, u" (&_&) "_s}, .favorites = {u"&&"_s}, .pmFavorite = true}
        << Files{}
        << QStringList{u"a&b"_s, u" (&_&) "_s, u"-"_s, u"お気に入り >"_s, u"  &&"_s} + Tail;
    // A genre whose file is missing is shown disabled, in parentheses and with no rows. An empty
    // file gives a submenu that holds only the empty-menu line. File contents are given as bytes
    // with CRLF line ends.
    QTest::newRow("kaomoji genres: present, missing, empty")
        << Config{.genres = {u"笑"_s, u"消えた"_s, u"空"_s}}
        << Files{{u"Data/FaceMark/笑.txt"_s, "(^o^)\r\n\x83\x6E\x83\x8A\r\n"},
                 {u"Data/FaceMark/空.txt"_s, ""}}
        << QStringList{u"笑 >"_s,     u"  (^o^)"_s, u"  ハリ"_s,
                       u"(消えた)"_s, u"空 >"_s,    u"  "_s + Empty} +
               Tail;
    // Files do exist at the paths that "" and "a/b" would reach, yet all four names are disabled,
    // so the name itself is checked and not only the disk.
    QTest::newRow("genre names that address no file are disabled")
        << Config{.genres = {u""_s, u".."_s, u"a/b"_s, u"folder"_s}}
        << Files{{u"Data/FaceMark/.txt"_s, "x\r\n"},
                 {u"Data/FaceMark/a/b.txt"_s, "x\r\n"},
                 {u"Data/FaceMark/folder.txt/"_s, {}}}
        << QStringList{u"()"_s, u"(..)"_s, u"(a/b)"_s, u"(folder)"_s} + Tail;
    // An AA genre's title list is Data/AA/<genre>/<genre>.lst. Its lines become titles with the AA
    // action, kept with their "&" as written, and the genre's caption gets the "[AA] " prefix.
    QTest::newRow("AA genres: titles carry the AA action")
        << Config{.aaGenres = {u"猫"_s, u"無い"_s, u"空"_s}}
        << Files{{u"Data/AA/猫/猫.lst"_s, "t1\r\nt&2\r\n"}, {u"Data/AA/空/空.lst"_s, ""}}
        << QStringList{u"[AA] 猫 >"_s,   u"  t1 {aa}"_s, u"  t&2 {aa}"_s,
                       u"([AA] 無い)"_s, u"[AA] 空 >"_s, u"  "_s + Empty} +
               Tail;
    // Only the .lst file counts: a genre folder that holds other files but no title list is
    // disabled.
    QTest::newRow("an AA genre folder without its title list is disabled")
        << Config{.aaGenres = {u"猫"_s}} << Files{{u"Data/AA/猫/t1.txt"_s, "x"}}
        << QStringList{u"([AA] 猫)"_s} + Tail;
    // Separator lines inside a submenu are all kept, the leading and trailing ones included,
    // because submenu rows are not tidied.
    QTest::newRow("submenus are shown as built")
        << Config{.genres = {u"g"_s}} << Files{{u"Data/FaceMark/g.txt"_s, "-\r\na\r\n-\r\n"}}
        << QStringList{u"g >"_s, u"  -"_s, u"  a"_s, u"  -"_s} + Tail;
    // The blocks come in this order: items, favourites, kaomoji genres, AA genres, history, then
    // the Tail. One separator stands between each block and the next.
    QTest::newRow("every block, in order")
        << Config{.items = {u"i"_s},
                  .favorites = {u"f"_s},
                  .history = {u"h"_s},
                  .genres = {u"g"_s},
                  .aaGenres = {u"a"_s},
                  .pmFavorite = true,
                  .pmHistory = true}
        << Files{{u"Data/FaceMark/g.txt"_s, "k\r\n"}, {u"Data/AA/a/a.lst"_s, "t\r\n"}}
        << QStringList{u"i"_s,   u"-"_s, u"お気に入り >"_s, u"  f"_s,      u"-"_s, u"g >"_s,
                       u"  k"_s, u"-"_s, u"[AA] a >"_s,     u"  t {aa}"_s, u"-"_s, u"履歴 >"_s,
                       u"  h"_s} +
               Tail;
}

void TestPopupMenu::build()
{
    QFETCH(Config, config);
    QFETCH(Files, files);
    QFETCH(QStringList, shown);

    // Each row gets its own DataFolder, so the files of one row cannot show up in another.
    DataFolder data;
    QVERIFY(data.dir.isValid());
    QVERIFY(data.create(files));
    PopupMenuModel menu = hanapot::buildPopupMenu(inputFor(config, data.paths));
    QCOMPARE(describe(menu), shown);
}

void TestPopupMenu::separatorTidying_data()
{
    // A pattern of the top level: "-" a separator, "x" an entry; the result marks hidden
    // separators with "_".
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");

    QTest::newRow("nothing") << u""_s << u""_s;
    QTest::newRow("only separators") << u"---"_s << u"___"_s;
    QTest::newRow("leading") << u"--x"_s << u"__x"_s;
    QTest::newRow("trailing") << u"x--"_s << u"x__"_s;
    // In the run of three separators, positions 1 and 2 are hidden and position 3 stays, which
    // gives x__-x-x.
    QTest::newRow("runs keep their last") << u"x---x-x"_s << u"x__-x-x"_s;
    QTest::newRow("no separators") << u"xx"_s << u"xx"_s;
}

void TestPopupMenu::separatorTidying()
{
    QFETCH(QString, pattern);
    QFETCH(QString, shown);

    // The entries differ only in separator, so any hidden mark in the result comes from
    // tidySeparators alone.
    std::vector<PopupMenuEntry> entries;
    for (const QChar c : pattern) {
        PopupMenuEntry entry;
        entry.separator = c == u'-';
        entries.push_back(entry);
    }
    // tidySeparators works in place and keeps the vector's length. The character-by-character
    // result relies on that length.
    hanapot::tidySeparators(entries);
    QString result;
    for (const PopupMenuEntry &entry : entries)
        result += entry.separator ? (entry.visible ? u'-' : u'_') : u'x';
    QCOMPARE(result, shown);
}

// The file's existence decides at the build; what it holds is read when its submenu opens, so the
// menu shows the file as it is then.
void TestPopupMenu::genreFileReadWhenSubmenuOpens()
{
    DataFolder data;
    QVERIFY(data.create({{u"Data/FaceMark/g.txt"_s, "old\r\n"}}));
    PopupMenuModel menu =
        hanapot::buildPopupMenu(inputFor(Config{.genres = {u"g"_s, u"later"_s}}, data.paths));
    // After the build, g.txt changes and later.txt appears. g shows the new text, but "later"
    // stays disabled, because existence was fixed when the menu was built.
    QVERIFY(data.create(
        {{u"Data/FaceMark/g.txt"_s, "new\r\n"}, {u"Data/FaceMark/later.txt"_s, "x\r\n"}}));
    QCOMPARE(describe(menu), (QStringList{u"g >"_s, u"  new"_s, u"(later)"_s} + Tail));

    // Read once per opening of the menu.
    QVERIFY(data.create({{u"Data/FaceMark/g.txt"_s, "newer\r\n"}}));
    // This shows "new", not "newer": the submenu filled by the first describe() is not read again
    // for the same model.
    QCOMPARE(describe(menu), (QStringList{u"g >"_s, u"  new"_s, u"(later)"_s} + Tail));
}

// No message box can open while the menu has the keyboard: the submenu says what went wrong.
void TestPopupMenu::genreFileGoneBeforeSubmenuOpens()
{
    DataFolder data;
    QVERIFY(data.create({{u"Data/FaceMark/g.txt"_s, "k\r\n"}, {u"Data/AA/a/a.lst"_s, "t\r\n"}}));
    PopupMenuModel menu = hanapot::buildPopupMenu(
        inputFor(Config{.genres = {u"g"_s}, .aaGenres = {u"a"_s}}, data.paths));
    // Both files are removed after the build, so their entries are still enabled submenus, and
    // filling them fails.
    QVERIFY(QFile::remove(data.paths.FaceMarkDir + u"g.txt"_s));
    QVERIFY(QFile::remove(data.paths.AADir + u"a/a.lst"_s));
    // Logged, for whoever wonders why the submenu is empty.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot read .*/g\\.txt"_s));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot read .*/a\\.lst"_s));
    // Each failed read gives one disabled row naming the file. The separator between the two
    // genres stays in place.
    QCOMPARE(describe(menu),
             (QStringList{u"g >"_s, u"  (「g.txt」 の読み込みに失敗しました。)"_s, u"-"_s,
                          u"[AA] a >"_s, u"  (「a.lst」 の読み込みに失敗しました。)"_s} +
              Tail));
}

void TestPopupMenu::buildFromAppData()
{
    DataFolder data;
    QVERIFY(data.create({{u"Data/FaceMark/g.txt"_s, "k\r\n"}}));
    hanapot::test::FakeMessages messages;
    // AppData is built on the test paths. FakeMessages records message boxes, so the test can
    // check below that none was shown.
    hanapot::AppData app(data.paths, messages);
    app.popupItems().setContent({{u"i"_s}});
    app.favorites().setContent({{u"f"_s}});
    app.history().setContent({{u"h"_s}});
    // Both counts start at 7, so the test can see buildPopupMenu overwrite them.
    app.popupGenres() = {.genres = {u"g"_s, u"x"_s},
                         .aaGenres = {},
                         .fmPopupMenuCount = 7,
                         .aaPopupMenuCount = 7,
                         .pmFavorite = true,
                         .pmHistory = true};

    PopupMenuModel menu = hanapot::buildPopupMenu(app);
    QCOMPARE(describe(menu),
             (QStringList{u"i"_s, u"-"_s, u"お気に入り >"_s, u"  f"_s, u"-"_s, u"g >"_s, u"  k"_s,
                          u"(x)"_s, u"-"_s, u"履歴 >"_s, u"  h"_s} +
              Tail));
    // With g present and x missing, the kaomoji count reads 1. With no AA genres configured, the
    // AA count reads -1.
    QCOMPARE(app.popupGenres().fmPopupMenuCount, 1);
    QCOMPARE(app.popupGenres().aaPopupMenuCount, -1);
    // The missing genre x is shown disabled; it is not reported through a message box.
    QVERIFY(messages.shown.isEmpty());
}

void TestPopupMenu::menuText_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hasAccelerator");
    QTest::addColumn<QString>("text");

    // Without an accelerator, every "&" in the caption is doubled so the menu shows it as written:
    // "a&b" becomes "a&&b", and "&&" becomes "&&&&".
    QTest::newRow("plain") << u"(^_^)"_s << false << u"(^_^)"_s;
    QTest::newRow("one &") << u"a&b"_s << false << u"a&&b"_s;
    QTest::newRow("doubled &") << u"&&"_s << false << u"&&&&"_s;
    QTest::newRow("& at the end") << u"x&"_s << false << u"x&&"_s;
    // An entry flagged captionHasAccelerator passes through unchanged, so its single "&" still
    // marks the accelerator.
    QTest::newRow("edit entry keeps its accelerator")
        << hanapot::popupEditCaption() << true << hanapot::popupEditCaption();
}

void TestPopupMenu::menuText()
{
    QFETCH(QString, caption);
    QFETCH(bool, hasAccelerator);
    QFETCH(QString, text);

    PopupMenuEntry entry;
    entry.caption = caption;
    entry.captionHasAccelerator = hasAccelerator;
    QCOMPARE(hanapot::popupMenuText(entry), text);
}

void TestPopupMenu::commands_data()
{
    QTest::addColumn<QString>("path"); // indexes down the built tree, e.g. "3/1"
    QTest::addColumn<bool>("autoPaste");
    QTest::addColumn<PopupCommand>("command");
    QTest::addColumn<QString>("clipboardText");
    QTest::addColumn<QString>("aaEntryFile"); // relative to AADir; "" for none
    QTest::addColumn<bool>("addToHistory");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("step"); // "edit", "quit" or ""

    // The menu of the fixture: 0 "a&b", 1 sep, 2 お気に入り (0 the empty entry), 3 sep,
    // 4 "[AA] 猫" (0 "t&1", 1 "../x"), 5 sep, 6 edit, 7 sep, 8 quit.
    QTest::newRow("item: clipboard, history, paste")
        << u"0"_s << true << PopupCommand{PopupAction::Text, u"a&b"_s, {}, {}} << u"a&b"_s << u""_s
        << true << true << u""_s;
    // Without auto-paste, the text still goes to the clipboard and into history; only paste turns
    // false.
    QTest::newRow("item without auto-paste")
        << u"0"_s << false << PopupCommand{PopupAction::Text, u"a&b"_s, {}, {}} << u"a&b"_s << u""_s
        << true << false << u""_s;
    // The AA genre of the command comes from the parent entry, which is why popupCommand takes the
    // parent. The file is genre/title.txt under AADir, with the "&" kept.
    QTest::newRow("AA title: genre from the parent, no history")
        << u"4/0"_s << true << PopupCommand{PopupAction::AA, {}, u"猫"_s, u"t&1"_s} << u""_s
        << u"猫/t&1.txt"_s << false << true << u""_s;
    // A title that would reach outside its genre folder still gives an AA command and paste, but
    // no entry file.
    QTest::newRow("AA title that names no file")
        << u"4/1"_s << true << PopupCommand{PopupAction::AA, {}, u"猫"_s, u"../x"_s} << u""_s
        << u""_s << false << true << u""_s;
    // The empty entry and a separator both give a default PopupCommand, and every step stays off.
    QTest::newRow("the empty entry does nothing")
        << u"2/0"_s << true << PopupCommand{} << u""_s << u""_s << false << false << u""_s;
    QTest::newRow("separator does nothing")
        << u"1"_s << true << PopupCommand{} << u""_s << u""_s << false << false << u""_s;
    // Edit sets only openOptions, and quit sets only quit; neither touches the clipboard or
    // history.
    QTest::newRow("edit") << u"6"_s << true << PopupCommand{PopupAction::Edit, {}, {}, {}} << u""_s
                          << u""_s << false << false << u"edit"_s;
    QTest::newRow("quit") << u"8"_s << true << PopupCommand{PopupAction::Quit, {}, {}, {}} << u""_s
                          << u""_s << false << false << u"quit"_s;
}

void TestPopupMenu::commands()
{
    QFETCH(QString, path);
    QFETCH(bool, autoPaste);
    QFETCH(PopupCommand, command);
    QFETCH(QString, clipboardText);
    QFETCH(QString, aaEntryFile);
    QFETCH(bool, addToHistory);
    QFETCH(bool, paste);
    QFETCH(QString, step);

    DataFolder data;
    QVERIFY(data.create({{u"Data/AA/猫/猫.lst"_s, "t&1\r\n../x\r\n"}}));
    PopupMenuModel menu = hanapot::buildPopupMenu(inputFor(
        Config{.items = {u"a&b"_s}, .aaGenres = {u"猫"_s}, .pmFavorite = true}, data.paths));
    // fillAllSubmenus fills every submenu up front, so submenuEntry can reach rows such as 4/0
    // without describe() having run.
    hanapot::fillAllSubmenus(menu);

    // The path holds one or two indexes. With two, the first picks the parent at the top level and
    // the second picks the row in its submenu: "4/1" gives parent 4, "[AA] 猫", and its row 1,
    // "../x".
    const QStringList indexes = path.split(u'/');
    const PopupMenuEntry *parent = nullptr;
    PopupMenuEntry entry = menu.entries.at(indexes.at(0).toULongLong());
    if (indexes.size() > 1) {
        parent = &menu.entries.at(indexes.at(0).toULongLong());
        entry = hanapot::submenuEntry(*parent, indexes.at(1).toInt());
    }
    // A top-level entry is passed with a null parent.
    const PopupCommand chosen = hanapot::popupCommand(entry, parent);
    QCOMPARE(chosen, command);

    const hanapot::PopupCommandSteps steps =
        hanapot::popupCommandSteps(chosen, autoPaste, data.paths);
    QCOMPARE(steps.clipboardText.value_or(QString()), clipboardText);
    // The entry file is compared as a full path, AADir joined with the row's relative name. An
    // empty expectation means no file is expected.
    QCOMPARE(steps.aaEntryFile.value_or(QString()),
             aaEntryFile.isEmpty() ? QString() : data.paths.AADir + aaEntryFile);
    // aaEntryName is always genre/title.txt, even for the "../x" title that gives no entry file.
    if (command.action == PopupAction::AA)
        QCOMPARE(steps.aaEntryName, command.aaGenre + u'/' + command.aaTitle + u".txt"_s);
    QCOMPARE(steps.addToHistory, addToHistory);
    QCOMPARE(steps.paste, paste);
    QCOMPARE(steps.openOptions, step == u"edit");
    QCOMPARE(steps.quit, step == u"quit");
}

void TestPopupMenu::searchEntryOnTopWhenAskedFor()
{
    DataFolder data;
    QVERIFY(data.dir.isValid());
    hanapot::PopupMenuInput input = inputFor(Config{.items = {u"a"_s}}, data.paths);
    // inputFor leaves searchEntry off, which is why the other tests never see the search entry.
    QCOMPARE(input.searchEntry, false);
    input.searchEntry = true;
    PopupMenuModel menu = hanapot::buildPopupMenu(input);
    // The search entry comes first, set off from the items by a separator, and its caption carries
    // an accelerator.
    QCOMPARE(describe(menu), QStringList({u"検索(&F)... {search}"_s, u"-"_s, u"a"_s}) + Tail);
    QVERIFY(menu.entries.front().captionHasAccelerator);

    const PopupCommand chosen = hanapot::popupCommand(menu.entries.front(), nullptr);
    QCOMPARE(chosen, (PopupCommand{PopupAction::Search, {}, {}, {}}));
    // Search sets only openSearch; no other step is set, whatever autoPaste says.
    const hanapot::PopupCommandSteps steps = hanapot::popupCommandSteps(chosen, true, data.paths);
    QVERIFY(steps.openSearch);
    QVERIFY(!steps.clipboardText && !steps.aaEntryFile && !steps.paste && !steps.addToHistory);
    QVERIFY(!steps.openOptions && !steps.quit);
}

// The model needs no widgets, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPopupMenu)
#include "tst_popupmenu.moc"
