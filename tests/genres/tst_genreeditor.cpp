/*
 * Tests the editor that adds, renames, removes and reorders kaomoji and AA genres, both on disk
 * and in GenreList.ini, along with the name rules and the recovery of changes cut short.
 * DataFolder builds a portable installation in a temporary folder. Each test builds a GenreEditor
 * over given genre and popup lists, selects a genre and runs one operation. It then compares the
 * returned Result, the editor's lists and a byte snapshot of the folder. Snapshots taken before
 * the operation prove that refused or failed changes leave every file as it was. Some tests
 * rewrite the catalogue behind the editor's back, and one forks a child that stops dead at a
 * GenreStep before recovery runs.
 */
#include "common/testfiles.h"
#include "core/datapaths.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "genres/aastore.h"
#include "genres/genreeditor.h"
#include "genres/genrejournal.h"
#include "genres/genrenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using hanapot::GenreEditor;
using hanapot::NameCheck;
using hanapot::test::folderSnapshot;
using hanapot::test::readFile;
using hanapot::test::writeFile;
using Result = GenreEditor::Result;
using Kind = GenreEditor::Kind;
using hanapot::GenreStep;

// Registering both enums lets QTest use them as data columns through addColumn and QFETCH.
Q_DECLARE_METATYPE(NameCheck)
Q_DECLARE_METATYPE(GenreStep)

namespace {

// A portable installation in a temporary folder, with a file beside the data folders that no
// genre operation may ever touch.
struct DataFolder {
    // The three data subfolders exist before the paths are derived, and the catalogue starts as a
    // bare FMItem section with CRLF line ends. Tests that need a missing folder delete one
    // afterwards.
    DataFolder()
    {
        // Every test that builds a DataFolder starts from these three empty subfolders.
        QDir().mkpath(dir.filePath(u"Data/FaceMark"_s));
        QDir().mkpath(dir.filePath(u"Data/AA"_s));
        QDir().mkpath(dir.filePath(u"Data/Other"_s));
        paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
        // With this catalogue, an editor that reads or rewrites GenreList.ini starts from a file
        // that names no genre at all.
        writeFile(paths.AppDir + u"GenreList.ini"_s, "[FMItem]\r\n");
        // This file in Data/Other sits outside FaceMark and AA, so every full snapshot also shows
        // whether an operation reached beyond the genre folders.
        writeFile(paths.OtherDir + u"お気に入り.txt"_s, "(^_^)\r\n");
    }
    // A kaomoji genre is one text file named after it, so genre "A" maps to FaceMarkDir + "A.txt".
    QString kaomoji(const QString &genre) const { return paths.FaceMarkDir + genre + u".txt"_s; }
    // A failing QVERIFY in a void helper returns only from the helper and marks the test failed;
    // the calling test keeps running.
    void addKaomojiFile(const QString &genre, const QByteArray &bytes) const
    {
        QVERIFY(writeFile(kaomoji(genre), bytes));
    }
    QString aaDir(const QString &genre) const { return paths.AADir + genre; }
    // The title list sits inside the genre's own folder and carries the genre's name. For example,
    // "A" gives AADir + "A/A.lst".
    QString aaList(const QString &genre) const
    {
        return paths.AADir + genre + u'/' + genre + u".lst"_s;
    }
    // An AA genre folder with its title list and one entry file per title.
    void addAAGenre(const QString &genre, const QStringList &titles) const
    {
        // For example, titles {"t", "u"} give t.txt holding "art of t", u.txt holding "art of u",
        // and a list "t\r\nu\r\n" in the given order.
        QVERIFY(QDir().mkpath(aaDir(genre)));
        QByteArray list;
        for (const QString &t : titles) {
            list += t.toUtf8() + "\r\n";
            QVERIFY(writeFile(aaDir(genre) + u'/' + t + u".txt"_s, "art of " + t.toUtf8()));
        }
        QVERIFY(writeFile(aaList(genre), list));
    }
    // Three genres A, B and C of each kind, named by the catalogue with the popup entries C and A,
    // and the files of a genre X, which the catalogue does not name.
    void addCatalogue() const
    {
        const QStringList abc{u"A"_s, u"B"_s, u"C"_s};
        // X gets the same files as A, B and C, but it is left out of the list passed to the
        // catalogue writer, so only the disk knows it.
        for (const QString &g : abc + QStringList{u"X"_s}) {
            // For example, genre "B" holds the single item "B1", which later tests load back to
            // tell genres apart after a rename.
            addKaomojiFile(g, g.toUtf8() + "1\r\n");
            addAAGenre(g, {g + u"t"_s});
        }
        for (const Kind kind : {Kind::Kaomoji, Kind::AA})
            QVERIFY(!hanapot::writeGenreCatalogue(paths, kind, abc, {u"C"_s, u"A"_s}));
    }
    // The lists of `kind` that GenreList.ini names: the genres, then the popup entries.
    QPair<QStringList, QStringList> catalogue(Kind kind) const
    {
        // This reads the file as it is on disk now, not the editor's copy, so tests can compare
        // what was actually written.
        const hanapot::IniFile ini(paths.GenreListFile());
        const auto popup = hanapot::TGenreCatalog::readPopupSections(ini);
        const bool kaomoji = kind == Kind::Kaomoji;
        return {hanapot::TGenreCatalog::readListSection(ini, kaomoji ? u"FMItem" : u"AAItem").names,
                kaomoji ? popup.genres : popup.aaGenres};
    }
    // Keys are paths relative to the temporary folder, such as "GenreList.ini" or
    // "Data/AA/bare/bare.lst", mapped to file bytes.
    QMap<QString, QByteArray> snapshot() const { return folderSnapshot(dir.path()); }
    // Everything but GenreList.ini, which names the genres after every change.
    QMap<QString, QByteArray> dataFolders() const
    {
        // This snapshot is used where an operation is expected to rewrite the catalogue but leave
        // every genre file untouched.
        auto files = snapshot();
        files.remove(u"GenreList.ini"_s);
        return files;
    }

    // QTemporaryDir deletes the folder and all it holds when the fixture is destroyed.
    QTemporaryDir dir;
    hanapot::TDataPaths paths;
};

} // namespace

// Each private slot is a test. A slot ending in _data supplies the rows that the slot of the same
// name runs once each.
class TestGenreEditor final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nameRule_data();
    void nameRule();
    void genreNamesReadBackFromTheCatalogue_data();
    void genreNamesReadBackFromTheCatalogue();
    void refusedNamesTouchNothing_data();
    void refusedNamesTouchNothing();
    void addWritesAnEmptyListAndSelectsIt();
    void addAdoptsAFileOutsideTheCatalogue();
    void addAdoptsAnAAFolderWithItsEntries();
    void addNeedsTheDataFolder_data();
    void addNeedsTheDataFolder();
    void addRefusesALinkedAAFolder();
    void renameMovesTheFileAndKeepsThePopupPlace();
    void renameNeverReplaces_data();
    void renameNeverReplaces();
    void aaRenameKeepsEveryEntry();
    void aaRenameOntoAFolderPutsTheTitleListBack();
    void removeDeletesTheFileAndThePopupEntry_data();
    void removeDeletesTheFileAndThePopupEntry();
    void removeWithoutFilesLeavesTheDisk();
    void popupEntryFollowsItsOwnGenre_data();
    void popupEntryFollowsItsOwnGenre();
    void unsafeNamesFromTheCatalogueReachNothing();
    void stopAtAnyStepLeavesTheGenreWhole_data();
    void stopAtAnyStepLeavesTheGenreWhole();
    void unwritableCatalogueUndoesTheChange_data();
    void unwritableCatalogueUndoesTheChange();
    void recoveryActsOnlyOnItsOwnNotes_data();
    void recoveryActsOnlyOnItsOwnNotes();
    void moves_data();
    void moves();
    void catalogueChangedOutsideIsMergedAtTheNextChange_data();
    void catalogueChangedOutsideIsMergedAtTheNextChange();
    void sameGenreChangedOutsideIsNeverLost_data();
    void sameGenreChangedOutsideIsNeverLost();
    void renameOfAGenreDeletedOutsideMayBringItBack_data();
    void renameOfAGenreDeletedOutsideMayBringItBack();
};

