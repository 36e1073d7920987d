/*
 * Exercises storage and rules for ASCII-art entries kept as "<title>.txt" files in a genre folder.
 * Reading normalises every line break to CR LF; writing keeps CR LF breaks and falls back to UTF-8
 * when code page 932 cannot hold the text. AAAddRules is driven in its New, FromClipboard and Edit
 * modes, with start() giving the opening title and text and confirm() checking the title, writing
 * the file and updating the title list. Messages go through FakeMessages, which records every
 * shown message and can be given the next answer. Further tests cover deletion and reselection,
 * refusal of titles that reach outside the genre folder, menu and button enablement, and list
 * moves.
 */
#include "common/fakemessages.h"
#include "common/testfiles.h"
#include "core/datapaths.h"
#include "core/itemlist.h"
#include "genres/aarules.h"
#include "genres/aastore.h"
#include "lists/listoperations.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::AAAddRules;
using hanapot::AATitleCheck;
using hanapot::TItemList;
using hanapot::test::FakeMessages;
using hanapot::test::readFile;
using hanapot::test::writeFile;

namespace {

// A portable installation with the AA genre "G" holding the titles it is given, each with the
// entry file "<title>.txt" holding "<title>\r\n".
struct Store {
    // The genre folder is made before the paths are derived. entry() and filesInGenre() append to
    // AADir directly, so they rely on it ending in a separator.
    explicit Store(const QStringList &titleList = {})
    {
        QDir().mkpath(dir.filePath(u"Data/AA/G"_s));
        paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
        for (const QString &t : titleList)
            writeFile(entry(t), t.toUtf8() + "\r\n");
        // Nothing is selected unless a test calls setSelectedIndex.
        titles.setContent({titleList});
    }
    QString entry(const QString &title) const { return paths.AADir + u"G/"_s + title + u".txt"_s; }
    QStringList filesInGenre() const
    {
        return QDir(paths.AADir + u"G"_s).entryList(QDir::Files, QDir::Name);
    }

    // QTemporaryDir deletes its folder on destruction, so every Store starts from an empty
    // installation.
    QTemporaryDir dir;
    hanapot::TDataPaths paths;
    TItemList titles;
    FakeMessages messages;
};

} // namespace

class TestAAStore final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readingMakesEveryLineBreakCrLf_data();
    void readingMakesEveryLineBreakCrLf();
    void writingKeepsTheTextWithCrLfBreaks_data();
    void writingKeepsTheTextWithCrLfBreaks();
    void titleChecks_data();
    void titleChecks();
    void checksRunInTheirOrderWithTheirMessages_data();
    void checksRunInTheirOrderWithTheirMessages();
    void newTitleGoesInAtTheRegistrationPosition_data();
    void newTitleGoesInAtTheRegistrationPosition();
    void addingOverAnUnlistedFileKeepsItsText();
    void editWritesAndRenames_data();
    void editWritesAndRenames();
    void renameNeverReplacesAFile();
    void editKeepsAUtf8EntryUtf8();
    void editOfAnUnreadableEntryKeepsItAside();
    void editOfAnEntryChangedOutsideAsks_data();
    void editOfAnEntryChangedOutsideAsks();
    void deleteReselects_data();
    void deleteReselects();
    void deleteOfAMissingFileKeepsTheTitle();
    void titlesThatLeaveTheFolderAreRefused_data();
    void titlesThatLeaveTheFolderAreRefused();
    void menuAndButtonStates_data();
    void menuAndButtonStates();
    void movesAndDrop();
};

