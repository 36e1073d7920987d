// The options dialog's "データを読み込む": the flow through the file chooser and the messages, the
// button while it runs, the main window following the imported data at once, and the popup
// switches that only OK hands back.

#include "common/testfiles.h"
#include "core/appdata.h"
#include "core/inifile.h"
#include "maintenance/dataimport.h"
#include "popup/popuppage.h"
#include "program/programfixture.h"
#include "widgets/itemlistview.h"
#include "windows/optiondialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::TfrmOption;
using hanapot::UserMessages;
using hanapot::test::FakeMessages;
using hanapot::test::Fixture;

namespace {

const QString Caption = u"データを読み込む"_s;
const QString Running = u"データを読み込んでいます..."_s;
const QString Completed = u"データの読み込みが完了しました。"_s;

// An older installation in a folder of its own: kaomoji genres 泣 and 笑, AA genre cat, its own
// favourites, history and popup items, and the popup switches on (PmHistoryAdd over PmHistory).
struct OldInstallation {
    explicit OldInstallation(bool v170 = false)
    {
        for (const QString &sub : {u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA/cat"_s})
            QDir().mkpath(dir.filePath(sub));
        if (v170)
            write(u"GenreList.ini"_s, "[Item]\r\nCount=1\r\n0=\x8b\x83\r\n1=\x8f\xce\r\n"_ba);
        else
            write(u"GenreList.ini"_s,
                  "[FMItem]\r\nCount=1\r\n0=\x8b\x83\r\n1=\x8f\xce\r\n[AAItem]\r\nCount=0\r\n0="
                  "cat\r\n"
                  "[FMPopupMenu]\r\nCount=0\r\n0=\x8f\xce\r\n[AAPopupMenu]\r\nCount=-1\r\n"
                  "[FavPopupMenu]\r\nPmFavorite=1\r\n"
                  "[HisPopupMenu]\r\nPmHistory=0\r\nPmHistoryAdd=1\r\n"_ba);
        write(u"Data/FaceMark/泣.txt"_s, "(T_T)\r\n(;_;)\r\n"_ba);
        write(u"Data/FaceMark/笑.txt"_s, "(^o^)\r\n"_ba);
        write(u"Data/AA/cat/cat.lst"_s, "sitting\r\n"_ba);
        write(u"Data/AA/cat/sitting.txt"_s, "cat\r\n"_ba);
        write(u"Data/Other/お気に入り.txt"_s, "old f\r\n"_ba);
        write(u"Data/Other/履歴.txt"_s, "old h\r\n"_ba);
        write(u"Data/Other/ポップアップメニュー.txt"_s, "old p1\r\nold p2\r\n"_ba);
    }
    void write(const QString &rel, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(rel));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString catalogue() const { return dir.filePath(u"GenreList.ini"_s); }

    QTemporaryDir dir;
};

// The messages after the question that comes before every import (answered Yes).
QStringList afterQuestion(const FakeMessages &messages)
{
    if (messages.shown.isEmpty() || messages.shown.first().icon != UserMessages::Icon::Question)
        return {u"(no question first)"_s};
    return messages.texts().mid(1);
}

// The completion, with the backup folder it names.
bool isCompletion(const QString &text)
{
    return text.startsWith(u"データの読み込みが完了しました。\r\n\r\n置き換える前のデータは 「"_s);
}

QStringList comboItems(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items.append(box.itemText(i));
    return items;
}

} // namespace

class TestOptionImport final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonIsReadyOnItsPage();
    void pageWarnsWhatTheImportDoes();
    void declinedQuestionChangesNothing();
    void replacedDataIsKeptBeside();
    void cancelledChoiceDoesNothing();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void whileRunningNothingElseCanBeUsed();
    void importShowsEverythingAtOnce();
    void switchesWaitForOk();
    void import170();
    void failedImportSaysSo();
    void refusedNamesAreReported();
    void readOnlyDataIsLeftAlone();
};

void TestOptionImport::buttonIsReadyOnItsPage()
{
    Fixture f;
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    QCOMPARE(d.btnDataLoad->text(), Caption);
    QVERIFY(d.btnDataLoad->isEnabled());
    QCOMPARE(d.btnDataLoad->parentWidget()->parentWidget(), d.pcOption->widget(TfrmOption::Other));
}

// The page says, in the import's group, that everything now kept is replaced and which versions
// can be read.
void TestOptionImport::pageWarnsWhatTheImportDoes()
{
    Fixture f;
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    const auto *group = qobject_cast<QGroupBox *>(d.btnDataLoad->parentWidget());
    QVERIFY(group);
    QCOMPARE(group->title(), u"データ読み込み"_s);
    QStringList lines;
    for (const QLabel *label : group->findChildren<QLabel *>())
        lines.append(label->text());
    for (const QString &line :
         {u"※この操作を行うと、現在登録されているデータは全て消去され"_s,
          u"ますのでご注意ください。"_s, u"※バージョン1.7.0以降のデータのみ読み込みが可能です。"_s})
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'|')));
}