// Each row is checked against the existing names {"abc", "x", "x|y"}. Letter case counts, blanks
// are not trimmed, and full-width symbols pass where their ASCII forms are refused.
void TestGenreEditor::nameRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("own"); // the edited entry's name; empty for none
    QTest::addColumn<NameCheck>("check");
    const auto ok = NameCheck::Ok;
    const auto dup = NameCheck::Duplicate;
    const auto bad = NameCheck::ForbiddenCharacter;
    QTest::newRow("empty") << QString() << QString() << NameCheck::Empty;
    QTest::newRow("new") << u"c"_s << QString() << ok;
    QTest::newRow("duplicate") << u"abc"_s << QString() << dup;
    QTest::newRow("other letter case") << u"ABC"_s << QString() << ok;
    QTest::newRow("not trimmed") << u"abc "_s << QString() << ok;
    QTest::newRow("katakana and kanji") << u"モナー顔文字"_s << QString() << ok;
    QTest::newRow("full-width symbols") << u"＼／：＊？"_s << QString() << ok;
    QTest::newRow("own name kept") << u"abc"_s << u"abc"_s << ok;
    QTest::newRow("onto another entry") << u"x"_s << u"abc"_s << dup;
    // There is one row per ASCII character refused in file names, each placed between two letters;
    // for example, "a|b" gives the row "forbidden |".
    for (const QChar c : u"\\/:*?\"<>|"_s)
        QTest::addRow("forbidden %c", c.toLatin1()) << (u"a"_s + c + u"b"_s) << QString() << bad;
    // A name of only "." or ".." would resolve to the folder itself or its parent, while "..." and
    // ".a" are ordinary file names.
    QTest::newRow("dot") << u"."_s << QString() << bad;
    QTest::newRow("dot dot") << u".."_s << QString() << bad;
    QTest::newRow("three dots") << u"..."_s << QString() << ok;
    QTest::newRow("leading dot") << u".a"_s << QString() << ok;
    // The _s literal takes the whole length, so the NUL stays inside the three-character name
    // instead of ending it after "a".
    QTest::newRow("NUL") << u"a\0b"_s << QString() << bad;
    QTest::newRow("tab") << u"a\tb"_s << QString() << bad;
    QTest::newRow("line feed") << u"a\n"_s << QString() << bad;
    QTest::newRow("carriage return") << u"\rb"_s << QString() << bad;
    QTest::newRow("DEL") << u"a\x7f"_s << QString() << bad;
    // U+0085 is a C1 control character, refused just like the ASCII controls above.
    QTest::newRow("C1 control") << u"a\u0085"_s << QString() << bad;
    // "x|y" already exists in the list, so the duplicate check is seen to run before the character
    // check.
    QTest::newRow("duplicate before forbidden") << u"x|y"_s << QString() << dup;
    // The file name adds ".txt" or ".lst", and a name holds at most 255 bytes.
    const auto tooLong = NameCheck::TooLong;
    // UTF-8 lengths with the four-byte extension: 251 + 4 = 255 passes, and 252 + 4 = 256 does
    // not. Each kanji takes 3 bytes, so 83 kanji give 249 + 4 = 253, while 84 give 252 + 4 = 256.
    QTest::newRow("251 bytes") << QString(251, u'a') << QString() << ok;
    QTest::newRow("252 bytes") << QString(252, u'a') << QString() << tooLong;
    QTest::newRow("83 kanji, 249 bytes") << QString(83, u'顔') << QString() << ok;
    QTest::newRow("84 kanji, 252 bytes") << QString(84, u'顔') << QString() << tooLong;
    // 301 characters would also be too long, but the forbidden "/" decides the result.
    QTest::newRow("forbidden before too long") << (QString(300, u'a') + u'/') << QString() << bad;
}

void TestGenreEditor::nameRule()
{
    QFETCH(QString, name);
    QFETCH(QString, own);
    QFETCH(NameCheck, check);
    const QStringList names{u"abc"_s, u"x"_s, u"x|y"_s};
    // An empty "own" column means no entry is being edited, so the check runs with nullopt instead
    // of an empty name.
    const auto ownName = own.isEmpty() ? std::nullopt : std::optional<QString>(own);
    // With "own" set to "abc", "abc" is accepted because the edited entry keeps its name, but "x"
    // still collides with another entry.
    QCOMPARE(hanapot::checkName(name, names, ownName), check);
    // The AA titles follow the same rule.
    QCOMPARE(hanapot::checkAATitle(name, names, ownName), check);
    // A genre has no own name to keep: renaming onto the selected genre's name is a duplicate.
    if (own.isEmpty() || name != own)
        QCOMPARE(hanapot::checkName(name, names), check);
    else
        QCOMPARE(hanapot::checkName(name, names), NameCheck::Duplicate);
}

// The genre name check is stricter than the plain rule: the extra refusals are exactly the names
// the ini round trip below cannot keep.
void TestGenreEditor::genreNamesReadBackFromTheCatalogue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<NameCheck>("check");
    const auto ok = NameCheck::Ok;
    const auto bad = NameCheck::ForbiddenCharacter;
    QTest::newRow("plain") << u"abc"_s << ok;
    QTest::newRow("inner blank") << u"a b"_s << ok;
    QTest::newRow("leading blank") << u" t"_s << bad;
    QTest::newRow("trailing blank") << u"t "_s << bad;
    QTest::newRow("blank alone") << u" "_s << bad;
    // U+3000 and U+00A0 around a name are accepted, and the round trip shows that the ini reader
    // keeps them.
    QTest::newRow("ideographic spaces around") << u"\u3000t\u3000"_s << ok;
    QTest::newRow("no-break space around") << u"\u00a0t\u00a0"_s << ok;
    QTest::newRow("in apostrophes") << u"'q'"_s << bad;
    QTest::newRow("two apostrophes") << u"''"_s << bad;
    // A single apostrophe, or one at just one end, reads back unchanged; only a name enclosed in a
    // pair is refused.
    QTest::newRow("one apostrophe") << u"'"_s << ok;
    QTest::newRow("apostrophe first") << u"'q"_s << ok;
    QTest::newRow("apostrophe last") << u"q'"_s << ok;
    QTest::newRow("full-width quotation marks") << u"\uff07q\uff07"_s << ok;
    // "dup " also has a trailing blank, but the duplicate result shows the duplicate check is made
    // first.
    QTest::newRow("duplicate first") << u"dup "_s << NameCheck::Duplicate;
}