void TestAAStore::readingMakesEveryLineBreakCrLf_data()
{
    // Any CR, LF, CR LF or LF CR counts as one break, but two equal characters count as two ("CR
    // CR" gives two breaks). The rows also cover both code page 932 and UTF-8 input, and an empty
    // file gives a null string.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF") << "a\r\nb"_ba << u"a\r\nb"_s;
    QTest::newRow("LF CR") << "a\n\rb"_ba << u"a\r\nb"_s;
    QTest::newRow("lone CR") << "a\rb"_ba << u"a\r\nb"_s;
    QTest::newRow("lone LF") << "a\nb\nc"_ba << u"a\r\nb\r\nc"_s;
    QTest::newRow("last empty line") << "a\r\n"_ba << u"a\r\n"_s;
    QTest::newRow("two empty lines at the end") << "a\n\n"_ba << u"a\r\n\r\n"_s;
    QTest::newRow("CR LF then a lone CR") << "a\r\n\rb"_ba << u"a\r\n\r\nb"_s;
    QTest::newRow("LF CR then a lone LF") << "a\n\r\nb"_ba << u"a\r\n\r\nb"_s;
    QTest::newRow("CR CR") << "\r\r"_ba << u"\r\n\r\n"_s;
    QTest::newRow("code page 932") << "\x81\x5c\x82\xa0\n"_ba << u"―あ\r\n"_s;
    QTest::newRow("UTF-8") << "\xe2\x94\x83\xe3\x81\x82\r"_ba << u"┃あ\r\n"_s;
    QTest::newRow("nothing") << ""_ba << QString();
}

// However its lines were broken, an entry reads with CR LF breaks, the last empty line kept.
void TestAAStore::readingMakesEveryLineBreakCrLf()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    Store s;
    QVERIFY(writeFile(s.entry(u"t"_s), file));
    const hanapot::AAEntryText read = hanapot::readAAEntry(s.entry(u"t"_s));
    QCOMPARE(read.status, hanapot::ListLoadResult::Status::Ok);
    QCOMPARE(read.text, text);
    // A file that does not exist reports Missing, not Ok with empty text.
    QCOMPARE(hanapot::readAAEntry(s.entry(u"none"_s)).status,
             hanapot::ListLoadResult::Status::Missing);
}

void TestAAStore::writingKeepsTheTextWithCrLfBreaks_data()
{
    // LF becomes CR LF, an existing CR LF is not doubled, and no trailing break is added or
    // removed. Text with characters that code page 932 lacks is written as UTF-8.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("typed lines") << u"a\nb"_s << "a\r\nb"_ba;
    QTest::newRow("pasted CR LF") << u"a\r\nb"_s << "a\r\nb"_ba;
    QTest::newRow("last empty line kept, none added") << u"a\n"_s << "a\r\n"_ba;
    QTest::newRow("no break added") << u"a"_s << "a"_ba;
    QTest::newRow("code page 932")
        << u"（・∀・）\nあ"_s << "\x81\x69\x81\x45\x81\xcd\x81\x45\x81\x6a\r\n\x82\xa0"_ba;
    QTest::newRow("not in code page 932: UTF-8") << u"😀\n"_s << "\xf0\x9f\x98\x80\r\n"_ba;
}

void TestAAStore::writingKeepsTheTextWithCrLfBreaks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, file);
    Store s;
    QCOMPARE(hanapot::writeAAEntry(s.entry(u"t"_s), text), std::nullopt);
    QCOMPARE(readFile(s.entry(u"t"_s)), file);
    // Reading back gives withCrLfLineBreaks(text), so a write followed by a read keeps the text.
    QCOMPARE(hanapot::readAAEntry(s.entry(u"t"_s)).text, hanapot::withCrLfLineBreaks(text));
}

void TestAAStore::titleChecks_data()
{
    // Duplicates are case-sensitive, and a trailing blank is allowed. In edit mode the edited
    // title is left out of the duplicate search, so keeping it or changing only its case passes.
    // ".", ".." and NUL are forbidden but "..." is accepted, and the duplicate check comes before
    // the forbidden-character check.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("edited"); // empty: an add mode
    QTest::addColumn<int>("check");
    const int ok = int(AATitleCheck::Ok);
    const int dup = int(AATitleCheck::Duplicate);
    const int bad = int(AATitleCheck::ForbiddenCharacter);
    QTest::newRow("empty") << QString() << QString() << int(AATitleCheck::Empty);
    QTest::newRow("new") << u"c"_s << QString() << ok;
    QTest::newRow("duplicate") << u"abc"_s << QString() << dup;
    QTest::newRow("other letter case") << u"ABC"_s << QString() << ok;
    QTest::newRow("with a blank") << u"abc "_s << QString() << ok;
    QTest::newRow("katakana and kanji") << u"モナー顔"_s << QString() << ok;
    QTest::newRow("edit keeps its title") << u"abc"_s << u"abc"_s << ok;
    QTest::newRow("edit onto another title") << u"x"_s << u"abc"_s << dup;
    QTest::newRow("edit changes only the case") << u"ABC"_s << u"abc"_s << ok;
    // One row for each forbidden character, named by its Latin-1 code.
    for (const QChar c : u"\\/:*?\"<>|"_s)
        QTest::addRow("forbidden %c", c.toLatin1()) << (u"a"_s + c + u"b"_s) << QString() << bad;
    QTest::newRow("dot") << u"."_s << QString() << bad;
    QTest::newRow("dot dot") << u".."_s << QString() << bad;
    QTest::newRow("NUL") << u"a\0b"_s << QString() << bad;
    QTest::newRow("three dots are a name") << u"..."_s << QString() << ok;
    QTest::newRow("duplicate before forbidden") << u"x|y"_s << QString() << dup;
}