// Before anything is replaced the user is asked, with what would be replaced counted and No as
// the default; No leaves every file and the main window as they were.
void TestOptionImport::declinedQuestionChangesNothing()
{
    Fixture f;
    OldInstallation old;
    const auto before = hanapot::test::folderSnapshot(f.dir.path());
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setFileChooser([&](QWidget *) { return old.catalogue(); });
    f.messages.setNextAnswer(UserMessages::Answer::No);
    d.btnDataLoad->click();

    QCOMPARE(f.messages.texts(),
             QStringList{u"現在登録されている次のデータは、読み込むデータに置き換えられます。"
                         u"\r\n\r\n"
                         u"顔文字のジャンル: 1 個\r\n"
                         u"AAのジャンル: 0 個\r\n"
                         u"項目: 合計 6 個（顔文字 3、AA 0、お気に入り 2、履歴 1、"
                         u"ポップアップメニュー 0）\r\n\r\n"
                         u"置き換える前のデータは、データフォルダと同じ場所に日付の付いたフォルダ"
                         u"を作って残します。\r\n\r\n"
                         u"データを読み込みますか？"_s});
    QCOMPARE(f.messages.shown.first().icon, UserMessages::Icon::Question);
    QVERIFY(f.messages.shown.first().defaultNo);
    QCOMPARE(hanapot::test::folderSnapshot(f.dir.path()), before);
    QCOMPARE(f.data->genres(), QStringList{u"喜"_s});
    QCOMPARE(d.btnDataLoad->text(), Caption);
    QVERIFY(d.btnDataLoad->isEnabled());
}

// What the import replaced is kept in a dated folder beside the data folder, and the completion
// names it.
void TestOptionImport::replacedDataIsKeptBeside()
{
    Fixture f;
    OldInstallation old;
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setFileChooser([&](QWidget *) { return old.catalogue(); });
    d.btnDataLoad->click();

    const QStringList kept = QDir(f.dir.path()).entryList({u"Data-backup-*"_s}, QDir::Dirs);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(QRegularExpression(u"^Data-backup-\\d{8}-\\d{6}$"_s).match(kept.first()).hasMatch(),
             qPrintable(kept.first()));
    const QString backup = f.dir.filePath(kept.first());
    QCOMPARE(f.messages.texts().last(), Completed + u"\r\n\r\n置き換える前のデータは 「"_s +
                                            backup + u"」 に残してあります。"_s);
    const hanapot::IniFile keptCatalogue(backup + u"/GenreList.ini"_s);
    QCOMPARE(keptCatalogue.readString(u"FMItem", u"0", {}), u"喜"_s);
    QCOMPARE(f.read(kept.first() + u"/FaceMark/喜.txt"_s), "k1\r\nk2\r\nk3\r\n"_ba);
    QCOMPARE(f.read(kept.first() + u"/Other/お気に入り.txt"_s), "f1\r\nf2\r\n"_ba);
    QVERIFY(QFileInfo(backup + u"/AA"_s).isDir());
    QCOMPARE(f.read(u"Data/FaceMark/泣.txt"_s), "(T_T)\r\n(;_;)\r\n"_ba);
}

void TestOptionImport::cancelledChoiceDoesNothing()
{
    Fixture f;
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    int asked = 0;
    d.setFileChooser([&](QWidget *parent) {
        ++asked;
        // The chooser opens over the dialog.
        [&] { QCOMPARE(parent, &d); }();
        return QString();
    });
    d.btnDataLoad->click();
    QCOMPARE(asked, 1);
    QVERIFY(f.messages.shown.isEmpty());
    QCOMPARE(f.data->genres(), QStringList{u"喜"_s});
}