// GenreList.ini keeps the genre names: a name is accepted exactly when the catalogue reads it
// back as it was written.
void TestGenreEditor::genreNamesReadBackFromTheCatalogue()
{
    QFETCH(QString, name);
    QFETCH(NameCheck, check);
    QCOMPARE(hanapot::checkGenreName(name, {u"dup "_s}), check);
    // A duplicate result says nothing about how the name reads back, so the round trip is skipped.
    if (check == NameCheck::Duplicate)
        return;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"GenreList.ini"_s);
    {
        hanapot::IniFile ini(file);
        // The name goes in as key "0" of FMItem, as a genre entry would.
        ini.writeString(u"FMItem", u"0", name);
        // save is expected to return a false value on success.
        QVERIFY(!ini.save());
    }
    // A fresh IniFile reads what was saved, with an empty default, so a lost value never matches a
    // non-empty name.
    const bool readsBack = hanapot::IniFile(file).readString(u"FMItem", u"0", {}) == name;
    // For example, " t" is refused, and the reader does not give back " t" as written.
    QCOMPARE(readsBack, check == NameCheck::Ok);
}

void TestGenreEditor::refusedNamesTouchNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("message");
    // These are the user-facing texts that message() must return for a duplicate and for a
    // forbidden character.
    const QString same = u"同じ名前のジャンルがあります。"_s;
    const QString forbidden = u"ファイル名に使用できない文字が含まれています。"_s;
    for (const Kind kind : {Kind::Kaomoji, Kind::AA}) {
        const char *k = kind == Kind::Kaomoji ? "kaomoji" : "AA";
        QTest::addRow("%s duplicate", k) << kind << u"G"_s << Result::Duplicate << same;
        QTest::addRow("%s dot dot", k)
            << kind << u".."_s << Result::ForbiddenCharacter << forbidden;
        QTest::addRow("%s dot", k) << kind << u"."_s << Result::ForbiddenCharacter << forbidden;
        // "../../x" is refused for its "/" characters, so a name can never lead out of the data
        // folder.
        QTest::addRow("%s climbing", k)
            << kind << u"../../x"_s << Result::ForbiddenCharacter << forbidden;
        QTest::addRow("%s line feed", k)
            << kind << u"a\nb"_s << Result::ForbiddenCharacter << forbidden;
        // An empty name has an empty message, so the caller shows no text for it.
        QTest::addRow("%s empty", k) << kind << QString() << Result::Empty << QString();
        // Blanks around a name and apostrophes enclosing it are refused as forbidden characters,
        // because GenreList.ini would not read them back.
        QTest::addRow("%s blanks around", k)
            << kind << u" t "_s << Result::ForbiddenCharacter << forbidden;
        QTest::addRow("%s in quotation marks", k)
            << kind << u"'q'"_s << Result::ForbiddenCharacter << forbidden;
        // 252 + 4 bytes for the extension exceed the 255-byte limit.
        QTest::addRow("%s too long", k)
            << kind << QString(252, u'g') << Result::NameTooLong
            << u"ジャンル名が長すぎるため、ファイル名に使用できません。"_s;
    }
}

// Neither an add nor a rename with a refused name changes anything, on disk or in the lists.
void TestGenreEditor::refusedNamesTouchNothing()
{
    QFETCH(Kind, kind);
    QFETCH(QString, name);
    QFETCH(Result, result);
    QFETCH(QString, message);
    DataFolder d;
    d.addKaomojiFile(u"G"_s, "a\r\n");
    d.addAAGenre(u"G"_s, {u"t"_s});
    const auto before = d.snapshot();
    // Only G has files on disk, while H exists only in the list. select(1) makes H the target of
    // the rename.
    GenreEditor editor(d.paths, kind, {u"G"_s, u"H"_s}, {u"h"_s});
    editor.select(1);
    QCOMPARE(editor.add(name), result);
    // Both branches yield the add's result, so renaming H is refused for the same reason; with
    // "G", renaming H onto G is a duplicate.
    QCOMPARE(editor.rename(name), result == Result::Duplicate ? Result::Duplicate : result);
    QCOMPARE(editor.message(result), message);
    // The genre list, the popup list and the selection must all stay as they were before the
    // refused calls.
    QCOMPARE(editor.genres(), (QStringList{u"G"_s, u"H"_s}));
    QCOMPARE(editor.popupGenres(), QStringList{u"h"_s});
    QCOMPARE(editor.selected(), 1);
    // The full snapshot includes GenreList.ini, so a refused name does not even rewrite the
    // catalogue.
    QCOMPARE(d.snapshot(), before);
}

void TestGenreEditor::addWritesAnEmptyListAndSelectsIt()
{
    DataFolder d;
    d.addKaomojiFile(u"G"_s, "a\r\n");
    // The new genre is appended after G and selected, so the selection goes to index 1.
    GenreEditor kaomoji(d.paths, Kind::Kaomoji, {u"G"_s}, {});
    QCOMPARE(kaomoji.add(u"顔文字"_s), Result::Done);
    QCOMPARE(kaomoji.genres(), (QStringList{u"G"_s, u"顔文字"_s}));
    QCOMPARE(kaomoji.selected(), 1);
    QVERIFY(QFileInfo(d.kaomoji(u"顔文字"_s)).isFile());
    // A new kaomoji genre is an empty file, not a missing one.
    QCOMPARE(QFileInfo(d.kaomoji(u"顔文字"_s)).size(), 0);

    // The AA editor starts with no genres, so the added one lands at index 0.
    GenreEditor aa(d.paths, Kind::AA, {}, {});
    QCOMPARE(aa.add(u"ＡＡ"_s), Result::Done);
    QCOMPARE(aa.genres(), QStringList{u"ＡＡ"_s});
    QCOMPARE(aa.selected(), 0);
    QVERIFY(QFileInfo(d.aaDir(u"ＡＡ"_s)).isDir());
    QVERIFY(QFileInfo(d.aaList(u"ＡＡ"_s)).isFile());
    QCOMPARE(QFileInfo(d.aaList(u"ＡＡ"_s)).size(), 0);
    // The folder and its empty title list are both created, and loading that empty list reports
    // Ok.
    QVERIFY(aa.listFileExists(u"ＡＡ"_s));
    QCOMPARE(aa.load(u"ＡＡ"_s).status, hanapot::ListLoadResult::Status::Ok);
    // listFileName gives the bare file name without a folder.
    QCOMPARE(aa.listFileName(u"ＡＡ"_s), u"ＡＡ.lst"_s);
}

void TestGenreEditor::addAdoptsAFileOutsideTheCatalogue()
{
    DataFolder d;
    // The file is on disk but in no editor list, as if left behind by an earlier remove without
    // files.
    d.addKaomojiFile(u"old"_s, "(^^)\r\n(;_;)\r\n");
    const auto before = d.dataFolders();
    GenreEditor editor(d.paths, Kind::Kaomoji, {}, {});
    QCOMPARE(editor.add(u"old"_s), Result::Done);
    QCOMPARE(editor.genres(), QStringList{u"old"_s});
    // dataFolders leaves out GenreList.ini, which the add rewrites, so only the genre files are
    // compared.
    QCOMPARE(d.dataFolders(), before);
    // Loading splits the CRLF lines into items and keeps the file's order.
    QCOMPARE(editor.load(u"old"_s).content.items, (QStringList{u"(^^)"_s, u"(;_;)"_s}));
}