void TestAAStore::titleChecks()
{
    QFETCH(QString, title);
    QFETCH(QString, edited);
    QFETCH(int, check);
    const QStringList titles{u"abc"_s, u"x"_s, u"x|y"_s};
    // An empty "edited" column means add mode and is passed as nullopt.
    const auto editedTitle = edited.isEmpty() ? std::nullopt : std::optional<QString>(edited);
    QCOMPARE(int(hanapot::checkAATitle(title, titles, editedTitle)), check);
}

void TestAAStore::checksRunInTheirOrderWithTheirMessages_data()
{
    // The checks run in this order: empty (reported even when the folder is gone), duplicate,
    // forbidden character, too long (252 characters), then a missing AA folder. The title checks
    // refocus the title, while the missing folder leaves the dialog as it is, with wording that
    // depends on the mode.
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("aaDirThere");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("outcome");
    const int focus = int(AAAddRules::Outcome::FocusTitle);
    const int stay = int(AAAddRules::Outcome::Stay);
    QTest::newRow("empty, even without the folder")
        << QString() << false << false << u"アスキーアートの登録名を入力してください。"_s << focus;
    QTest::newRow("duplicate") << u"a2"_s << false << true
                               << u"同じ登録名のアスキーアートがあります。"_s << focus;
    QTest::newRow("forbidden") << u"a?"_s << false << true
                               << u"ファイル名に使用できない文字が含まれています。"_s << focus;
    QTest::newRow("too long") << QString(252, u't') << false << true
                              << u"登録名が長すぎるため、ファイル名に使用できません。"_s << focus;
    QTest::newRow("no AA folder, add")
        << u"n"_s << false << false
        << u"「AA」 フォルダが見つかりません。\r\n\r\n新規登録できませんでした。"_s << stay;
    QTest::newRow("no AA folder, edit")
        << u"n"_s << true << false
        << u"「AA」 フォルダが見つかりません。\r\n\r\n編集することができませんでした。"_s << stay;
}

void TestAAStore::checksRunInTheirOrderWithTheirMessages()
{
    QFETCH(QString, title);
    QFETCH(bool, edit);
    QFETCH(bool, aaDirThere);
    QFETCH(QString, message);
    QFETCH(int, outcome);
    Store s({u"a1"_s, u"a2"_s});
    // Something is selected so that edit mode has an entry to work on.
    s.titles.setSelectedIndex(0);
    if (!aaDirThere)
        QVERIFY(QDir(s.paths.AADir).removeRecursively());
    AAAddRules rules(s.paths, u"G"_s, s.titles,
                     edit ? AAAddRules::Mode::Edit : AAAddRules::Mode::New, hanapot::rpListTop);
    QCOMPARE(int(rules.confirm(title, u"text"_s, s.messages)), outcome);
    // Each row expects exactly one warning with the same caption, and the title list is left
    // unchanged.
    QCOMPARE(s.messages.texts(), QStringList{message});
    QCOMPARE(s.messages.shown.first().icon, hanapot::UserMessages::Icon::Warning);
    QCOMPARE(s.messages.shown.first().caption, u"Hanapot"_s);
    QCOMPARE(s.titles.items(), (QStringList{u"a1"_s, u"a2"_s}));
}

