/*
 * Drives the kaomoji and AA genre editor windows through Qt Test against a temporary data folder
 * seeded with a small GenreList.ini and genre lists. GenreFixture builds the program fixture,
 * seeds the genres and opens an editor of either kind. Most tests run once per kind through
 * addKinds and check four views against one another: the editor's list, the main window's combo
 * box, the in-memory catalogue and the files on disk. FakeMessages records each message shown, in
 * order, and takes queued answers one per question. Several tests change GenreList.ini or genre
 * files while an editor is open, standing in for another program, to check how the editor merges
 * such changes.
 */
#include "common/testfiles.h"
#include "core/genrecatalog.h"
#include "core/inifile.h"
#include "genres/genrejournal.h"
#include "genres/genrewindows.h"
#include "program/programfixture.h"
#include "widgets/itemlistview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using hanapot::Conductor;
using hanapot::GenreEditorWindow;
using hanapot::TfrmAAGenre;
using hanapot::TfrmGenre;
using hanapot::TfrmMain;
using hanapot::UserMessages;
using hanapot::test::FakeMessages;
using hanapot::test::Fixture;
using hanapot::test::onModal;

namespace {

// Three kaomoji genres A, B, C and three AA genres A, B, C; A and C are in the popup menu. Each
// kaomoji genre holds "<genre>1" and "<genre>2", each AA genre the titles "<genre>t" and
// "<genre>u".
void seedGenres(const Fixture &f)
{
    // Count holds the last index rather than the number of entries: Count=2 with keys 0 to 2 gives
    // the three genres A, B, C that the tests expect. The same holds for the popup sections, where
    // Count=1 with keys 0 and 1 gives the two entries c and a. The popup entries are lower case,
    // yet renaming C later replaces "c", so the popup is matched without regard to case.
    f.write(u"GenreList.ini"_s, "[FMItem]\r\nCount=2\r\n0=A\r\n1=B\r\n2=C\r\n"
                                "[AAItem]\r\nCount=2\r\n0=A\r\n1=B\r\n2=C\r\n"
                                "[FMPopupMenu]\r\nCount=1\r\n0=c\r\n1=a\r\n"
                                "[AAPopupMenu]\r\nCount=1\r\n0=c\r\n1=a\r\n"_ba);
    // QFile::remove only returns false when the file is absent. Either way, the FaceMark folder
    // ends up holding lists for A, B and C alone.
    QFile::remove(f.dir.filePath(u"Data/FaceMark/喜.txt"_s));
    for (const char *g : {"A", "B", "C"}) {
        const QString genre = QString::fromLatin1(g);
        // A kaomoji genre is a single list file whose lines are its items, here "A1" and "A2" for
        // A.
        f.write(u"Data/FaceMark/"_s + genre + u".txt"_s,
                QByteArray(g) + "1\r\n" + QByteArray(g) + "2\r\n");
        // An AA genre is a folder named after the genre. It holds a title list <genre>.lst and one
        // .txt file per title, so A gets A.lst naming "At" and "Au", plus At.txt and Au.txt.
        QDir().mkpath(f.dir.filePath(u"Data/AA/"_s + genre));
        f.write(u"Data/AA/%1/%1.lst"_s.arg(genre),
                QByteArray(g) + "t\r\n" + QByteArray(g) + "u\r\n");
        f.write(u"Data/AA/%1/%1t.txt"_s.arg(genre), "art");
        f.write(u"Data/AA/%1/%1u.txt"_s.arg(genre), "art");
    }
}

// Base fixture plus the seeded genres, and helpers that read each view of one kind's genres. The
// bool aa used throughout chooses the AA kind when true and the kaomoji kind when false.
struct GenreFixture : Fixture {
    // The extra setup runs after seedGenres. That lets a test overwrite the seeded catalogue or
    // remove seeded files before the program loads them.
    explicit GenreFixture(const std::function<void(const Fixture &)> &more = {})
        : Fixture({}, [more](const Fixture &f) {
              seedGenres(f);
              if (more)
                  more(f);
          })
    {
        // Drops whatever was told while the fixture loaded, so a test's checks on shown messages
        // cover only what the editor itself says.
        messages.shown.clear();
    }
    // Opens an editor of the kind, parented to the main window and bound to the fixture's data. It
    // returns null when the window never becomes exposed, which is why every caller checks the
    // pointer with QVERIFY before use.
    std::unique_ptr<GenreEditorWindow> editor(bool aa)
    {
        std::unique_ptr<GenreEditorWindow> w;
        if (aa)
            w = std::make_unique<TfrmAAGenre>(*data, messages, window);
        else
            w = std::make_unique<TfrmGenre>(*data, messages, window);
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            return nullptr;
        return w;
    }
    // The genre names the program's data holds for the kind, as opposed to what the combo box or
    // the file shows.
    QStringList mainGenres(bool aa) const { return aa ? data->aaGenres() : data->genres(); }
    // Reads the main window's combo box entries, cbAA for AA and cbMain for kaomoji, in display
    // order.
    QStringList comboItems(bool aa) const
    {
        QComboBox *box = aa ? window->cbAA : window->cbMain;
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items.append(box->itemText(i));
        return items;
    }
    QStringList popup(bool aa) const
    {
        return aa ? data->popupGenres().aaGenres : data->popupGenres().genres;
    }
    // Path of a genre's list file: the title list inside the genre's folder for AA, the single
    // list file for kaomoji. Tests use it to check that files are created, renamed or removed.
    QString fileOf(bool aa, const QString &genre) const
    {
        return aa ? dir.filePath(u"Data/AA/%1/%1.lst"_s.arg(genre))
                  : dir.filePath(u"Data/FaceMark/%1.txt"_s.arg(genre));
    }
    // Another program writes GenreList.ini's lists of the kind.
    void writeOutside(bool aa, const QStringList &genres, const QStringList &popup) const
    {
        // Writes the catalogue straight through the catalogue writer, bypassing the editor and the
        // program's data, the way another program would. A failed QVERIFY here returns only from
        // this helper; the failure is still recorded, but the calling test goes on.
        QVERIFY(!hanapot::writeGenreCatalogue(data->paths(), kindOf(aa), genres, popup));
    }
    // The genres of the kind that GenreList.ini names.
    QStringList onDisk(bool aa) const
    {
        // Reads GenreList.ini afresh from disk, so the result reflects what was actually written
        // and not the program's in-memory catalogue.
        const hanapot::IniFile ini(dir.filePath(u"GenreList.ini"_s));
        return hanapot::TGenreCatalog::readListSection(ini, aa ? u"AAItem" : u"FMItem").names;
    }
    static hanapot::GenreEditor::Kind kindOf(bool aa)
    {
        return aa ? hanapot::GenreEditor::Kind::AA : hanapot::GenreEditor::Kind::Kaomoji;
    }
    // What the main window's tab of the kind shows.
    QStringList shown(bool aa) const
    {
        // The items the main window's tab lists for its currently shown genre of the kind.
        return aa ? data->aaTitles().items() : data->kaomoji().items();
    }
};

// Collects a list widget's texts in row order, for comparing with a QStringList.
QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

void pressRow(QListWidget *list, int row, Qt::MouseButton button = Qt::LeftButton)
{
    // Clicks at the centre of the row's rectangle in viewport coordinates, producing a real mouse
    // press. The editor shows a genre only on a press; setCurrentRow or arrow keys would leave the
    // preview and rename box unchanged.
    QTest::mouseClick(list->viewport(), button, {}, list->visualItemRect(list->item(row)).center());
}

void addKinds()
{
    // Gives a test two rows, one per kind, each run with the fixture built afresh.
    QTest::addColumn<bool>("aa");
    QTest::newRow("kaomoji") << false;
    QTest::newRow("AA") << true;
}

// The question the editor asks before deleting genre B, compared word for word, line breaks
// included.
const QString DeleteQuestion =
    u"「B」 を削除します。\r\n\r\n削除すると 「B」 に登録されているアイテムは全て"
    u"消去されます。\r\n\r\nこのジャンルを削除しますか？"_s;
// The follow-up question asked when a genre's list file is missing at delete time.
const QString MissingQuestion =
    u"ファイルが存在しません。\r\n\r\nジャンルリストから削除しますか？"_s;

} // namespace