void TestGenreEditor::addAdoptsAnAAFolderWithItsEntries()
{
    DataFolder d;
    // A whole genre left on disk: taken in untouched.
    d.addAAGenre(u"kept"_s, {u"b"_s, u"a"_s});
    // A folder of entries whose title list is gone: the entries become its titles.
    QVERIFY(QDir().mkpath(d.aaDir(u"bare"_s)));
    QVERIFY(writeFile(d.aaDir(u"bare"_s) + u"/モナー.txt"_s, "art"));
    QVERIFY(writeFile(d.aaDir(u"bare"_s) + u"/ギコ.txt"_s, "art"));
    // Only .txt files count as entries, so notes.md becomes no title.
    QVERIFY(writeFile(d.aaDir(u"bare"_s) + u"/notes.md"_s, "not an entry"));
    auto before = d.dataFolders();
    GenreEditor editor(d.paths, Kind::AA, {}, {});
    QCOMPARE(editor.add(u"kept"_s), Result::Done);
    QCOMPARE(d.dataFolders(), before);
    QCOMPARE(editor.add(u"bare"_s), Result::Done);
    QCOMPARE(editor.genres(), (QStringList{u"kept"_s, u"bare"_s}));
    const auto after = d.dataFolders();
    // The bytes of the one new file are copied from after into before, so the comparison proves
    // nothing else was written or changed.
    before.insert(u"Data/AA/bare/bare.lst"_s, after.value(u"Data/AA/bare/bare.lst"_s));
    QCOMPARE(after, before); // only the title list was added
    // The titles are the entry names without ".txt", in this order, and the list comes back
    // through load.
    QCOMPARE(editor.load(u"bare"_s).content.items, (QStringList{u"ギコ"_s, u"モナー"_s}));
}

void TestGenreEditor::addNeedsTheDataFolder_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("kaomoji")
        << Kind::Kaomoji << u"Data/FaceMark"_s
        << u"「FaceMark」 フォルダが見つかりません。\r\n\r\n新規登録できませんでした。"_s;
    QTest::newRow("AA") << Kind::AA << u"Data/AA"_s
                        << u"「AA」 フォルダが見つかりません。\r\n\r\n新規登録できませんでした。"_s;
}

void TestGenreEditor::addNeedsTheDataFolder()
{
    QFETCH(Kind, kind);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    DataFolder d;
    // Only the one data folder of the kind under test is deleted; the other stays in place.
    QVERIFY(QDir(d.dir.filePath(folder)).removeRecursively());
    const auto before = d.snapshot();
    GenreEditor editor(d.paths, kind, {u"G"_s}, {});
    // add does not recreate the missing folder, and the snapshot shows nothing was written
    // anywhere.
    QCOMPARE(editor.add(u"new"_s), Result::FolderMissing);
    QCOMPARE(editor.message(Result::FolderMissing), message);
    QCOMPARE(editor.genres(), QStringList{u"G"_s});
    QCOMPARE(d.snapshot(), before);
}

void TestGenreEditor::addRefusesALinkedAAFolder()
{
    DataFolder d;
    QTemporaryDir elsewhere;
    // On this POSIX platform QFile::link makes a symbolic link named "link" in the AA folder that
    // points at another temporary folder.
    QVERIFY(QFile::link(elsewhere.path(), d.aaDir(u"link"_s)));
    const auto before = d.snapshot();
    GenreEditor editor(d.paths, Kind::AA, {}, {});
    // The linked folder is refused, so no title list is written through the link into the other
    // folder.
    QCOMPARE(editor.add(u"link"_s), Result::Failed);
    QVERIFY(editor.genres().isEmpty());
    QCOMPARE(d.snapshot(), before);
    // The link target stays empty, which proves nothing was written through the link.
    QVERIFY(folderSnapshot(elsewhere.path()).isEmpty());
}

void TestGenreEditor::renameMovesTheFileAndKeepsThePopupPlace()
{
    DataFolder d;
    d.addKaomojiFile(u"A"_s, "a\r\n");
    d.addKaomojiFile(u"B"_s, "b1\r\nb2\r\n");
    // B's own popup entry is the exact name "B" at index 1, between entries that name no genre.
    GenreEditor editor(d.paths, Kind::Kaomoji, {u"A"_s, u"B"_s}, {u"x"_s, u"B"_s, u"y"_s});
    editor.select(1);
    // A change of letter case alone is a new name, so the rename proceeds; the next rename then
    // starts from "b".
    QCOMPARE(editor.rename(u"b"_s), Result::Done); // another letter case is another name
    QCOMPARE(editor.rename(u"笑顔"_s), Result::Done);
    QCOMPARE(editor.genres(), (QStringList{u"A"_s, u"笑顔"_s}));
    QCOMPARE(editor.selected(), 1);
    // The genre's popup entry took each new name in its place.
    QCOMPARE(editor.popupGenres(), (QStringList{u"x"_s, u"笑顔"_s, u"y"_s}));
    // Neither the original file nor the one from the first rename is left behind.
    QVERIFY(!QFileInfo::exists(d.kaomoji(u"B"_s)));
    QVERIFY(!QFileInfo::exists(d.kaomoji(u"b"_s)));
    // The file keeps its bytes through both renames.
    QCOMPARE(readFile(d.kaomoji(u"笑顔"_s)), "b1\r\nb2\r\n");
}

void TestGenreEditor::renameNeverReplaces_data()
{
    QTest::addColumn<Kind>("kind");
    // With sourceThere set, the genre's own files exist and the target name is taken on disk.
    // Without it, the genre has no file to move.
    QTest::addColumn<bool>("sourceThere");
    QTest::newRow("kaomoji onto a file outside the list") << Kind::Kaomoji << true;
    QTest::newRow("kaomoji whose file is missing") << Kind::Kaomoji << false;
    QTest::newRow("AA onto a folder outside the list") << Kind::AA << true;
    QTest::newRow("AA whose folder is missing") << Kind::AA << false;
}

void TestGenreEditor::renameNeverReplaces()
{
    QFETCH(Kind, kind);
    QFETCH(bool, sourceThere);
    DataFolder d;
    if (sourceThere) {
        d.addKaomojiFile(u"A"_s, "a\r\n");
        d.addAAGenre(u"A"_s, {u"t"_s});
    }
    // "other" exists on disk in both folders but is not in the editor's list, so only the disk can
    // reveal the clash.
    d.addKaomojiFile(u"other"_s, "user's own\r\n");
    d.addAAGenre(u"other"_s, {u"u"_s});
    const auto before = d.snapshot();
    GenreEditor editor(d.paths, kind, {u"A"_s}, {u"a"_s});
    editor.select(0);
    // Renaming onto an existing file fails rather than replacing it, and renaming a genre that has
    // no file fails rather than creating one.
    QCOMPARE(editor.rename(sourceThere ? u"other"_s : u"new"_s), Result::Failed);
    QCOMPARE(editor.message(Result::Failed), u"ファイル名の変更に失敗しました。"_s);
    QCOMPARE(editor.genres(), QStringList{u"A"_s});
    QCOMPARE(editor.popupGenres(), QStringList{u"a"_s});
    // The full snapshot includes the catalogue, so a failed rename leaves GenreList.ini as it was
    // too.
    QCOMPARE(d.snapshot(), before);
}