void TestAAStore::newTitleGoesInAtTheRegistrationPosition_data()
{
    // Top inserts at 0 and bottom at the count; above-selected inserts at the selected index and
    // below-selected one after it. With nothing selected both land at 0, an empty genre always
    // gives 0, and the unknown value 7 falls back to the top.
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("registPos");
    QTest::addColumn<int>("at");
    const QStringList three{u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("top") << three << 1 << int(hanapot::rpListTop) << 0;
    QTest::newRow("bottom") << three << 1 << int(hanapot::rpListBottom) << 3;
    QTest::newRow("above the selected") << three << 1 << int(hanapot::rpAboveSelected) << 1;
    QTest::newRow("below the selected") << three << 1 << int(hanapot::rpBelowSelected) << 2;
    QTest::newRow("below the last") << three << 2 << int(hanapot::rpBelowSelected) << 3;
    QTest::newRow("above, nothing selected") << three << -1 << int(hanapot::rpAboveSelected) << 0;
    QTest::newRow("below, nothing selected") << three << -1 << int(hanapot::rpBelowSelected) << 0;
    // Loops over every value from rpListTop to rpBelowSelected, so it relies on those constants
    // being consecutive.
    for (int pos = hanapot::rpListTop; pos <= hanapot::rpBelowSelected; ++pos)
        QTest::addRow("empty genre, position %d", pos) << QStringList() << -1 << pos << 0;
    QTest::newRow("unknown position: top") << three << 1 << 7 << 0;
}

// The new title lands by Other.RegistPos and is selected; its text is in its file.
void TestAAStore::newTitleGoesInAtTheRegistrationPosition()
{
    QFETCH(QStringList, titles);
    QFETCH(int, selected);
    QFETCH(int, registPos);
    QFETCH(int, at);
    Store s(titles);
    s.titles.setSelectedIndex(selected);
    AAAddRules rules(s.paths, u"G"_s, s.titles, AAAddRules::Mode::FromClipboard, registPos);
    // The text mixes CR LF with a trailing lone LF; the expected file bytes below use CR LF
    // throughout.
    QCOMPARE(rules.confirm(u"新"_s, u" ∧＿∧\r\n（´∀｀）\n"_s, s.messages),
             AAAddRules::Outcome::Close);
    QVERIFY(s.messages.shown.isEmpty());
    // The expected list is the original list with the new title inserted at the expected index.
    titles.insert(at, u"新"_s);
    QCOMPARE(s.titles.items(), titles);
    QCOMPARE(s.titles.selectedIndex(), at);
    QCOMPARE(readFile(s.entry(u"新"_s)),
             "\x20\x81\xc8\x81\x51\x81\xc8\r\n\x81\x69\x81\x4c\x81\xcd\x81\x4d\x81\x6a\r\n"_ba);
}

// A file of the new title that the list did not name is kept beside it, never lost.
void TestAAStore::addingOverAnUnlistedFileKeepsItsText()
{
    // "old" is not in the list, yet old.txt exists and old.txt.bak is already taken. Adding "old"
    // writes the new text, moves the unlisted file to old.txt.bak2 because .bak is occupied,
    // leaves .bak alone and appends the title at the bottom.
    Store s({u"a"_s});
    QVERIFY(writeFile(s.entry(u"old"_s), "unlisted"));
    QVERIFY(writeFile(s.entry(u"old"_s) + u".bak"_s, "earlier"));
    AAAddRules rules(s.paths, u"G"_s, s.titles, AAAddRules::Mode::New, hanapot::rpListBottom);
    QCOMPARE(rules.confirm(u"old"_s, u"new"_s, s.messages), AAAddRules::Outcome::Close);
    QCOMPARE(readFile(s.entry(u"old"_s)), "new"_ba);
    QCOMPARE(readFile(s.entry(u"old"_s) + u".bak"_s), "earlier"_ba);
    QCOMPARE(readFile(s.entry(u"old"_s) + u".bak2"_s), "unlisted"_ba);
    QCOMPARE(s.titles.items(), (QStringList{u"a"_s, u"old"_s}));
}

void TestAAStore::editWritesAndRenames_data()
{
    // In the letter-case row, b.txt is renamed to B.txt; QDir::Name sorts case-sensitively here,
    // so "B.txt" lists before "a.txt".
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("same title") << u"b"_s << QStringList{u"a.txt"_s, u"b.txt"_s, u"c.txt"_s};
    QTest::newRow("new title") << u"新"_s << QStringList{u"a.txt"_s, u"c.txt"_s, u"新.txt"_s};
    QTest::newRow("letter case only") << u"B"_s << QStringList{u"B.txt"_s, u"a.txt"_s, u"c.txt"_s};
}

// Editing writes the text under the current title; a new title moves the file and replaces the
// title in place, the selection staying.
void TestAAStore::editWritesAndRenames()
{
    QFETCH(QString, title);
    QFETCH(QStringList, files);
    Store s({u"a"_s, u"b"_s, u"c"_s});
    // The entry is rewritten with LF breaks so that start() must hand back CR LF.
    QVERIFY(writeFile(s.entry(u"b"_s), "x\ny\n"));
    s.titles.setSelectedIndex(1);
    AAAddRules rules(s.paths, u"G"_s, s.titles, AAAddRules::Mode::Edit, hanapot::rpListTop);
    // With an empty first argument, start() returns the selected entry's title and text.
    const AAAddRules::Start start = rules.start({}, s.messages);
    QCOMPARE(start.title, u"b"_s);
    QCOMPARE(start.text, u"x\r\ny\r\n"_s);
    // The appended "z" has no break after it, and none is added when the file is written.
    QCOMPARE(rules.confirm(title, start.text + u"z"_s, s.messages), AAAddRules::Outcome::Close);
    QCOMPARE(s.filesInGenre(), files);
    QCOMPARE(readFile(s.entry(title)), "x\r\ny\r\nz"_ba);
    // The title is replaced in place and the selection stays on row 1.
    QCOMPARE(s.titles.items(), (QStringList{u"a"_s, title, u"c"_s}));
    QCOMPARE(s.titles.selectedIndex(), 1);
}

void TestAAStore::renameNeverReplacesAFile()
{
    // Renaming "a" onto the unlisted file loose.txt moves that file to loose.txt.bak, writes the
    // edit as loose.txt and leaves no a.txt, as the two-file listing shows.
    Store s({u"a"_s});
    QVERIFY(writeFile(s.entry(u"loose"_s), "unlisted"));
    s.titles.setSelectedIndex(0);
    AAAddRules rules(s.paths, u"G"_s, s.titles, AAAddRules::Mode::Edit, hanapot::rpListTop);
    QCOMPARE(rules.confirm(u"loose"_s, u"edited"_s, s.messages), AAAddRules::Outcome::Close);
    QCOMPARE(s.filesInGenre(), (QStringList{u"loose.txt"_s, u"loose.txt.bak"_s}));
    QCOMPARE(readFile(s.entry(u"loose"_s) + u".bak"_s), "unlisted"_ba);
    QCOMPARE(readFile(s.entry(u"loose"_s)), "edited"_ba);

    QVERIFY(writeFile(s.entry(u"x"_s), "x"));
    // moveWithoutReplacing returns false when the target exists, and the target keeps its bytes.
    QVERIFY(!hanapot::moveWithoutReplacing(s.entry(u"loose"_s), s.entry(u"x"_s)));
    QCOMPARE(readFile(s.entry(u"x"_s)), "x"_ba);
}

// An entry that came as UTF-8 stays UTF-8 when edited, even if code page 932 could hold it now.
void TestAAStore::editKeepsAUtf8EntryUtf8()
{
    Store s({u"u"_s});
    // The entry holds UTF-8 bytes. After the edit the written bytes are UTF-8 again, although the
    // new text could be written in code page 932.
    QVERIFY(writeFile(s.entry(u"u"_s), "\xe3\x81\x82\n\xf0\x9f\x98\x80"));
    s.titles.setSelectedIndex(0);
    AAAddRules rules(s.paths, u"G"_s, s.titles, AAAddRules::Mode::Edit, hanapot::rpListTop);
    QCOMPARE(rules.start({}, s.messages).text, u"あ\r\n😀"_s);
    QCOMPARE(rules.confirm(u"u"_s, u"あ\nい"_s, s.messages), AAAddRules::Outcome::Close);
    QCOMPARE(readFile(s.entry(u"u"_s)), "\xe3\x81\x82\r\n\xe3\x81\x84"_ba);
}

// The window opened without the text of an entry that could not be read; what it writes does not
// take that entry's place.
void TestAAStore::editOfAnUnreadableEntryKeepsItAside()
{
    Store s({u"a"_s});
    QVERIFY(QFile::remove(s.entry(u"a"_s)));
    // Replacing the entry file with a folder of the same name makes it unreadable. start() gives
    // empty text and a read-failure message, and confirm() writes a fresh file after moving the
    // folder, contents and all, to a.txt.bak.
    QVERIFY(QDir().mkpath(s.entry(u"a"_s)));
    QVERIFY(writeFile(s.entry(u"a"_s) + u"/inside"_s, "kept"));
    s.titles.setSelectedIndex(0);
    AAAddRules rules(s.paths, u"G"_s, s.titles, AAAddRules::Mode::Edit, hanapot::rpListTop);
    QCOMPARE(rules.start({}, s.messages).text, QString());
    QCOMPARE(s.messages.texts(), QStringList{u"「a.txt」 の読み込みに失敗しました。"_s});
    QCOMPARE(rules.confirm(u"a"_s, u"new"_s, s.messages), AAAddRules::Outcome::Close);
    QCOMPARE(readFile(s.entry(u"a"_s)), "new"_ba);
    QCOMPARE(readFile(s.entry(u"a"_s) + u".bak/inside"_s), "kept"_ba);
}

void TestAAStore::editOfAnEntryChangedOutsideAsks_data()
{
    QTest::addColumn<bool>("editedHere");
    // -1 means no question is expected, so no answer is queued for that row.
    QTest::addColumn<int>("answer"); // -1: no question
    QTest::addColumn<QByteArray>("kept");
    const int yes = int(hanapot::UserMessages::Answer::Yes);
    const int no = int(hanapot::UserMessages::Answer::No);
    QTest::newRow("edited here, overwrite") << true << yes << "mine"_ba;
    QTest::newRow("edited here, keep theirs") << true << no << "theirs"_ba;
    QTest::newRow("not edited here") << false << -1 << "theirs"_ba;
}

// Another program rewrote the entry while its edit window was open: OK does not write the older
// text over it without asking.
void TestAAStore::editOfAnEntryChangedOutsideAsks()
{
    QFETCH(bool, editedHere);
    QFETCH(int, answer);
    QFETCH(QByteArray, kept);
    Store s({u"a"_s});
    s.titles.setSelectedIndex(0);
    AAAddRules rules(s.paths, u"G"_s, s.titles, AAAddRules::Mode::Edit, hanapot::rpListTop);
    const QString started = rules.start({}, s.messages).text;
    // The file changes on disk after start() has read it and before confirm() runs.
    QVERIFY(writeFile(s.entry(u"a"_s), "theirs"));
    if (answer >= 0)
        s.messages.setNextAnswer(hanapot::UserMessages::Answer(answer));

    // Text that is unchanged since start() is not written and nothing is asked. Otherwise a
    // question defaulting to No is shown: Yes writes "mine" and No keeps "theirs". Every row still
    // closes.
    QCOMPARE(rules.confirm(u"a"_s, editedHere ? u"mine"_s : started, s.messages),
             AAAddRules::Outcome::Close);
    QCOMPARE(readFile(s.entry(u"a"_s)), kept);
    if (answer < 0) {
        QVERIFY(s.messages.shown.isEmpty());
    } else {
        QCOMPARE(s.messages.texts(),
                 QStringList{u"このアスキーアートはほかのプログラムで変更されました。\n"
                             u"編集した内容で上書きしますか？"_s});
        QCOMPARE(s.messages.shown.first().caption, u"Hanapot"_s);
        QVERIFY(s.messages.shown.first().defaultNo);
    }
}

void TestAAStore::deleteReselects_data()
{
    // After a deletion the selection stays at the same index when a row is there; deleting the
    // last row selects the one before it, and deleting the only row leaves nothing selected.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("after");
    QTest::newRow("first of three") << 3 << 0 << 0;
    QTest::newRow("middle") << 3 << 1 << 1;
    QTest::newRow("last of three") << 3 << 2 << 1;
    QTest::newRow("the only one") << 1 << 0 << -1;
}

void TestAAStore::deleteReselects()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, after);
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles.append(u"t"_s + QString::number(i));
    Store s(titles);
    s.titles.setSelectedIndex(selected);
    // The expected list drops the doomed title here, before the deletion is attempted.
    const QString gone = titles.takeAt(selected);

    // The first call is answered No and keeps the file. The second call is given no answer, yet
    // still deletes, so the fake's answer by default leads to deletion.
    s.messages.setNextAnswer(hanapot::UserMessages::Answer::No);
    QCOMPARE(deleteSelectedAAEntry(s.paths, u"G"_s, s.titles, s.messages),
             hanapot::AADeleteOutcome::Kept);
    QVERIFY(QFileInfo::exists(s.entry(gone)));

    QCOMPARE(deleteSelectedAAEntry(s.paths, u"G"_s, s.titles, s.messages),
             hanapot::AADeleteOutcome::Deleted);
    // Both calls asked the same question.
    QCOMPARE(s.messages.texts(), QStringList(2, u"「"_s + gone + u"」 を削除しますか？"_s));
    QCOMPARE(s.messages.shown.last().icon, hanapot::UserMessages::Icon::Question);
    QVERIFY(!QFileInfo::exists(s.entry(gone)));
    QCOMPARE(s.titles.items(), titles);
    QCOMPARE(s.titles.selectedIndex(), after);
}