void TestOptionImport::refusalsChangeNothing_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("message");
    QTest::newRow("other name") << u"old:genrelist.ini"_s
                                << u"読み込みをするバージョンのフォルダ内にある「GenreList."
                                   u"ini」ファイルを選択してください。"
                                   u"\r\n\r\nデータの読み込みを中止しました。"_s;
    QTest::newRow("own catalogue") << u"own"_s << hanapot::DataImport::ownDataMessage();
}

void TestOptionImport::refusalsChangeNothing()
{
    QFETCH(QString, choice);
    QFETCH(QString, message);

    Fixture f;
    OldInstallation old;
    QVERIFY(QFile::copy(old.catalogue(), old.dir.filePath(u"genrelist.ini"_s)));
    const auto before = hanapot::test::folderSnapshot(f.dir.path());
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setFileChooser([&](QWidget *) {
        return choice == u"own" ? f.dir.filePath(u"GenreList.ini"_s)
                                : old.dir.filePath(u"genrelist.ini"_s);
    });
    d.btnDataLoad->click();

    QCOMPARE(f.messages.texts(), QStringList{message});
    QCOMPARE(f.messages.shown.first().icon, UserMessages::Icon::Warning);
    QCOMPARE(f.messages.shown.first().caption, u"Hanapot"_s);
    QCOMPARE(d.btnDataLoad->text(), Caption);
    QVERIFY(d.btnDataLoad->isEnabled());
    QCOMPARE(hanapot::test::folderSnapshot(f.dir.path()), before);
    QCOMPARE(f.data->genres(), QStringList{u"喜"_s});
}

// The window repaints while files are copied, and then shows the button's running caption and
// the busy pointer; closing the dialog and its other pages and buttons are out of reach until the
// last message has been answered.
void TestOptionImport::whileRunningNothingElseCanBeUsed()
{
    Fixture f;
    OldInstallation old;
    QFile::remove(old.dir.filePath(u"Data/Other/履歴.txt"_s));
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.show();
    d.setFileChooser([&](QWidget *) { return old.catalogue(); });
    const bool startUpRegist = d.btnStartUpRegist->isEnabled();
    const bool startUpRelease = d.btnStartUpRelease->isEnabled();

    struct Seen {
        QString caption;
        bool buttonEnabled = true;
        bool okEnabled = true;
        bool basicPageEnabled = true;
        bool running = false;
        bool busyPointer = false;
    };
    const auto look = [&d] {
        const QCursor *cursor = QApplication::overrideCursor();
        return Seen{d.btnDataLoad->text(), d.btnDataLoad->isEnabled(),
                    d.btnOK->isEnabled(),  d.pcOption->widget(TfrmOption::Basic)->isEnabled(),
                    d.importRunning(),     cursor && cursor->shape() == Qt::WaitCursor};
    };
    // Runs at the first repaint, once the import has begun.
    Seen atStart;
    QMetaObject::invokeMethod(
        &d, [&] { atStart = look(); }, Qt::QueuedConnection);
    QList<Seen> atMessages;
    f.messages.whileShown = [&](const FakeMessages::Shown &shown) {
        atMessages.append(look());
        if (!isCompletion(shown.text))
            d.reject();
    };
    d.btnDataLoad->click();

    QCOMPARE(atStart.caption, Running);
    QVERIFY(atStart.running);
    QVERIFY(!atStart.buttonEnabled);
    QVERIFY(!atStart.okEnabled);
    QVERIFY(!atStart.basicPageEnabled);
    QVERIFY(atStart.busyPointer);
    // The question, the missing history, then the completion.
    const QStringList texts = afterQuestion(f.messages);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.first(), u"「履歴.txt」 の読み込みに失敗しました。"_s);
    QVERIFY(isCompletion(texts.last()));
    QCOMPARE(atMessages.size(), 3);
    // The question is asked with the pointer normal, while nothing else can be used.
    QCOMPARE(atMessages[0].caption, Running);
    QVERIFY(!atMessages[0].okEnabled);
    QVERIFY(!atMessages[0].busyPointer);
    QCOMPARE(atMessages[1].caption, Running);
    QVERIFY(!atMessages[1].okEnabled);
    // The completion comes with the button back and the rest usable again.
    QCOMPARE(atMessages[2].caption, Caption);
    QVERIFY(atMessages[2].buttonEnabled);
    QVERIFY(atMessages[2].okEnabled);
    QVERIFY(!atMessages[2].busyPointer);
    QVERIFY(d.isVisible()); // the reject while running was refused
    QVERIFY(d.pcOption->widget(TfrmOption::Basic)->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // The other buttons of the page are as they were before.
    QCOMPARE(d.btnStartUpRegist->isEnabled(), startUpRegist);
    QCOMPARE(d.btnStartUpRelease->isEnabled(), startUpRelease);
}