void TestGenreEditor::aaRenameKeepsEveryEntry()
{
    DataFolder d;
    // One title is named "A" like the genre itself. Its entry A.txt must survive the rename, while
    // only A.lst takes the new name.
    d.addAAGenre(u"A"_s, {u"one"_s, u"two"_s, u"A"_s});
    GenreEditor editor(d.paths, Kind::AA, {u"A"_s}, {u"a"_s});
    editor.select(0);
    QCOMPARE(editor.rename(u"ア"_s), Result::Done);
    QVERIFY(!QFileInfo::exists(d.aaDir(u"A"_s)));
    QCOMPARE(QDir(d.aaDir(u"ア"_s)).entryList(QDir::Files, QDir::Name),
             (QStringList{u"A.txt"_s, u"one.txt"_s, u"two.txt"_s, u"ア.lst"_s}));
    QCOMPARE(readFile(d.aaList(u"ア"_s)), "one\r\ntwo\r\nA\r\n");
    QCOMPARE(readFile(d.aaDir(u"ア"_s) + u"/two.txt"_s), "art of two");
    // The popup entry "a" names no genre exactly, so it is taken as A's own in another letter case
    // and follows the rename.
    QCOMPARE(editor.popupGenres(), QStringList{u"ア"_s});
}

// The title list is renamed inside the old folder first; when the folder cannot follow, it gets
// its old name back and the genre stays whole.
void TestGenreEditor::aaRenameOntoAFolderPutsTheTitleListBack()
{
    DataFolder d;
    d.addAAGenre(u"A"_s, {u"t"_s});
    // B exists as a folder outside the list, so the folder rename onto it cannot succeed.
    QVERIFY(QDir().mkpath(d.aaDir(u"B"_s))); // a folder without a title list
    QVERIFY(writeFile(d.aaDir(u"B"_s) + u"/x.txt"_s, "x"));
    const auto before = d.snapshot();
    GenreEditor editor(d.paths, Kind::AA, {u"A"_s}, {});
    editor.select(0);
    QCOMPARE(editor.rename(u"B"_s), Result::Failed);
    // The snapshot shows A.lst back under its old name and B's folder untouched.
    QCOMPARE(d.snapshot(), before);
    QCOMPARE(editor.genres(), QStringList{u"A"_s});
}

void TestGenreEditor::removeDeletesTheFileAndThePopupEntry_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("kaomoji") << Kind::Kaomoji;
    QTest::newRow("AA") << Kind::AA;
}

void TestGenreEditor::removeDeletesTheFileAndThePopupEntry()
{
    QFETCH(Kind, kind);
    DataFolder d;
    for (const QString &g : {u"A"_s, u"B"_s, u"C"_s}) {
        d.addKaomojiFile(g, g.toUtf8());
        d.addAAGenre(g, {u"t"_s, u"u"_s});
    }
    // The expected state is the current folders minus B's files: for kaomoji the one file, for AA
    // every path under the B folder.
    auto expected = d.dataFolders();
    const QString gone = kind == Kind::Kaomoji ? u"Data/FaceMark/B.txt"_s : u"Data/AA/B"_s;
    expected.removeIf([&gone](const auto &entry) { return entry.key().startsWith(gone); });
    // Only "B" names B exactly. "b" stays, because an exact entry is taken before any entry in
    // another letter case.
    GenreEditor editor(d.paths, kind, {u"A"_s, u"B"_s, u"C"_s}, {u"c"_s, u"b"_s, u"B"_s});
    editor.select(1);
    QVERIFY(editor.listFileExists(u"B"_s));
    QVERIFY(editor.removeSelected(true));
    QCOMPARE(editor.genres(), (QStringList{u"A"_s, u"C"_s}));
    // After removing index 1, the selection moves to the genre before it.
    QCOMPARE(editor.selected(), 0);
    QCOMPARE(editor.popupGenres(), (QStringList{u"c"_s, u"b"_s}));
    QCOMPARE(d.dataFolders(), expected);
    // With no selection, removeSelected reports false and deletes nothing.
    editor.select(-1);
    QVERIFY(!editor.removeSelected(true));
    QCOMPARE(d.dataFolders(), expected);
}

void TestGenreEditor::removeWithoutFilesLeavesTheDisk()
{
    DataFolder d;
    // The folder has an entry but no title list, so listFileExists reports false for A.
    QVERIFY(QDir().mkpath(d.aaDir(u"A"_s))); // a folder without its title list
    QVERIFY(writeFile(d.aaDir(u"A"_s) + u"/t.txt"_s, "t"));
    const auto before = d.dataFolders();
    GenreEditor editor(d.paths, Kind::AA, {u"A"_s, u"B"_s}, {});
    editor.select(0);
    QVERIFY(!editor.listFileExists(u"A"_s));
    // Passing false removes A from the list only, so its folder and t.txt stay on disk.
    QVERIFY(editor.removeSelected(false));
    QCOMPARE(editor.genres(), QStringList{u"B"_s});
    QCOMPARE(d.dataFolders(), before);
}

void TestGenreEditor::popupEntryFollowsItsOwnGenre_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QStringList>("popup");
    QTest::addColumn<QStringList>("expected");
    for (const Kind kind : {Kind::Kaomoji, Kind::AA}) {
        const char *k = kind == Kind::Kaomoji ? "kaomoji" : "AA";
        // "abc" is renamed to "new" or deleted; "ABC" is another genre.
        QTest::addRow("%s rename, own entry after another genre's", k)
            << kind << false << QStringList{u"ABC"_s, u"abc"_s} << QStringList{u"ABC"_s, u"new"_s};
        QTest::addRow("%s delete, own entry after another genre's", k)
            << kind << true << QStringList{u"ABC"_s, u"abc"_s} << QStringList{u"ABC"_s};
        QTest::addRow("%s rename, own entry in another letter case", k)
            << kind << false << QStringList{u"x"_s, u"Abc"_s} << QStringList{u"x"_s, u"new"_s};
        QTest::addRow("%s delete, own entry in another letter case", k)
            << kind << true << QStringList{u"x"_s, u"Abc"_s} << QStringList{u"x"_s};
        QTest::addRow("%s rename, only another genre's entry", k)
            << kind << false << QStringList{u"ABC"_s} << QStringList{u"ABC"_s};
        QTest::addRow("%s delete, only another genre's entry", k)
            << kind << true << QStringList{u"ABC"_s} << QStringList{u"ABC"_s};
    }
}

// Genre names differ by letter case; a popup entry is the genre's own when it names it exactly,
// and only an entry that names no genre exactly is taken for it in another letter case.
void TestGenreEditor::popupEntryFollowsItsOwnGenre()
{
    QFETCH(Kind, kind);
    QFETCH(bool, remove);
    QFETCH(QStringList, popup);
    QFETCH(QStringList, expected);
    DataFolder d;
    for (const QString &g : {u"abc"_s, u"ABC"_s}) {
        d.addKaomojiFile(g, g.toUtf8());
        d.addAAGenre(g, {u"t"_s});
    }
    // The popup list under test decides which entry, if any, abc takes as its own.
    GenreEditor editor(d.paths, kind, {u"abc"_s, u"ABC"_s}, popup);
    editor.select(0);
    if (remove)
        QVERIFY(editor.removeSelected(true));
    else
        QCOMPARE(editor.rename(u"new"_s), Result::Done);
    QCOMPARE(editor.popupGenres(), expected);
}