void TestAAStore::deleteOfAMissingFileKeepsTheTitle()
{
    // A listed title whose file is gone gets the usual question and then a warning. The outcome is
    // NotThere, and both the list and the selection stay as they were.
    Store s({u"a"_s, u"b"_s});
    QVERIFY(QFile::remove(s.entry(u"b"_s)));
    s.titles.setSelectedIndex(1);
    QCOMPARE(deleteSelectedAAEntry(s.paths, u"G"_s, s.titles, s.messages),
             hanapot::AADeleteOutcome::NotThere);
    QCOMPARE(s.messages.texts(),
             (QStringList{u"「b」 を削除しますか？"_s, u"ファイルの削除に失敗しました。"_s}));
    QCOMPARE(s.messages.shown.last().icon, hanapot::UserMessages::Icon::Warning);
    QCOMPARE(s.titles.items(), (QStringList{u"a"_s, u"b"_s}));
    QCOMPARE(s.titles.selectedIndex(), 1);

    // With no selection, nothing is attempted and NothingSelected is returned.
    s.titles.setSelectedIndex(-1);
    QCOMPARE(deleteSelectedAAEntry(s.paths, u"G"_s, s.titles, s.messages),
             hanapot::AADeleteOutcome::NothingSelected);
}

void TestAAStore::titlesThatLeaveTheFolderAreRefused_data()
{
    QTest::addColumn<QString>("title");
    // "../G2/b" would map to a file in a sibling genre, while "." and ".." would map to "..txt"
    // and "...txt". Those two files are created inside G so the test can prove they are untouched
    // too.
    QTest::newRow("parent") << u"../G2/b"_s;
    QTest::newRow("dot dot") << u".."_s;
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("NUL") << u"b\0x"_s;
}