// Each slot with a _data companion runs once per data row, and each run builds its own fixture, so
// no state passes between rows.
class TestGenreWindows final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setUpShowsTheFirstGenre_data() { addKinds(); }
    void setUpShowsTheFirstGenre();
    void buttonsFollowTheBoxesAndTheGenreCount_data() { addKinds(); }
    void buttonsFollowTheBoxesAndTheGenreCount();
    void withoutGenresOnlyAddWorks_data() { addKinds(); }
    void withoutGenresOnlyAddWorks();
    void eachBoxMakesItsButtonTheDefault();
    // Four rows: each kind with a read-only data folder, and each kind with a catalogue that
    // cannot be read.
    void unwritableCatalogueChangesNothing_data();
    void unwritableCatalogueChangesNothing();
    void onlyAMousePressShowsAGenre_data() { addKinds(); }
    void onlyAMousePressShowsAGenre();
    void addAppendsAndTheMainWindowShowsTheFirst_data() { addKinds(); }
    void addAppendsAndTheMainWindowShowsTheFirst();
    void refusedNamesAreToldAndFocusGoesBack_data();
    void refusedNamesAreToldAndFocusGoesBack();
    void renameFollowsInTheMainWindowAndThePopup_data() { addKinds(); }
    void renameFollowsInTheMainWindowAndThePopup();
    void renameTheCatalogueCannotNameIsUndone_data() { addKinds(); }
    void renameTheCatalogueCannotNameIsUndone();
    void deleteQuestionsAndAnswers_data();
    void deleteQuestionsAndAnswers();
    void deleteKeyNeedsMoreThanOneGenre_data() { addKinds(); }
    void deleteKeyNeedsMoreThanOneGenre();
    void missingFirstListAtSetUpLeavesAUsableEditor_data() { addKinds(); }
    void missingFirstListAtSetUpLeavesAUsableEditor();
    void movesReorderTheMainWindow_data() { addKinds(); }
    void movesReorderTheMainWindow();
    void moveButtonsStopAtTheEnds_data() { addKinds(); }
    void moveButtonsStopAtTheEnds();
    void tabButtonsOpenTheEditors_data() { addKinds(); }
    void tabButtonsOpenTheEditors();
    void listFollowsTheCatalogueChangedOutside_data() { addKinds(); }
    void listFollowsTheCatalogueChangedOutside();
    void actionsMergeTheCatalogueChangedOutside_data();
    void actionsMergeTheCatalogueChangedOutside();
    void renameOfAGenreDeletedOutsideAsks_data();
    void renameOfAGenreDeletedOutsideAsks();
    void renameCarriesWhatChangedOutside_data() { addKinds(); }
    void renameCarriesWhatChangedOutside();
    void deleteKeepsTheGenreRenamedOutsideMeanwhile_data() { addKinds(); }
    void deleteKeepsTheGenreRenamedOutsideMeanwhile();
};

// Both buttons that act on a genre start enabled because A is selected. Add starts disabled
// because its box is empty.
void TestGenreWindows::setUpShowsTheFirstGenre()
{
    QFETCH(bool, aa);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(),
             aa ? u"ジャンル編集 [アスキーアート]"_s : u"ジャンル編集 [顔文字]"_s);
    QCOMPARE(items(w->lbGenreName), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(w->lbGenreName->currentRow(), 0);
    // The preview lists the first genre's items as soon as the editor opens, with no press needed.
    QCOMPARE(items(w->lbPreview),
             aa ? (QStringList{u"At"_s, u"Au"_s}) : (QStringList{u"A1"_s, u"A2"_s}));
    QCOMPARE(w->edtGenreNameEdit->text(), u"A"_s);
    QVERIFY(!w->btnGenreAdd->isEnabled());
    QVERIFY(w->btnGenreNameEdit->isEnabled());
    QVERIFY(w->btnGenreDelete->isEnabled());
    QVERIFY(f.messages.shown.isEmpty());
    // The list keeps a different object name per kind, which ties each editor to its own settings
    // or styling.
    QCOMPARE(w->lbGenreName->objectName(), aa ? u"lbAAGenreName"_s : u"lbGenreName"_s);
}

void TestGenreWindows::buttonsFollowTheBoxesAndTheGenreCount()
{
    QFETCH(bool, aa);
    // Count=0 leaves the single genre A for both kinds, the smallest list where delete must be
    // refused.
    GenreFixture f([](const Fixture &g) {
        g.write(u"GenreList.ini"_s,
                "[FMItem]\r\nCount=0\r\n0=A\r\n[AAItem]\r\nCount=0\r\n0=A\r\n"_ba);
    });
    const auto w = f.editor(aa);
    QVERIFY(w);
    QVERIFY(!w->btnGenreAdd->isEnabled());
    // Typed rather than set, so the enabling happens through the line edit's text-change signals.
    QTest::keyClicks(w->edtGenreAdd, u"x"_s);
    QVERIFY(w->btnGenreAdd->isEnabled());
    w->edtGenreAdd->clear();
    QVERIFY(!w->btnGenreAdd->isEnabled());
    w->edtGenreNameEdit->clear();
    QVERIFY(!w->btnGenreNameEdit->isEnabled());
    QTest::keyClicks(w->edtGenreNameEdit, u"y"_s);
    QVERIFY(w->btnGenreNameEdit->isEnabled());
    // One genre: it cannot be deleted.
    QVERIFY(!w->btnGenreDelete->isEnabled());
    // Adding a second genre raises the count to two, which enables delete. The add box is emptied
    // afterwards, which disables add again.
    QTest::keyClicks(w->edtGenreAdd, u"second"_s);
    w->btnGenreAdd->click();
    QVERIFY(w->btnGenreDelete->isEnabled());
    QVERIFY(!w->btnGenreAdd->isEnabled());
}