// A catalogue edited by hand may name anything; such a name never becomes a path.
void TestGenreEditor::unsafeNamesFromTheCatalogueReachNothing()
{
    // Each kind gets a new DataFolder; the inner loop reuses it, since no name is expected to
    // change anything.
    for (const Kind kind : {Kind::Kaomoji, Kind::AA}) {
        DataFolder d;
        d.addKaomojiFile(u"A"_s, "a");
        d.addAAGenre(u"A"_s, {u"t"_s});
        const auto before = d.dataFolders();
        // The list includes an empty name, which could otherwise resolve to the data folder
        // itself.
        const QStringList names{u".."_s, u"."_s, u"../.."_s, QString(), u"a\nb"_s};
        for (const QString &name : names) {
            GenreEditor editor(d.paths, kind, {name, u"A"_s}, {name});
            editor.select(0);
            // None of these names is turned into a path, so no list file is reported for any of
            // them.
            QVERIFY(!editor.listFileExists(name));
            QCOMPARE(editor.rename(u"fine"_s), Result::Failed);
            // The unsafe entry is still taken out of the list, and the unchanged dataFolders shows
            // that no files went with it.
            QVERIFY(editor.removeSelected(true));
            QCOMPARE(editor.genres(), QStringList{u"A"_s});
            QCOMPARE(d.dataFolders(), before);
        }
    }
}

void TestGenreEditor::stopAtAnyStepLeavesTheGenreWhole_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<GenreStep>("step");
    QTest::addColumn<bool>("partlyRemoved"); // the set-aside folder was being removed
    QTest::addColumn<bool>("done");          // the change holds after the next start
    for (const Kind kind : {Kind::Kaomoji, Kind::AA}) {
        const char *k = kind == Kind::Kaomoji ? "kaomoji" : "AA";
        // A rename cut short before its catalogue is written rolls back, while one cut short after
        // that rolls forward. A delete rolls back while its folder is only set aside, and rolls
        // forward once the catalogue is written.
        QTest::addRow("%s rename, note written", k)
            << kind << false << GenreStep::JournalWritten << false << false;
        if (kind == Kind::AA)
            QTest::addRow("%s rename, title list moved", k)
                << kind << false << GenreStep::TitleListMoved << false << false;
        QTest::addRow("%s rename, moved", k) << kind << false << GenreStep::Moved << false << false;
        QTest::addRow("%s rename, catalogue written", k)
            << kind << false << GenreStep::CatalogueWritten << false << true;
        QTest::addRow("%s delete, note written", k)
            << kind << true << GenreStep::JournalWritten << false << false;
        QTest::addRow("%s delete, set aside", k)
            << kind << true << GenreStep::Moved << false << false;
        QTest::addRow("%s delete, catalogue written", k)
            << kind << true << GenreStep::CatalogueWritten << false << true;
        QTest::addRow("%s delete, removed", k)
            << kind << true << GenreStep::SetAsideRemoved << false << true;
    }
    // This row also deletes a file inside the set-aside folder, as a removal cut short would, and
    // recovery must still finish the delete.
    QTest::newRow("AA delete, stopped while the folder was being removed")
        << Kind::AA << true << GenreStep::CatalogueWritten << true << true;
}

// The program is stopped dead at a step of a rename or a delete (a child process ends there
// without running another line); the next start finds the genre whole under one name: the disk
// and the catalogue are exactly as before the change, or exactly as after it.
void TestGenreEditor::stopAtAnyStepLeavesTheGenreWhole()
{
    QFETCH(Kind, kind);
    QFETCH(bool, remove);
    QFETCH(GenreStep, step);
    QFETCH(bool, partlyRemoved);
    QFETCH(bool, done);
    // Both folders get the same catalogue text and files, so the snapshot of the uninterrupted run
    // can be compared byte for byte.
    const auto seed = [](const DataFolder &f) {
        QVERIFY(
            writeFile(f.paths.GenreListFile(),
                      "[FMItem]\r\nCount=1\r\n0=A\r\n1=B\r\n[AAItem]\r\nCount=1\r\n0=A\r\n1=B\r\n"
                      "[FMPopupMenu]\r\nCount=0\r\n0=A\r\n[AAPopupMenu]\r\nCount=0\r\n0=A\r\n"));
        for (const QString &g : {u"A"_s, u"B"_s}) {
            f.addKaomojiFile(g, g.toUtf8() + "1\r\n" + g.toUtf8() + "2\r\n");
            f.addAAGenre(g, {u"t"_s, u"u"_s});
        }
    };
    // The change renames A to N, or deletes A along with its files, and reports whether it
    // completed.
    const auto change = [kind, remove](const DataFolder &f) {
        GenreEditor editor(f.paths, kind, {u"A"_s, u"B"_s}, {u"A"_s});
        editor.select(0);
        return remove ? editor.removeSelected(true) : editor.rename(u"N"_s) == Result::Done;
    };

    // What the change leaves when nothing stops it.
    DataFolder finished;
    seed(finished);
    QVERIFY(change(finished));
    const hanapot::IniFile catalogue(finished.paths.GenreListFile());
    const QStringView section = kind == Kind::Kaomoji ? u"FMItem" : u"AAItem";
    QCOMPARE(hanapot::TGenreCatalog::readListSection(catalogue, section).names,
             remove ? QStringList{u"B"_s} : (QStringList{u"N"_s, u"B"_s}));
    const auto popup = hanapot::TGenreCatalog::readPopupSections(catalogue);
    QCOMPARE(kind == Kind::Kaomoji ? popup.genres : popup.aaGenres,
             remove ? QStringList{} : QStringList{u"N"_s});
    const auto after = folderSnapshot(finished.dir.path());

    DataFolder d;
    seed(d);
    const auto before = folderSnapshot(d.dir.path());
    // After fork, the child works on the same files on disk through its own copy of the editor and
    // fixtures.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The hook ends the child the moment the chosen step is reached. _exit runs no
        // destructors, so the child's copy of QTemporaryDir does not delete the shared folder.
        hanapot::setGenreStepHook([step](GenreStep reached) {
            if (reached == step)
                ::_exit(0);
        });
        change(d);
        ::_exit(1); // the step was never reached
    }
    int status = 0;
    // The parent waits for this one child before looking at the disk.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the step was not reached");
    if (partlyRemoved) {
        const QStringList aside =
            QDir(d.paths.AADir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        // One folder is B; the other is A set aside under a hidden name starting with a dot, and
        // losing its t.txt mimics a removal cut short.
        QCOMPARE(aside.size(), 2); // B and A set aside
        for (const QString &name : aside)
            if (name.startsWith(u'.'))
                QVERIFY(QFile::remove(d.paths.AADir + name + u"/t.txt"_s));
    }

    // Recovery runs as on the next start and must either undo the change or finish it.
    hanapot::recoverInterruptedGenreChanges(d.paths);
    // The whole temporary folder is compared, catalogue included, with the state before or after
    // the change as the row expects.
    QCOMPARE(folderSnapshot(d.dir.path()), done ? after : before);
}