// A title read from a list is shown as it is, but no command reaches a file outside the genre's
// folder through it.
void TestAAStore::titlesThatLeaveTheFolderAreRefused()
{
    QFETCH(QString, title);
    Store s({u"a"_s});
    QDir().mkpath(s.paths.AADir + u"G2"_s);
    const QString outside = s.paths.AADir + u"G2/b.txt"_s;
    QVERIFY(writeFile(outside, "secret"));
    QVERIFY(writeFile(s.paths.AADir + u"G/...txt"_s, "dot"));
    QVERIFY(writeFile(s.paths.AADir + u"G/..txt"_s, "dot"));
    s.titles.setContent({{u"a"_s, title}});
    s.titles.setSelectedIndex(1);

    // Reading fails with the usual read-failure message, which names the title with ".txt"
    // appended, so nothing outside is read.
    QCOMPARE(hanapot::readSelectedAAEntry(s.paths, u"G"_s, s.titles, s.messages), std::nullopt);
    QCOMPARE(s.messages.texts(),
             QStringList{u"「"_s + title + u".txt」 の読み込みに失敗しました。"_s});

    AAAddRules edit(s.paths, u"G"_s, s.titles, AAAddRules::Mode::Edit, hanapot::rpListTop);
    QCOMPARE(edit.start({}, s.messages).text, QString());
    // The edit still closes, but the outside file keeps its text.
    QCOMPARE(edit.confirm(u"renamed"_s, u"t"_s, s.messages), AAAddRules::Outcome::Close);
    QCOMPARE(readFile(outside), "secret"_ba);

    // Puts the escaping title back at row 1, so the delete is tried through it as well.
    s.titles.replaceItem(1, title);
    // Clearing the recorded messages makes the last one the delete's own.
    s.messages.shown.clear();
    QCOMPARE(deleteSelectedAAEntry(s.paths, u"G"_s, s.titles, s.messages),
             hanapot::AADeleteOutcome::NotThere);
    QCOMPARE(s.messages.texts().last(), u"ファイルの削除に失敗しました。"_s);
    QCOMPARE(readFile(outside), "secret"_ba);
    QCOMPARE(readFile(s.paths.AADir + u"G/..txt"_s), "dot"_ba);
    QCOMPARE(readFile(s.paths.AADir + u"G/...txt"_s), "dot"_ba);
}