// The main window shows the imported genres and lists while the dialog is still open, the
// dialog's popup item list shows the imported items, and GenreList.ini gets the catalogue.
void TestOptionImport::importShowsEverythingAtOnce()
{
    Fixture f;
    OldInstallation old;
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setFileChooser([&](QWidget *) { return old.catalogue(); });
    d.btnDataLoad->click();

    const QStringList texts = afterQuestion(f.messages);
    QCOMPARE(texts.size(), 1);
    QVERIFY(isCompletion(texts.first()));
    QCOMPARE(f.messages.shown.last().icon, UserMessages::Icon::Information);
    QCOMPARE(comboItems(*f.window->cbMain), QStringList({u"泣"_s, u"笑"_s}));
    QCOMPARE(f.window->cbMain->currentIndex(), 0);
    QCOMPARE(comboItems(*f.window->cbAA), QStringList{u"cat"_s});
    QCOMPARE(f.window->lbKaomoji->model()->rowCount(), 2);
    QCOMPARE(f.window->lbKaomoji->model()->index(0, 0).data().toString(), u"(T_T)"_s);
    QCOMPARE(f.window->lbFavorite->model()->index(0, 0).data().toString(), u"old f"_s);
    QCOMPARE(d.popupPage->lbPopupMenu->model()->rowCount(), 2);
    QCOMPARE(d.popupPage->items().items(), QStringList({u"old p1"_s, u"old p2"_s}));

    // OK keeps the imported popup items (the page's copy is no longer the old one).
    d.btnOKClick();
    QCOMPARE(f.data->popupItems().items(), QStringList({u"old p1"_s, u"old p2"_s}));
    QVERIFY(f.data->saveAll(hanapot::AppData::SaveKind::CloseQuery));
    const hanapot::IniFile written(f.dir.filePath(u"GenreList.ini"_s));
    QCOMPARE(written.readString(u"FMItem", u"1", {}), u"笑"_s);
    QCOMPARE(written.readString(u"AAItem", u"0", {}), u"cat"_s);
    QCOMPARE(written.readString(u"FMPopupMenu", u"0", {}), u"笑"_s);
    QCOMPARE(f.read(u"Data/Other/ポップアップメニュー.txt"_s), "old p1\r\nold p2\r\n"_ba);
}

// The two popup switches of the older installation are set in the dialog; they take effect with
// OK only, and Cancel leaves the options as they were (the imported data stays).
void TestOptionImport::switchesWaitForOk()
{
    for (const bool ok : {false, true}) {
        Fixture f;
        OldInstallation old;
        QVERIFY(!f.data->settings().pmHistory);
        TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
        d.setFileChooser([&](QWidget *) { return old.catalogue(); });
        d.btnDataLoad->click();

        QVERIFY(d.popupPage->cbPmHistoryAdd->isChecked());
        QVERIFY(d.popupPage->cbPmFavoriteAdd->isChecked());
        QVERIFY(!f.data->settings().pmHistory);
        QVERIFY(!f.data->settings().pmFavorite);
        if (ok)
            d.btnOKClick();
        else
            d.btnCancel->click();
        QCOMPARE(f.data->settings().pmHistory, ok);
        QCOMPARE(f.data->settings().pmFavorite, ok);
        QCOMPARE(f.data->genres(), QStringList({u"泣"_s, u"笑"_s}));
    }
}