void TestGenreEditor::unwritableCatalogueUndoesTheChange_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("operation");
    for (const Kind kind : {Kind::Kaomoji, Kind::AA}) {
        for (const char *operation : {"add", "rename", "delete"}) {
            QTest::addRow("%s %s", kind == Kind::Kaomoji ? "kaomoji" : "AA", operation)
                << kind << QString::fromLatin1(operation);
        }
    }
}

// A change that GenreList.ini cannot be made to name is not made: the files stay as they were.
void TestGenreEditor::unwritableCatalogueUndoesTheChange()
{
    QFETCH(Kind, kind);
    QFETCH(QString, operation);
    DataFolder d;
    d.addKaomojiFile(u"A"_s, "a\r\n");
    d.addAAGenre(u"A"_s, {u"t"_s});
    // The catalogue is replaced by a folder named GenreList.ini with a subfolder inside, so the
    // catalogue cannot be written as a file.
    QVERIFY(QFile::remove(d.paths.GenreListFile()));
    QVERIFY(QDir().mkpath(d.paths.GenreListFile() + u"/inside"_s));
    const auto before = folderSnapshot(d.dir.path());
    // B is only in the list, so the editor works with a genre that has no files next to one that
    // does.
    GenreEditor editor(d.paths, kind, {u"A"_s, u"B"_s}, {u"A"_s});
    editor.select(0);
    if (operation == u"add")
        QCOMPARE(editor.add(u"new"_s), Result::Failed);
    else if (operation == u"rename")
        QCOMPARE(editor.rename(u"N"_s), Result::Failed);
    else
        QVERIFY(!editor.removeSelected(true));
    // The error text names the file that could not be written.
    QVERIFY(editor.error().contains(u"GenreList.ini"_s));
    QCOMPARE(editor.genres(), (QStringList{u"A"_s, u"B"_s}));
    QCOMPARE(editor.popupGenres(), QStringList{u"A"_s});
    // The full snapshot shows no new file left behind, no rename kept and no deleted folder
    // missing.
    QCOMPARE(folderSnapshot(d.dir.path()), before);
}

// A note that does not come from a change of ours is dropped without touching anything: not a
// genre the catalogue names, nor anything outside the data folders.
void TestGenreEditor::recoveryActsOnlyOnItsOwnNotes_data()
{
    QTest::addColumn<QByteArray>("note");
    // The notes are JSON. The first names a plain genre folder rather than a set-aside one, the
    // next two point outside the data folders, and the last is not valid JSON.
    QTest::newRow("delete of a folder that is no set-aside one")
        << R"({"operation":"delete","kind":"aa","from":"gone","to":"A"})"_ba;
    QTest::newRow("rename back from outside the data folder")
        << R"({"operation":"rename","kind":"kaomoji","from":"gone","to":"../../outside"})"_ba;
    QTest::newRow("set-aside name climbing out")
        << R"({"operation":"delete","kind":"aa","from":"gone","to":".hanapot-deleting-1/../../A"})"_ba;
    QTest::newRow("no note at all") << "{"_ba;
}

void TestGenreEditor::recoveryActsOnlyOnItsOwnNotes()
{
    QFETCH(QByteArray, note);
    DataFolder d;
    // The catalogue names "gone" in both lists, so a note about "gone" refers to a genre the
    // catalogue still holds.
    QVERIFY(writeFile(d.paths.GenreListFile(), "[FMItem]\r\nCount=0\r\n0=gone\r\n[AAItem]\r\n"
                                               "Count=0\r\n0=gone\r\n"));
    d.addKaomojiFile(u"A"_s, "a");
    d.addAAGenre(u"A"_s, {u"t"_s});
    // This file lies outside the Data folder, one level above the genre folders.
    QVERIFY(writeFile(d.dir.filePath(u"outside.txt"_s), "mine"));
    // The snapshot is taken before the note is written, so recovery must leave every file of the
    // folder as it was then.
    const auto before = d.snapshot();
    QVERIFY(writeFile(hanapot::genreJournalFile(d.paths), note));
    hanapot::recoverInterruptedGenreChanges(d.paths);
    QCOMPARE(d.snapshot(), before);
}

void TestGenreEditor::moves_data()
{
    // Each row gives the starting selection (-1 for none) and direction, then whether the move
    // happened, the resulting order and the selection after it.
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("selectedAfter");
    const QStringList abc{u"A"_s, u"B"_s, u"C"_s};
    // Moving B up from index 1 swaps it with A, and the selection follows B to index 0.
    QTest::newRow("up") << 1 << true << true << QStringList{u"B"_s, u"A"_s, u"C"_s} << 0;
    QTest::newRow("down") << 1 << false << true << QStringList{u"A"_s, u"C"_s, u"B"_s} << 2;
    QTest::newRow("up from the first") << 0 << true << false << abc << 0;
    QTest::newRow("down from the last") << 2 << false << false << abc << 2;
    QTest::newRow("up, nothing selected") << -1 << true << false << abc << -1;
    QTest::newRow("down, nothing selected") << -1 << false << false << abc << -1;
}

void TestGenreEditor::moves()
{
    QFETCH(int, selected);
    QFETCH(bool, up);
    QFETCH(bool, moved);
    QFETCH(QStringList, order);
    QFETCH(int, selectedAfter);
    DataFolder d;
    const auto before = d.snapshot();
    GenreEditor editor(d.paths, Kind::Kaomoji, {u"A"_s, u"B"_s, u"C"_s}, {u"B"_s});
    editor.select(selected);
    // Both moveUp and moveDown report false at the ends or with nothing selected, and the order
    // then stays unchanged.
    QCOMPARE(up ? editor.moveUp() : editor.moveDown(), moved);
    QCOMPARE(editor.genres(), order);
    QCOMPARE(editor.selected(), selectedAfter);
    // The popup list keeps its own order, whatever the genre order becomes.
    QCOMPARE(editor.popupGenres(), QStringList{u"B"_s});
    // The snapshot includes GenreList.ini, so a move changes nothing on disk.
    QCOMPARE(d.snapshot(), before);
}