void TestGenreWindows::withoutGenresOnlyAddWorks()
{
    QFETCH(bool, aa);
    // Count=-1 gives no kaomoji genres. The AA section is absent altogether, and that also yields
    // an empty list, so both rows open with nothing. The file carries no popup sections either.
    GenreFixture f(
        [](const Fixture &g) { g.write(u"GenreList.ini"_s, "[FMItem]\r\nCount=-1\r\n"_ba); });
    f.messages.shown.clear();
    const auto w = f.editor(aa);
    QVERIFY(w);
    // An empty catalogue is not an error: nothing is told.
    QCOMPARE(w->lbGenreName->count(), 0);
    QVERIFY(f.messages.shown.isEmpty());
    for (QPushButton *b : {w->btnGenreNameEdit, w->btnGenreDelete, w->btnGenreUp, w->btnGenreDown})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(!w->edtGenreNameEdit->isEnabled());
    // Set with setText instead of typed. The add button still becomes enabled, so enabling follows
    // any text change, not only key presses.
    w->edtGenreAdd->setText(u"最初"_s);
    w->btnGenreAdd->click();
    QCOMPARE(items(w->lbGenreName), QStringList{u"最初"_s});
    QCOMPARE(f.comboItems(aa), QStringList{u"最初"_s});
    // Adding creates the genre's list file (for AA, inside a new folder) and puts the genre in the
    // main window's combo box at once.
    QVERIFY(QFileInfo(f.fileOf(aa, u"最初"_s)).isFile());
    QVERIFY(w->btnGenreNameEdit->isEnabled());
    // The only genre is first and last: it can go neither up nor down.
    QVERIFY(!w->btnGenreUp->isEnabled());
    QVERIFY(!w->btnGenreDown->isEnabled());
    QVERIFY(!w->btnGenreDelete->isEnabled());
    QVERIFY(f.messages.shown.isEmpty());
}

void TestGenreWindows::eachBoxMakesItsButtonTheDefault()
{
    GenreFixture f;
    const auto w = f.editor(false);
    QVERIFY(w);
    // Focus and default-button changes only take effect in an active window, so the test waits for
    // activation before moving focus.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->edtGenreAdd->setFocus();
    QVERIFY(w->btnGenreAdd->isDefault());
    QVERIFY(!w->btnGenreNameEdit->isDefault());
    // Enter in the add box adds.
    QTest::keyClicks(w->edtGenreAdd, u"D"_s);
    // Return in the add box presses the default button, adding D. The new genre becomes the
    // selected row, which is what the rename below acts on.
    QTest::keyClick(w->edtGenreAdd, Qt::Key_Return);
    QCOMPARE(items(w->lbGenreName), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    w->edtGenreNameEdit->setFocus();
    QVERIFY(!w->btnGenreAdd->isDefault());
    QVERIFY(w->btnGenreNameEdit->isDefault());
    // Since D is selected after the add, renaming to E replaces D: the list reads A, B, C, E and
    // not A, B, C, D, E.
    w->edtGenreNameEdit->setText(u"E"_s);
    QTest::keyClick(w->edtGenreNameEdit, Qt::Key_Return);
    QCOMPARE(items(w->lbGenreName), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"E"_s}));
    // Elsewhere, Enter presses neither.
    w->lbGenreName->setFocus();
    QVERIFY(!w->btnGenreAdd->isDefault());
    QVERIFY(!w->btnGenreNameEdit->isDefault());
    w->edtGenreAdd->setText(u"F"_s);
    w->lbGenreName->setFocus();
    // With the list focused and no default button, Return neither adds F nor accepts the dialog.
    // The count stays at 4 and the window stays visible.
    QTest::keyClick(w->lbGenreName, Qt::Key_Return);
    QCOMPARE(w->lbGenreName->count(), 4);
    QVERIFY(w->isVisible());
}

void TestGenreWindows::unwritableCatalogueChangesNothing_data()
{
    QTest::addColumn<bool>("aa");
    // True for the read-only folder. For false, GenreList.ini is replaced by a folder, so it
    // cannot be read.
    QTest::addColumn<bool>("readOnly"); // otherwise the catalogue cannot be read
    for (const bool aa : {false, true}) {
        QTest::addRow("%s, read-only data folder", aa ? "AA" : "kaomoji") << aa << true;
        QTest::addRow("%s, unreadable catalogue", aa ? "AA" : "kaomoji") << aa << false;
    }
}

// The user chose to go on with a data folder that cannot be written, or the catalogue could not
// be read: the editor shows the genres, and offers no change that would move files the catalogue
// could not follow.
void TestGenreWindows::unwritableCatalogueChangesNothing()
{
    QFETCH(bool, aa);
    QFETCH(bool, readOnly);
    GenreFixture f;
    // A directory in the catalogue's place makes reading it fail. The program then loads no
    // genres, as the count check below shows.
    if (!readOnly) {
        const QString ini = f.dir.filePath(u"GenreList.ini"_s);
        QVERIFY(QFile::remove(ini));
        QVERIFY(QDir().mkpath(ini + u"/inside"_s));
    }
    // Builds a separate AppData over the fixture's folder instead of using the fixture's data, so
    // setReadOnly applies before any editor sees it. The editor below is therefore made without a
    // main window.
    hanapot::AppData data(hanapot::TDataPaths::fromAppDir(f.dir.path(), u"hanapot"_s), f.messages);
    data.load();
    data.setReadOnly(readOnly);
    QVERIFY(!data.genresEditable());
    f.messages.shown.clear();
    // A snapshot of the whole data folder, taken before the editor opens. Comparing it at the end
    // proves that nothing on disk was created, renamed or removed.
    const auto before = hanapot::test::folderSnapshot(f.dir.path());
    std::unique_ptr<GenreEditorWindow> w;
    if (aa)
        w = std::make_unique<TfrmAAGenre>(data, f.messages);
    else
        w = std::make_unique<TfrmGenre>(data, f.messages);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // A read-only folder still shows its genres.
    QCOMPARE(w->lbGenreName->count(), readOnly ? 3 : 0);
    // Both boxes get text, which would enable add and rename on a writable catalogue; here all
    // five buttons must still stay disabled.
    w->edtGenreAdd->setText(u"x"_s);
    w->edtGenreNameEdit->setText(u"y"_s);
    for (QPushButton *b :
         {w->btnGenreAdd, w->btnGenreNameEdit, w->btnGenreDelete, w->btnGenreUp, w->btnGenreDown})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    w->lbGenreName->setFocus();
    // Neither the Delete key nor Return in the add box may act or ask anything, since every
    // message would show up in shown.
    QTest::keyClick(w->lbGenreName, Qt::Key_Delete);
    QTest::keyClick(w->edtGenreAdd, Qt::Key_Return);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(hanapot::test::folderSnapshot(f.dir.path()), before);
}