void TestOptionImport::import170()
{
    Fixture f(QByteArray(), [](const Fixture &fx) {
        fx.write(u"GenreList.ini"_s,
                 "[FMItem]\r\nCount=0\r\n0=\x8a\xec\r\n[AAItem]\r\nCount=0\r\n0=dog\r\n"_ba);
        QDir().mkpath(fx.dir.filePath(u"Data/AA/dog"_s));
        fx.write(u"Data/AA/dog/dog.lst"_s, "wan\r\n"_ba);
    });
    OldInstallation old(true);
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setFileChooser([&](QWidget *) { return old.catalogue(); });
    d.btnDataLoad->click();

    // The question counts no AA: the AA genres stay.
    QCOMPARE(f.messages.texts().first(),
             u"現在登録されている次のデータは、読み込むデータに置き換えられます。\r\n\r\n"
             u"顔文字のジャンル: 1 個\r\n"
             u"項目: 合計 6 個（顔文字 3、お気に入り 2、履歴 1、ポップアップメニュー 0）\r\n\r\n"
             u"AAのデータはそのまま残ります。\r\n\r\n"
             u"置き換える前のデータは、データフォルダと同じ場所に日付の付いたフォルダを作って"
             u"残します。\r\n\r\n"
             u"データを読み込みますか？"_s);
    const QStringList texts = afterQuestion(f.messages);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.first(),
             u"バージョン1.7.0 のジャンルリストファイルです。\r\n\r\n"
             u"このバージョンには「AA編集機能」がないため、AAのデータは読み込めませんでした。"_s);
    QVERIFY(isCompletion(texts.last()));
    QCOMPARE(f.messages.shown[1].icon, UserMessages::Icon::Information);
    QCOMPARE(comboItems(*f.window->cbMain), QStringList({u"泣"_s, u"笑"_s}));
    QCOMPARE(comboItems(*f.window->cbAA), QStringList{u"dog"_s});
    QCOMPARE(f.read(u"Data/AA/dog/dog.lst"_s), "wan\r\n"_ba);
    // No popup sections: the switches are as they were.
    QVERIFY(!d.popupPage->cbPmHistoryAdd->isChecked());
}

void TestOptionImport::failedImportSaysSo()
{
    Fixture f;
    OldInstallation old;
    QVERIFY(QDir(old.dir.filePath(u"Data/AA"_s)).removeRecursively());
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setFileChooser([&](QWidget *) { return old.catalogue(); });
    d.btnDataLoad->click();

    QCOMPARE(f.messages.texts(), QStringList{hanapot::DataImport::foldersMissingMessage(
                                     hanapot::ImportedCatalogue::Generation::Current)});
    QCOMPARE(f.messages.shown.first().icon, UserMessages::Icon::Warning);
    QCOMPARE(d.btnDataLoad->text(), Caption);
    QVERIFY(d.btnDataLoad->isEnabled());
    QCOMPARE(f.data->genres(), QStringList{u"喜"_s});
}

// A genre whose name could reach outside the data folders is left out, and the user hears which.
void TestOptionImport::refusedNamesAreReported()
{
    Fixture f;
    OldInstallation old;
    old.write(u"GenreList.ini"_s, "[FMItem]\r\nCount=2\r\n0=..\r\n1=\x8b\x83\r\n2=../../x\r\n"
                                  "[AAItem]\r\nCount=0\r\n0=cat\r\n"_ba);
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setFileChooser([&](QWidget *) { return old.catalogue(); });
    d.btnDataLoad->click();

    const QStringList texts = afterQuestion(f.messages);
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.first(), hanapot::DataImport::refusedNamesMessage({u".."_s, u"../../x"_s}));
    QVERIFY(texts.first().endsWith(u"..\r\n../../x"_s));
    QVERIFY(isCompletion(texts.last()));
    QCOMPARE(f.messages.shown[1].icon, UserMessages::Icon::Warning);
    QCOMPARE(comboItems(*f.window->cbMain), QStringList{u"泣"_s});
}

void TestOptionImport::readOnlyDataIsLeftAlone()
{
    Fixture f;
    OldInstallation old;
    f.data->setReadOnly(true);
    const auto before = hanapot::test::folderSnapshot(f.dir.path());
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    int asked = 0;
    d.setFileChooser([&](QWidget *) {
        ++asked;
        return old.catalogue();
    });
    d.btnDataLoad->click();

    QCOMPARE(asked, 0);
    QCOMPARE(f.messages.shown.size(), 1);
    QCOMPARE(f.messages.shown.first().icon, UserMessages::Icon::Warning);
    QCOMPARE(hanapot::test::folderSnapshot(f.dir.path()), before);
    QCOMPARE(f.data->genres(), QStringList{u"喜"_s});
}

QTEST_MAIN(TestOptionImport)
#include "tst_optionimport.moc"