void TestGenreEditor::catalogueChangedOutsideIsMergedAtTheNextChange_data()
{
    QTest::addColumn<Kind>("kind");
    // Each row gives the catalogue written behind the editor's back, then the lists the editor
    // must hold after acting on A.
    QTest::addColumn<QString>("action"); // "add N", "rename R", "delete" or "down", on A
    QTest::addColumn<QStringList>("outside");
    QTest::addColumn<QStringList>("outsidePopup");
    QTest::addColumn<QStringList>("genres");
    QTest::addColumn<QStringList>("popup");
    using L = QStringList;
    for (const Kind kind : {Kind::Kaomoji, Kind::AA}) {
        const char *k = kind == Kind::Kaomoji ? "kaomoji" : "AA";
        QTest::addRow("%s add, X added outside", k)
            << kind << u"add N"_s << L{u"A"_s, u"B"_s, u"C"_s, u"X"_s} << L{u"C"_s, u"A"_s, u"X"_s}
            << L{u"A"_s, u"B"_s, u"C"_s, u"X"_s, u"N"_s} << L{u"C"_s, u"A"_s, u"X"_s};
        QTest::addRow("%s add, C deleted outside", k)
            << kind << u"add N"_s << L{u"A"_s, u"B"_s} << L{u"A"_s} << L{u"A"_s, u"B"_s, u"N"_s}
            << L{u"A"_s};
        // B renamed to X outside and A renamed to R inside meet in one list: R, X, C, with A's
        // popup entry becoming R.
        QTest::addRow("%s rename, B renamed outside", k)
            << kind << u"rename R"_s << L{u"A"_s, u"X"_s, u"C"_s} << L{u"C"_s, u"A"_s}
            << L{u"R"_s, u"X"_s, u"C"_s} << L{u"C"_s, u"R"_s};
        // X comes first in the outside list, so deleting A leaves X, B, C in that order; A's popup
        // entry goes and X's remains.
        QTest::addRow("%s delete, X added outside", k)
            << kind << u"delete"_s << L{u"X"_s, u"A"_s, u"B"_s, u"C"_s} << L{u"C"_s, u"A"_s, u"X"_s}
            << L{u"X"_s, u"B"_s, u"C"_s} << L{u"C"_s, u"X"_s};
        QTest::addRow("%s delete, C deleted outside", k)
            << kind << u"delete"_s << L{u"A"_s, u"B"_s} << L{u"A"_s} << L{u"B"_s} << L{};
        // A moves below B in the merged list A, B, C, X, giving B, A, C, X.
        QTest::addRow("%s down, X added outside", k)
            << kind << u"down"_s << L{u"A"_s, u"B"_s, u"C"_s, u"X"_s} << L{u"C"_s, u"A"_s}
            << L{u"B"_s, u"A"_s, u"C"_s, u"X"_s} << L{u"C"_s, u"A"_s};
    }
}

// Another program changes GenreList.ini while the editor is open: its next change works on the
// lists as they are now, its own changes merged in, and GenreList.ini names the merge.
void TestGenreEditor::catalogueChangedOutsideIsMergedAtTheNextChange()
{
    QFETCH(Kind, kind);
    QFETCH(QString, action);
    QFETCH(QStringList, outside);
    QFETCH(QStringList, outsidePopup);
    QFETCH(QStringList, genres);
    QFETCH(QStringList, popup);
    DataFolder d;
    d.addCatalogue();
    // The editor opens on the catalogue as written by addCatalogue, then selects A at index 0.
    const auto [atOpen, popupAtOpen] = d.catalogue(kind);
    GenreEditor editor(d.paths, kind, atOpen, popupAtOpen);
    editor.select(0);
    // This write stands for the other program's change, made after the editor has read its lists.
    QVERIFY(!hanapot::writeGenreCatalogue(d.paths, kind, outside, outsidePopup));
    if (action == u"add N"_s)
        QCOMPARE(editor.add(u"N"_s), Result::Done);
    else if (action == u"rename R"_s)
        QCOMPARE(editor.rename(u"R"_s), Result::Done);
    else if (action == u"delete"_s)
        QVERIFY(editor.removeSelected(true));
    else
        QVERIFY(editor.moveDown());
    QCOMPARE(editor.genres(), genres);
    QCOMPARE(editor.popupGenres(), popup);
    // A move is written by the program's save, not by the editor.
    if (action != u"down"_s)
        QCOMPARE(d.catalogue(kind), qMakePair(genres, popup));
}

void TestGenreEditor::sameGenreChangedOutsideIsNeverLost_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("add"); // else a rename of A
    for (const Kind kind : {Kind::Kaomoji, Kind::AA}) {
        const char *k = kind == Kind::Kaomoji ? "kaomoji" : "AA";
        QTest::addRow("%s add", k) << kind << true;
        QTest::addRow("%s rename", k) << kind << false;
    }
}

// Another program made a genre X, with its items, while the editor was open: the editor can
// neither make it again nor give another genre its name, and X keeps what it holds.
void TestGenreEditor::sameGenreChangedOutsideIsNeverLost()
{
    QFETCH(Kind, kind);
    QFETCH(bool, add);
    DataFolder d;
    d.addCatalogue();
    // X is already on disk from addCatalogue, holding "X1" and title "Xt", but the editor opens
    // without it in its list.
    const auto [atOpen, popupAtOpen] = d.catalogue(kind);
    GenreEditor editor(d.paths, kind, atOpen, popupAtOpen);
    editor.select(0);
    const QStringList outside{u"A"_s, u"B"_s, u"C"_s, u"X"_s};
    // Only the genre list changes outside; the popup list stays as it was at open.
    QVERIFY(!hanapot::writeGenreCatalogue(d.paths, kind, outside, popupAtOpen));
    const auto before = d.snapshot();
    // The catalogue on disk now names X, so the name is a duplicate even though the editor's own
    // list never had it.
    QCOMPARE(add ? editor.add(u"X"_s) : editor.rename(u"X"_s), Result::Duplicate);
    QCOMPARE(d.snapshot(), before);
    // The refusal still brings the editor's list up to date with the catalogue, and A stays
    // selected by name.
    QCOMPARE(editor.genres(), outside);
    QCOMPARE(editor.selectedName(), u"A"_s);
}

void TestGenreEditor::renameOfAGenreDeletedOutsideMayBringItBack_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("kaomoji") << Kind::Kaomoji;
    QTest::newRow("AA") << Kind::AA;
}

// The user renames A, which another program has just taken out of the catalogue: nothing moves
// until the user chose; brought back, A takes its new name in its old place.
void TestGenreEditor::renameOfAGenreDeletedOutsideMayBringItBack()
{
    QFETCH(Kind, kind);
    DataFolder d;
    d.addCatalogue();
    const auto [atOpen, popupAtOpen] = d.catalogue(kind);
    GenreEditor editor(d.paths, kind, atOpen, popupAtOpen);
    // B at index 1 is selected before the outside write removes it from the catalogue.
    editor.select(1);
    QVERIFY(!hanapot::writeGenreCatalogue(d.paths, kind, {u"A"_s, u"C"_s}, {u"C"_s}));
    const auto before = d.snapshot();
    // GoneOutside refuses the rename without moving any file, since the genre may have been
    // deleted on purpose.
    QCOMPARE(editor.rename(u"N"_s), Result::GoneOutside);
    QCOMPARE(d.snapshot(), before);
    QCOMPARE(editor.genres(), (QStringList{u"A"_s, u"C"_s}));
    // The editor reports which genre went missing, and its files are still on disk.
    QCOMPARE(editor.goneGenre(), u"B"_s);
    QVERIFY(editor.listFileExists(editor.goneGenre()));
    // Bringing B back puts it at its old index 1 between A and C and selects it, so the repeated
    // rename works on B.
    QVERIFY(editor.bringBackGone());
    QCOMPARE(editor.selectedName(), u"B"_s);
    QCOMPARE(editor.rename(u"N"_s), Result::Done);
    QCOMPARE(editor.genres(), (QStringList{u"A"_s, u"N"_s, u"C"_s}));
    QCOMPARE(d.catalogue(kind).first, editor.genres());
    QVERIFY(editor.listFileExists(u"N"_s));
    // N holds B's former content, showing that the rename moved the files: "B1" for kaomoji, title
    // "Bt" for AA.
    QCOMPARE(editor.load(u"N"_s).content.items, QStringList{kind == Kind::AA ? u"Bt"_s : u"B1"_s});
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestGenreEditor)
#include "tst_genreeditor.moc"