void TestAAStore::menuAndButtonStates_data()
{
    // States hold, in order: the items that need a selection, up, down, and add. Without a genre
    // all of them are disabled.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("hasGenre");
    // preview/edit/delete, up, down, add
    QTest::addColumn<QList<bool>>("states");
    QTest::newRow("nothing selected") << 3 << -1 << true << QList<bool>{false, false, false, true};
    QTest::newRow("first") << 3 << 0 << true << QList<bool>{true, false, true, true};
    QTest::newRow("middle") << 3 << 1 << true << QList<bool>{true, true, true, true};
    QTest::newRow("last") << 3 << 2 << true << QList<bool>{true, true, false, true};
    QTest::newRow("the only one") << 1 << 0 << true << QList<bool>{true, false, false, true};
    QTest::newRow("empty genre") << 0 << -1 << true << QList<bool>{false, false, false, true};
    QTest::newRow("no genre") << 0 << -1 << false << QList<bool>{false, false, false, false};
}

void TestAAStore::menuAndButtonStates()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(bool, hasGenre);
    QFETCH(QList<bool>, states);
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles.append(QString::number(i));
    TItemList list;
    list.setContent({titles});
    list.setSelectedIndex(selected);
    const hanapot::AAMainMenuState m = hanapot::pmAAMainState(list, hasGenre);
    // These six items all follow whether a row is selected.
    for (const auto *e : {&m.mnuAutoPasteAA, &m.mnuCopyAA, &m.mnuAAPreview, &m.mnuAAEdit,
                          &m.mnuAADelete, &m.mnuAAMove})
        QCOMPARE(e->enabled, states[0]);
    QCOMPARE(m.mnuAAUp.enabled, states[1]);
    QCOMPARE(m.mnuAAIUp.enabled, states[1]);
    QCOMPARE(m.mnuAADown.enabled, states[2]);
    QCOMPARE(m.mnuAAIDown.enabled, states[2]);
    QCOMPARE(m.mnuAAAdd.enabled, states[3]);
    QCOMPARE(m.mnuAAClipAdd.enabled, states[3]);

    const hanapot::AAButtonsState b = hanapot::aaButtonsState(list, hasGenre);
    // The add button follows the genre, and the other three buttons follow the selection.
    QCOMPARE(b, (hanapot::AAButtonsState{states[3], states[0], states[0], states[0]}));
    for (const bool clip : {false, true}) {
        const hanapot::AAAddMenuState a = hanapot::pmAAState(hasGenre, clip);
        QCOMPARE(a.mnuAAAddSub.enabled, states[3]);
        // The clipboard-add submenu needs both a genre and clipboard content.
        QCOMPARE(a.mnuAAClipAddSub.enabled, states[3] && clip);
    }
}

// The titles move by the list rules every tab shares.
void TestAAStore::movesAndDrop()
{
    TItemList list;
    list.setContent({{u"a"_s, u"b"_s, u"c"_s}});
    list.setSelectedIndex(0);
    // Moving the first row to the bottom shifts the others up and the selection follows it.
    // Dropping at 0 brings it back, and a drop at -1 is refused and leaves the list unchanged.
    QVERIFY(hanapot::moveSelectedItem(list, hanapot::MoveDirection::Bottom));
    QCOMPARE(list.items(), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    QCOMPARE(list.selectedIndex(), 2);
    QVERIFY(hanapot::dropSelectedItem(list, 0));
    QCOMPARE(list.items(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(list.selectedIndex(), 0);
    QVERIFY(!hanapot::dropSelectedItem(list, -1));
    QCOMPARE(list.items(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

QTEST_GUILESS_MAIN(TestAAStore)
#include "tst_aastore.moc"