void TestGenreWindows::onlyAMousePressShowsAGenre()
{
    QFETCH(bool, aa);
    // C's list is removed before loading, so pressing C must report a read failure. A and B load
    // normally.
    GenreFixture f([aa](const Fixture &g) {
        QFile::remove(aa ? g.dir.filePath(u"Data/AA/C/C.lst"_s)
                         : g.dir.filePath(u"Data/FaceMark/C.txt"_s));
    });
    const auto w = f.editor(aa);
    QVERIFY(w);
    const QStringList bItems = aa ? QStringList{u"Bt"_s, u"Bu"_s} : QStringList{u"B1"_s, u"B2"_s};
    // A right-button press also selects the row and shows the genre, just as a left press does.
    pressRow(w->lbGenreName, 1, Qt::RightButton);
    QCOMPARE(w->lbGenreName->currentRow(), 1);
    QCOMPARE(items(w->lbPreview), bItems);
    QCOMPARE(w->edtGenreNameEdit->text(), u"B"_s);
    // The arrow keys move the selection and nothing else.
    w->lbGenreName->setFocus();
    // The Down key moves the current row to C but leaves B's items in the preview and B in the
    // rename box, and it tells nothing about C's missing list.
    QTest::keyClick(w->lbGenreName, Qt::Key_Down);
    QCOMPARE(w->lbGenreName->currentRow(), 2);
    QCOMPARE(items(w->lbPreview), bItems);
    QCOMPARE(w->edtGenreNameEdit->text(), u"B"_s);
    QVERIFY(f.messages.shown.isEmpty());
    // A genre whose list is missing is told, and shows nothing.
    pressRow(w->lbGenreName, 2);
    QCOMPARE(f.messages.texts(), QStringList{aa ? u"「C.lst」 の読み込みに失敗しました。"_s
                                                : u"「C.txt」 の読み込みに失敗しました。"_s});
    QVERIFY(items(w->lbPreview).isEmpty());
    QCOMPARE(w->edtGenreNameEdit->text(), u"C"_s);
}

void TestGenreWindows::addAppendsAndTheMainWindowShowsTheFirst()
{
    QFETCH(bool, aa);
    GenreFixture f;
    // The main window starts on C, the third genre, so the check below can show that adding moves
    // it back to the first genre.
    f.window->cbMain->setCurrentIndex(2);
    aa ? f.data->selectAAGenre(2) : f.data->selectGenre(2);
    const auto w = f.editor(aa);
    QVERIFY(w);
    w->edtGenreAdd->setText(u"新規"_s);
    QTest::mouseClick(w->btnGenreAdd, Qt::LeftButton);
    QCOMPARE(items(w->lbGenreName), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"新規"_s}));
    QCOMPARE(w->lbGenreName->currentRow(), 3);
    QCOMPARE(w->edtGenreNameEdit->text(), u"新規"_s);
    QVERIFY(w->edtGenreAdd->text().isEmpty());
    QVERIFY(items(w->lbPreview).isEmpty());
    // A new genre's list exists but is empty (zero bytes).
    QCOMPARE(QFileInfo(f.fileOf(aa, u"新規"_s)).size(), 0);
    QCOMPARE(f.comboItems(aa), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"新規"_s}));
    // After an add, the main window's combo box and tab go back to the first genre, A, and show
    // its items.
    QCOMPARE((aa ? f.window->cbAA : f.window->cbMain)->currentIndex(), 0);
    QCOMPARE(f.shown(aa), aa ? (QStringList{u"At"_s, u"Au"_s}) : (QStringList{u"A1"_s, u"A2"_s}));
    QVERIFY(f.messages.shown.isEmpty());
}

void TestGenreWindows::refusedNamesAreToldAndFocusGoesBack_data()
{
    QTest::addColumn<bool>("aa");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Two of the messages the editor can give for a refused name; the third expected text, used
    // below, is for a rename whose file operation fails.
    const QString same = u"同じ名前のジャンルがあります。"_s;
    const QString bad = u"ファイル名に使用できない文字が含まれています。"_s;
    for (const bool aa : {false, true}) {
        const char *k = aa ? "AA" : "kaomoji";
        QTest::addRow("%s add duplicate", k) << aa << false << u"B"_s << same;
        QTest::addRow("%s add slash", k) << aa << false << u"a/b"_s << bad;
        QTest::addRow("%s add dot dot", k) << aa << false << u".."_s << bad;
        // A is selected when the editor opens, so renaming to A collides with its own name and
        // gets the same-name message.
        QTest::addRow("%s rename onto itself", k) << aa << true << u"A"_s << same;
        QTest::addRow("%s rename with a colon", k) << aa << true << u"a:b"_s << bad;
        // The fixture puts a file named outside.txt (kaomoji) or a folder named outside (AA) on
        // disk without listing it. A rename onto that name gets past the name checks and fails
        // only at the file rename.
        QTest::addRow("%s rename onto a file outside the list", k)
            << aa << true << u"outside"_s << u"ファイル名の変更に失敗しました。"_s;
    }
}

void TestGenreWindows::refusedNamesAreToldAndFocusGoesBack()
{
    QFETCH(bool, aa);
    QFETCH(bool, rename);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Creates the unlisted outside entries for both kinds, whichever kind the row tests.
    GenreFixture f([](const Fixture &g) {
        g.write(u"Data/FaceMark/outside.txt"_s, "mine");
        QDir().mkpath(g.dir.filePath(u"Data/AA/outside"_s));
    });
    const auto w = f.editor(aa);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QLineEdit *box = rename ? w->edtGenreNameEdit : w->edtGenreAdd;
    box->setText(name);
    // Focus is moved away first, so the box having focus afterwards proves the editor put it back
    // after the warning.
    w->btnOK->setFocus();
    (rename ? w->btnGenreNameEdit : w->btnGenreAdd)->click();
    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.shown.first().icon, UserMessages::Icon::Warning);
    QCOMPARE(f.messages.shown.first().caption, u"Hanapot"_s);
    // A refused name leaves the editor list and the program's data as they were: A, B, C.
    QCOMPARE(items(w->lbGenreName), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(f.mainGenres(aa), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QVERIFY(box->hasFocus());
    // The failed rename did not overwrite or alter the unlisted file's contents.
    QCOMPARE(f.read(u"Data/FaceMark/outside.txt"_s), "mine");
}

void TestGenreWindows::renameFollowsInTheMainWindowAndThePopup()
{
    QFETCH(bool, aa);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    // Selects C, the genre that the popup lists as "c".
    pressRow(w->lbGenreName, 2);
    w->edtGenreNameEdit->setText(u"しー"_s);
    w->btnGenreNameEdit->click();
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(items(w->lbGenreName), (QStringList{u"A"_s, u"B"_s, u"しー"_s}));
    QCOMPARE(w->lbGenreName->currentRow(), 2);
    QCOMPARE(f.comboItems(aa), (QStringList{u"A"_s, u"B"_s, u"しー"_s}));
    // The popup entry "c" is replaced in place by the new name and keeps its first position, ahead
    // of "a".
    QCOMPARE(f.popup(aa), (QStringList{u"しー"_s, u"a"_s}));
    QVERIFY(!QFileInfo::exists(f.fileOf(aa, u"C"_s)));
    QVERIFY(QFileInfo(f.fileOf(aa, u"しー"_s)).isFile());
    // The catalogue on disk already names it.
    QVERIFY(f.read(u"GenreList.ini"_s).contains(u"しー"_s.toUtf8()) ||
            f.read(u"GenreList.ini"_s).contains("\x82\xb5\x81\x5b"));
}

// GenreList.ini cannot be written any more (here: something else took its place): the rename is
// not made, and the error says why.
void TestGenreWindows::renameTheCatalogueCannotNameIsUndone()
{
    QFETCH(bool, aa);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    // The catalogue is replaced by a folder after the editor has loaded, so the rename fails only
    // when it tries to write GenreList.ini.
    const QString ini = f.dir.filePath(u"GenreList.ini"_s);
    QVERIFY(QFile::remove(ini));
    QVERIFY(QDir().mkpath(ini + u"/inside"_s));
    // Snapshot taken after the catalogue was broken. An unchanged folder at the end shows the
    // rename moved no genre file, even though the file rename itself would have worked.
    const auto before = hanapot::test::folderSnapshot(f.dir.path());
    pressRow(w->lbGenreName, 2);
    w->edtGenreNameEdit->setText(u"X"_s);
    w->btnGenreNameEdit->click();
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown.first().icon, UserMessages::Icon::Error);
    QVERIFY(f.messages.shown.first().text.contains(u"GenreList.ini"_s));
    QCOMPARE(items(w->lbGenreName), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(f.comboItems(aa), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    // The popup still names "c", so the in-memory popup also kept the old name.
    QCOMPARE(f.popup(aa), (QStringList{u"c"_s, u"a"_s}));
    QCOMPARE(hanapot::test::folderSnapshot(f.dir.path()), before);
}

void TestGenreWindows::deleteQuestionsAndAnswers_data()
{
    QTest::addColumn<bool>("aa");
    QTest::addColumn<bool>("fileThere");
    // Answers are taken one per question, in order. For a missing file, the first answer confirms
    // the delete and the second decides whether to drop the genre from the list.
    QTest::addColumn<QList<UserMessages::Answer>>("answers");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("removed");
    using A = UserMessages::Answer;
    for (const bool aa : {false, true}) {
        const char *k = aa ? "AA" : "kaomoji";
        QTest::addRow("%s: No", k)
            << aa << true << QList<A>{A::No} << QStringList{DeleteQuestion} << false;
        QTest::addRow("%s: Yes", k)
            << aa << true << QList<A>{A::Yes} << QStringList{DeleteQuestion} << true;
        // Without B's list, a Yes to the first question leads to the missing-file question; the No
        // there keeps B listed.
        QTest::addRow("%s: missing, then No", k)
            << aa << false << QList<A>{A::Yes, A::No}
            << QStringList{DeleteQuestion, MissingQuestion} << false;
        QTest::addRow("%s: missing, then Yes", k)
            << aa << false << QList<A>{A::Yes, A::Yes}
            << QStringList{DeleteQuestion, MissingQuestion} << true;
    }
}

void TestGenreWindows::deleteQuestionsAndAnswers()
{
    QFETCH(bool, aa);
    QFETCH(bool, fileThere);
    QFETCH(QList<UserMessages::Answer>, answers);
    QFETCH(QStringList, questions);
    QFETCH(bool, removed);
    // The popup is b then a here, unlike the seeded c then a, so deleting B visibly drops an entry
    // from the popup.
    GenreFixture f([fileThere](const Fixture &g) {
        g.write(u"GenreList.ini"_s, "[FMItem]\r\nCount=2\r\n0=A\r\n1=B\r\n2=C\r\n"
                                    "[AAItem]\r\nCount=2\r\n0=A\r\n1=B\r\n2=C\r\n"
                                    "[FMPopupMenu]\r\nCount=1\r\n0=b\r\n1=a\r\n"
                                    "[AAPopupMenu]\r\nCount=1\r\n0=b\r\n1=a\r\n"_ba);
        // Both kinds' B lists are removed, which is why the other kind's B file must stay absent
        // in the check below.
        if (!fileThere) {
            QFile::remove(g.dir.filePath(u"Data/FaceMark/B.txt"_s));
            QFile::remove(g.dir.filePath(u"Data/AA/B/B.lst"_s));
        }
    });
    const auto w = f.editor(aa);
    QVERIFY(w);
    pressRow(w->lbGenreName, 1);
    f.messages.shown.clear(); // a missing list was told on the press
    // Queued after the press so that the press's warning about a missing list does not consume an
    // answer.
    f.messages.answers = answers;
    w->btnGenreDelete->click();
    QCOMPARE(f.messages.texts(), questions);
    QCOMPARE(f.messages.shown.first().icon, UserMessages::Icon::Question);
    // The whole genre goes on Yes: Enter alone must keep it.
    QVERIFY(f.messages.shown.first().defaultNo);
    // The missing file is a warning, asked as one.
    if (questions.size() > 1)
        QCOMPARE(f.messages.shown.at(1).icon, UserMessages::Icon::Warning);
    const QStringList left =
        removed ? QStringList{u"A"_s, u"C"_s} : QStringList{u"A"_s, u"B"_s, u"C"_s};
    QCOMPARE(items(w->lbGenreName), left);
    QCOMPARE(f.comboItems(aa), left);
    QCOMPARE(f.popup(aa), removed ? QStringList{u"a"_s} : (QStringList{u"b"_s, u"a"_s}));
    // A deleted AA genre takes its folder along; one whose title list was missing leaves it.
    const QString folder = f.dir.filePath(u"Data/AA/B"_s);
    // A deleted AA genre takes its whole folder. When its title list was missing, the folder, with
    // its seeded title files, stays even after a Yes. A kaomoji list file remains only if it
    // existed and the genre was kept.
    if (aa)
        QCOMPARE(QFileInfo::exists(folder), !(removed && fileThere));
    else
        QCOMPARE(QFileInfo::exists(f.fileOf(aa, u"B"_s)), fileThere && !removed);
    // Deleting a genre of one kind never touches the other kind's genre of the same name.
    QCOMPARE(QFileInfo::exists(f.fileOf(!aa, u"B"_s)), fileThere);
    if (removed) {
        // After a delete, the selection goes to the first genre, and the main window shows A's
        // items.
        QCOMPARE(w->lbGenreName->currentRow(), 0);
        QCOMPARE(w->edtGenreNameEdit->text(), u"A"_s);
        QCOMPARE(f.shown(aa),
                 aa ? (QStringList{u"At"_s, u"Au"_s}) : (QStringList{u"A1"_s, u"A2"_s}));
    } else {
        QCOMPARE(w->lbGenreName->currentRow(), 1);
    }
}

void TestGenreWindows::deleteKeyNeedsMoreThanOneGenre()
{
    QFETCH(bool, aa);
    // Count=1 gives two genres, A and B, for each kind.
    GenreFixture f([](const Fixture &g) {
        g.write(u"GenreList.ini"_s,
                "[FMItem]\r\nCount=1\r\n0=A\r\n1=B\r\n[AAItem]\r\nCount=1\r\n0=A\r\n1=B\r\n"_ba);
    });
    const auto w = f.editor(aa);
    QVERIFY(w);
    w->lbGenreName->setFocus();
    // A is selected at open. With no answer queued, the fake's reply lets the delete go through,
    // as the remaining list shows.
    QTest::keyClick(w->lbGenreName, Qt::Key_Delete);
    QCOMPARE(f.messages.texts(),
             QStringList{u"「A」 を削除します。\r\n\r\n削除すると 「A」 に登録されて"
                         u"いるアイテムは全て消去されます。\r\n\r\n"
                         u"このジャンルを削除しますか？"_s});
    QCOMPARE(items(w->lbGenreName), QStringList{u"B"_s});
    f.messages.shown.clear();
    // With one genre left, the Delete key asks nothing and deletes nothing, and B's file stays on
    // disk.
    QTest::keyClick(w->lbGenreName, Qt::Key_Delete);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(items(w->lbGenreName), QStringList{u"B"_s});
    QVERIFY(QFileInfo::exists(f.fileOf(aa, u"B"_s)));
}

// The first genre's list is missing: the warning is shown once, and the editor is still whole:
// the genre can be deleted, and the main window learns of it.
void TestGenreWindows::missingFirstListAtSetUpLeavesAUsableEditor()
{
    QFETCH(bool, aa);
    // Both kinds' lists for A are removed before the program loads, so the editor opening on A
    // must warn.
    GenreFixture f([](const Fixture &g) {
        QFile::remove(g.dir.filePath(u"Data/FaceMark/A.txt"_s));
        QFile::remove(g.dir.filePath(u"Data/AA/A/A.lst"_s));
    });
    f.messages.shown.clear();
    const auto w = f.editor(aa);
    QVERIFY(w);
    // Exactly one warning at setup: opening the editor on A reads its list once.
    QCOMPARE(f.messages.texts(), QStringList{aa ? u"「A.lst」 の読み込みに失敗しました。"_s
                                                : u"「A.txt」 の読み込みに失敗しました。"_s});
    QCOMPARE(w->lbGenreName->currentRow(), 0);
    QCOMPARE(w->edtGenreNameEdit->text(), u"A"_s);
    QVERIFY(w->btnGenreDelete->isEnabled());
    f.messages.shown.clear();
    // Deleting B leaves A first, still missing: one warning, and the main window follows.
    pressRow(w->lbGenreName, 1);
    w->btnGenreDelete->click();
    // Two messages: the delete question, answered by the fake so B goes, then the warning about A
    // again, because the selection returns to A and its list is read once more.
    QCOMPARE(f.messages.texts().size(), 2);
    QCOMPARE(f.messages.texts().at(1), aa ? u"「A.lst」 の読み込みに失敗しました。"_s
                                          : u"「A.txt」 の読み込みに失敗しました。"_s);
    QCOMPARE(f.comboItems(aa), (QStringList{u"A"_s, u"C"_s}));
    QCOMPARE(f.mainGenres(aa), (QStringList{u"A"_s, u"C"_s}));
    // The main window shows A first but has no items for it, since A's list is missing.
    QVERIFY(f.shown(aa).isEmpty());
}

void TestGenreWindows::movesReorderTheMainWindow()
{
    QFETCH(bool, aa);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    // Up on the first genre does nothing, as the unchanged combo box shows.
    w->btnGenreUp->click(); // the first cannot go up
    QCOMPARE(f.comboItems(aa), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
    pressRow(w->lbGenreName, 1);
    // Down on B swaps it with C, and the selection follows B to row 2.
    w->btnGenreDown->click();
    QCOMPARE(items(w->lbGenreName), (QStringList{u"A"_s, u"C"_s, u"B"_s}));
    QCOMPARE(w->lbGenreName->currentRow(), 2);
    w->btnGenreDown->click(); // the last cannot go down
    // Down on the last row did nothing. Two Ups then take B from row 2 to row 0: A, C, B becomes
    // A, B, C and then B, A, C.
    w->btnGenreUp->click();
    w->btnGenreUp->click();
    QCOMPARE(items(w->lbGenreName), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    QCOMPARE(w->lbGenreName->currentRow(), 0);
    QCOMPARE(f.comboItems(aa), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    // The main window follows the new order and shows the new first genre, B, with its items.
    QCOMPARE(f.shown(aa), aa ? (QStringList{u"Bt"_s, u"Bu"_s}) : (QStringList{u"B1"_s, u"B2"_s}));
    // Reordering leaves the popup as it was.
    QCOMPARE(f.popup(aa), (QStringList{u"c"_s, u"a"_s}));
    QVERIFY(f.messages.shown.isEmpty());
}

void TestGenreWindows::moveButtonsStopAtTheEnds()
{
    QFETCH(bool, aa);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    // Captures the enabled states of the up and down buttons as (up, down).
    const auto states = [&w] {
        return std::pair{w->btnGenreUp->isEnabled(), w->btnGenreDown->isEnabled()};
    };
    QCOMPARE(states(), std::pair(false, true)); // the first, as the editor opens
    pressRow(w->lbGenreName, 2);
    QCOMPARE(states(), std::pair(true, false)); // the last
    w->lbGenreName->setFocus();
    // Up moves the selection to B in the middle row. Both buttons enable, so the buttons follow
    // keyboard selection even though the preview does not.
    QTest::keyClick(w->lbGenreName, Qt::Key_Up);
    QCOMPARE(states(), std::pair(true, true));
    // Moved to the top, the genre can go no further up.
    w->btnGenreUp->click();
    QCOMPARE(items(w->lbGenreName), (QStringList{u"B"_s, u"A"_s, u"C"_s}));
    QCOMPARE(states(), std::pair(false, true));
}

void TestGenreWindows::tabButtonsOpenTheEditors()
{
    QFETCH(bool, aa);
    GenreFixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    // The editor button lives on the tab, so the tab of the kind is shown before its button is
    // checked.
    f.showTab(aa ? TfrmMain::tsAA : TfrmMain::tsKaomoji);
    QToolButton *button = aa ? f.window->sbAAGenreEdit : f.window->sbGenreEdit;
    QVERIFY(button->isEnabled());
    bool opened = false, active = false, keptAbove = false;
    // Runs inside the modal editor opened by the tab button. A QVERIFY here returns only from the
    // lambda, so the results are kept in flags and checked after the click returns.
    const auto step = [&opened, &active, &keptAbove, &f](GenreEditorWindow &w) {
        opened = true;
        // The program holds itself open while the editor is up; the flag must be cleared again
        // once the editor closes, as checked after the click.
        QVERIFY(f.program->FHoldOpen);
        // Once active, the editor keeps above every other window.
        w.activateWindow();
        active = QTest::qWaitForWindowActive(&w);
        // Waits up to 20 seconds for the window layer to report the editor as kept above other
        // windows.
        keptAbove = QTest::qWaitFor([&] { return f.layer.keptAbove(w.winId()); }, 20000);
        w.edtGenreAdd->setText(u"Z"_s);
        w.btnGenreAdd->click();
        // OK closes the modal editor, which lets button->click() below return.
        w.btnOK->click();
    };
    if (aa)
        onModal<TfrmAAGenre>([&step](TfrmAAGenre &w) { step(w); });
    else
        onModal<TfrmGenre>([&step](TfrmGenre &w) { step(w); });
    button->click();
    QVERIFY(opened);
    QVERIFY(active);
    QVERIFY(keptAbove);
    QVERIFY(!f.program->FHoldOpen);
    QCOMPARE(f.comboItems(aa), (QStringList{u"A"_s, u"B"_s, u"C"_s, u"Z"_s}));
}

// The program takes in a change of GenreList.ini made while the editor is open: the editor's list
// shows it too.
void TestGenreWindows::listFollowsTheCatalogueChangedOutside()
{
    QFETCH(bool, aa);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    pressRow(w->lbGenreName, 1);
    // B is selected. The catalogue is rewritten with X first, so B moves from row 1 to row 2.
    f.writeOutside(aa, {u"X"_s, u"A"_s, u"B"_s}, {u"a"_s});
    // The program notices the file change on its own after a delay, so the comparison is polled
    // until it passes or times out.
    QTRY_COMPARE(items(w->lbGenreName), (QStringList{u"X"_s, u"A"_s, u"B"_s}));
    QCOMPARE(f.comboItems(aa), items(w->lbGenreName));
    // Selection follows the genre by name, not by row: B is still selected at its new row 2.
    QCOMPARE(w->lbGenreName->currentRow(), 2); // B stays selected
    QCOMPARE(w->editor().selectedName(), u"B"_s);
}

void TestGenreWindows::actionsMergeTheCatalogueChangedOutside_data()
{
    QTest::addColumn<bool>("aa");
    // The action is made on B, which is selected before the outside change.
    QTest::addColumn<QString>("action"); // on B
    QTest::addColumn<QStringList>("outside");
    QTest::addColumn<QStringList>("after");
    using L = QStringList;
    for (const bool aa : {false, true}) {
        const char *k = aa ? "AA" : "kaomoji";
        // X is added outside, then N is added in the editor: N is appended after X.
        QTest::addRow("%s add, X added outside", k)
            << aa << u"add"_s << L{u"A"_s, u"B"_s, u"C"_s, u"X"_s}
            << L{u"A"_s, u"B"_s, u"C"_s, u"X"_s, u"N"_s};
        // A is renamed X outside, then B is renamed N: X, N, C.
        QTest::addRow("%s rename, A renamed outside", k)
            << aa << u"rename"_s << L{u"X"_s, u"B"_s, u"C"_s} << L{u"X"_s, u"N"_s, u"C"_s};
        // C is deleted outside, then B is deleted in the editor: only A remains.
        QTest::addRow("%s delete, C deleted outside", k)
            << aa << u"delete"_s << L{u"A"_s, u"B"_s} << L{u"A"_s};
        // X is appended outside, then B moves down past C but not past X: A, C, B, X.
        QTest::addRow("%s down, X added outside", k)
            << aa << u"down"_s << L{u"A"_s, u"B"_s, u"C"_s, u"X"_s}
            << L{u"A"_s, u"C"_s, u"B"_s, u"X"_s};
        // A is deleted outside, which makes B first, so Up does nothing: B, C.
        QTest::addRow("%s up, A deleted outside", k)
            << aa << u"up"_s << L{u"B"_s, u"C"_s} << L{u"B"_s, u"C"_s};
    }
}

// GenreList.ini changed outside just before the user acts: the action works on the genres as
// they are now, and the editor, the main window and the file agree on the outcome.
void TestGenreWindows::actionsMergeTheCatalogueChangedOutside()
{
    QFETCH(bool, aa);
    QFETCH(QString, action);
    QFETCH(QStringList, outside);
    QFETCH(QStringList, after);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    pressRow(w->lbGenreName, 1);
    // The outside write keeps the popup as it was. There is no wait after it, so each action must
    // take in the new catalogue itself before acting.
    f.writeOutside(aa, outside, {u"c"_s, u"a"_s});
    if (action == u"add"_s) {
        w->edtGenreAdd->setText(u"N"_s);
        w->btnGenreAdd->click();
    } else if (action == u"rename"_s) {
        w->edtGenreNameEdit->setText(u"N"_s);
        w->btnGenreNameEdit->click();
    } else if (action == u"delete"_s) {
        w->btnGenreDelete->click();
    } else {
        (action == u"up"_s ? w->btnGenreUp : w->btnGenreDown)->click();
    }
    QCOMPARE(items(w->lbGenreName), after);
    QCOMPARE(f.comboItems(aa), after);
    QCOMPARE(f.onDisk(aa), after);
    // Only the acted-on kind changes; the other kind's genres stay A, B, C.
    QCOMPARE(f.mainGenres(!aa), (QStringList{u"A"_s, u"B"_s, u"C"_s}));
}

void TestGenreWindows::renameOfAGenreDeletedOutsideAsks_data()
{
    QTest::addColumn<bool>("aa");
    QTest::addColumn<bool>("filesGone");
    QTest::addColumn<UserMessages::Answer>("answer");
    QTest::addColumn<QStringList>("after");
    using A = UserMessages::Answer;
    // With Yes, B returns under N in its old place; otherwise it is left out.
    const QStringList kept{u"A"_s, u"N"_s, u"C"_s};
    const QStringList gone{u"A"_s, u"C"_s};
    for (const bool aa : {false, true}) {
        const char *k = aa ? "AA" : "kaomoji";
        QTest::addRow("%s kept", k) << aa << false << A::Yes << kept;
        QTest::addRow("%s let go", k) << aa << false << A::No << gone;
        // B's files are removed as well. The user is only told, so the queued Yes goes unused and
        // B stays out.
        QTest::addRow("%s files gone too", k) << aa << true << A::Yes << gone;
    }
}

// The user renames B, which another program has just taken out of GenreList.ini: while its items
// are still on disk the user chooses whether it stays, under the new name; they are never
// deleted. When they are gone too, the user is told.
void TestGenreWindows::renameOfAGenreDeletedOutsideAsks()
{
    QFETCH(bool, aa);
    QFETCH(bool, filesGone);
    QFETCH(UserMessages::Answer, answer);
    QFETCH(QStringList, after);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    pressRow(w->lbGenreName, 1);
    // B is selected and then taken out of the catalogue on disk, while its files stay unless the
    // row removes them too.
    f.writeOutside(aa, {u"A"_s, u"C"_s}, {u"c"_s, u"a"_s});
    if (filesGone)
        QVERIFY(aa ? QDir(f.dir.filePath(u"Data/AA/B"_s)).removeRecursively()
                   : QFile::remove(f.fileOf(aa, u"B"_s)));
    f.messages.answers = {answer};
    w->edtGenreNameEdit->setText(u"N"_s);
    w->btnGenreNameEdit->click();
    QCOMPARE(f.messages.texts(),
             QStringList{filesGone ? u"「B」 はほかのプログラムで削除されました。"_s
                                   : u"「B」 はほかのプログラムでジャンル一覧から削除されました。"
                                     u"\r\n\r\n「N」 という名前でジャンル一覧に戻しますか？"_s});
    QCOMPARE(f.messages.shown.first().icon,
             filesGone ? UserMessages::Icon::Warning : UserMessages::Icon::Question);
    QCOMPARE(f.messages.shown.first().caption, u"Hanapot"_s);
    QCOMPARE(items(w->lbGenreName), after);
    QCOMPARE(f.onDisk(aa), after);
    const bool renamed = after.contains(u"N"_s);
    // B's files are left in place when the user lets the genre go, are moved to N when it is kept,
    // and are gone in the files-gone row; they are never deleted by the editor.
    QCOMPARE(QFileInfo::exists(f.fileOf(aa, u"B"_s)), !filesGone && !renamed);
    if (renamed) {
        // The renamed list holds B's original items.
        QCOMPARE(f.read(aa ? u"Data/AA/N/N.lst"_s : u"Data/FaceMark/N.txt"_s),
                 aa ? "Bt\r\nBu\r\n" : "B1\r\nB2\r\n");
        QCOMPARE(f.comboItems(aa), after);
    }
}

// Another program changed the first genre's items (and, for AA, added an entry the title list
// does not name) while the editor was open: the renamed genre holds them all, and so does the
// main window.
void TestGenreWindows::renameCarriesWhatChangedOutside()
{
    QFETCH(bool, aa);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    // A is the selected genre. For AA, the new list names At and Av: it drops Au and adds Av.
    const QByteArray changed = aa ? "At\r\nAv\r\n" : "A1\r\nnew\r\n";
    f.write(aa ? u"Data/AA/A/A.lst"_s : u"Data/FaceMark/A.txt"_s, changed);
    // These AA title files are written for both rows. Aw is named by no list, and for the kaomoji
    // row these files play no part.
    f.write(u"Data/AA/A/Av.txt"_s, "art v");
    f.write(u"Data/AA/A/Aw.txt"_s, "art w");
    w->edtGenreNameEdit->setText(u"N"_s);
    w->btnGenreNameEdit->click();
    // Called directly so the check does not depend on when the program would notice the file
    // change.
    f.data->takeInOutsideChanges(); // what the program does once it sees the files change
    QCOMPARE(f.read(aa ? u"Data/AA/N/N.lst"_s : u"Data/FaceMark/N.txt"_s), changed);
    QCOMPARE(f.shown(aa), aa ? (QStringList{u"At"_s, u"Av"_s}) : (QStringList{u"A1"_s, u"new"_s}));
    if (aa)
        QCOMPARE(QDir(f.dir.filePath(u"Data/AA/N"_s)).entryList(QDir::Files, QDir::Name),
                 (QStringList{u"At.txt"_s, u"Au.txt"_s, u"Av.txt"_s, u"Aw.txt"_s, u"N.lst"_s}));
}

// While the delete question is open, another program renames B to B2, files and catalogue: the
// user's delete finds no B any more and B2 stays, whole and listed.
void TestGenreWindows::deleteKeepsTheGenreRenamedOutsideMeanwhile()
{
    QFETCH(bool, aa);
    GenreFixture f;
    const auto w = f.editor(aa);
    QVERIFY(w);
    pressRow(w->lbGenreName, 1);
    // Runs while each message is shown. Only during the delete question does it rename B to B2 on
    // disk and in the catalogue, so the rename lands between the question and the delete.
    f.messages.whileShown = [&f, aa](const FakeMessages::Shown &shown) {
        if (shown.text != DeleteQuestion)
            return;
        const QString root = f.dir.filePath(aa ? u"Data/AA/"_s : u"Data/FaceMark/"_s);
        if (aa) {
            // The title list is renamed before its folder, while its path still lies under B.
            QVERIFY(QFile::rename(root + u"B/B.lst"_s, root + u"B/B2.lst"_s));
            QVERIFY(QFile::rename(root + u"B"_s, root + u"B2"_s));
        } else {
            QVERIFY(QFile::rename(root + u"B.txt"_s, root + u"B2.txt"_s));
        }
        f.writeOutside(aa, {u"A"_s, u"B2"_s, u"C"_s}, {u"c"_s, u"a"_s});
    };
    // With no answer queued, the fake's reply confirms the delete. The delete then finds no B file
    // and asks the missing-file question, and the outcome keeps B2.
    w->btnGenreDelete->click();
    QCOMPARE(f.messages.texts(), (QStringList{DeleteQuestion, MissingQuestion}));
    const QStringList after{u"A"_s, u"B2"_s, u"C"_s};
    QCOMPARE(items(w->lbGenreName), after);
    QCOMPARE(f.comboItems(aa), after);
    QCOMPARE(f.onDisk(aa), after);
    // B2's list still holds B's original items, so the delete removed nothing from it.
    QCOMPARE(f.read(aa ? u"Data/AA/B2/B2.lst"_s : u"Data/FaceMark/B2.txt"_s),
             aa ? "Bt\r\nBu\r\n" : "B1\r\nB2\r\n");
}

// Creates the application object that the widget tests need and runs every slot of the test class.
QTEST_MAIN(TestGenreWindows)
#include "tst_genrewindows.moc"
