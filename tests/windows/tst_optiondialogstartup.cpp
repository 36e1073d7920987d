// The options dialog's start-up buttons over a temporary autostart folder: exactly one of them
// enabled, by what the folder holds at the opening and after every click.

#include "core/autostart.h"
#include "platform/fake/fakeautostartfolder.h"
#include "program/programfixture.h"
#include "windows/optiondialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::TfrmOption;
using hanapot::platform::FakeAutostartFolder;
using hanapot::test::Fixture;
using hanapot::test::onModal;

namespace {

const QString Executable = u"/opt/hanapot/hanapot"_s;

// Which of the two buttons is enabled: "regist", "release", "none" or "both".
QString enabledButton(const TfrmOption &d)
{
    const bool regist = d.btnStartUpRegist->isEnabled();
    const bool release = d.btnStartUpRelease->isEnabled();
    if (regist && release)
        return u"both"_s;
    if (regist)
        return u"regist"_s;
    return release ? u"release"_s : u"none"_s;
}

// Writes an entry by hand into the folder, as a user or another program would.
bool writeEntry(const FakeAutostartFolder &folder, const QString &name, const QString &exec)
{
    QFile file(folder.path() + u'/' + name);
    const QByteArray bytes =
        "[Desktop Entry]\nType=Application\nName=x\nExec=" + exec.toUtf8() + "\n";
    return QDir().mkpath(folder.path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

QStringList entriesIn(const FakeAutostartFolder &folder)
{
    return QDir(folder.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestOptionDialogStartup final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerAndRelease();
    void entriesMadeByHandCount();
    void stateIsReadAgainAfterEachClick();
    void failedRegistrationShowsOnlyInTheButtons();
    void keyboardFocusStaysWithThePair();
    void mainWindowHandsTheFolderAndTheProgramOver();
};

void TestOptionDialogStartup::registerAndRelease()
{
    Fixture f;
    FakeAutostartFolder folder;
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    // Nowhere to register yet.
    QCOMPARE(enabledButton(d), u"none"_s);
    d.setAutostart(&folder, Executable);
    QCOMPARE(enabledButton(d), u"regist"_s);

    QTest::mouseClick(d.btnStartUpRegist, Qt::LeftButton);
    QCOMPARE(entriesIn(folder), QStringList{u"Hanapot.desktop"_s});
    QCOMPARE(hanapot::autostart::findEntry(Executable, folder.path()),
             folder.path() + u"/Hanapot.desktop"_s);
    QCOMPARE(enabledButton(d), u"release"_s);

    QTest::mouseClick(d.btnStartUpRelease, Qt::LeftButton);
    QCOMPARE(entriesIn(folder), QStringList{});
    QCOMPARE(enabledButton(d), u"regist"_s);
    QVERIFY(f.messages.shown.isEmpty());
}

void TestOptionDialogStartup::entriesMadeByHandCount()
{
    Fixture f;
    FakeAutostartFolder folder;
    // Two entries for a copy of the program elsewhere, and one that starts something else.
    QVERIFY(writeEntry(folder, u"b mine.desktop"_s, u"\"/home/u/old copy/HANAPOT\" %U"_s));
    QVERIFY(writeEntry(folder, u"a mine.desktop"_s, u"hanapot"_s));
    QVERIFY(writeEntry(folder, u"0 other.desktop"_s, u"xterm"_s));
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setAutostart(&folder, Executable);
    QCOMPARE(enabledButton(d), u"release"_s);

    // One release removes the first only, and there is still one to remove.
    d.btnStartUpRelease->click();
    QCOMPARE(entriesIn(folder), (QStringList{u"0 other.desktop"_s, u"b mine.desktop"_s}));
    QCOMPARE(enabledButton(d), u"release"_s);
    d.btnStartUpRelease->click();
    QCOMPARE(entriesIn(folder), QStringList{u"0 other.desktop"_s});
    QCOMPARE(enabledButton(d), u"regist"_s);
}

void TestOptionDialogStartup::stateIsReadAgainAfterEachClick()
{
    Fixture f;
    FakeAutostartFolder folder;
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setAutostart(&folder, Executable);
    d.btnStartUpRegist->click();
    QCOMPARE(enabledButton(d), u"release"_s);

    // The user removes the entry meanwhile: the release finds nothing and says so by the buttons.
    QVERIFY(QFile::remove(folder.path() + u"/Hanapot.desktop"_s));
    d.btnStartUpRelease->click();
    QCOMPARE(enabledButton(d), u"regist"_s);

    // An entry that is not the program's own name is replaced by the registration, and one that
    // starts the program appears as registered at the next opening.
    QVERIFY(writeEntry(folder, u"Hanapot.desktop"_s, u"/opt/hanapot/hanapot-old"_s));
    TfrmOption again(*f.data, f.messages, {}, TfrmOption::Other);
    again.setAutostart(&folder, Executable);
    QCOMPARE(enabledButton(again), u"regist"_s);
    again.btnStartUpRegist->click();
    QCOMPARE(enabledButton(again), u"release"_s);
    TfrmOption third(*f.data, f.messages, {}, TfrmOption::Other);
    third.setAutostart(&folder, Executable);
    QCOMPARE(enabledButton(third), u"release"_s);
    QVERIFY(f.messages.shown.isEmpty());
}

void TestOptionDialogStartup::failedRegistrationShowsOnlyInTheButtons()
{
    Fixture f;
    FakeAutostartFolder folder;
    // Where the folder should be there is a file.
    QFile blocker(folder.path());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setAutostart(&folder, Executable);
    QCOMPARE(enabledButton(d), u"regist"_s);
    d.btnStartUpRegist->click();
    QCOMPARE(enabledButton(d), u"regist"_s);
    QVERIFY(f.messages.shown.isEmpty());

    // No folder can be told at all.
    folder.setPath({});
    d.btnStartUpRegist->click();
    QCOMPARE(enabledButton(d), u"regist"_s);
    QVERIFY(f.messages.shown.isEmpty());
}

void TestOptionDialogStartup::keyboardFocusStaysWithThePair()
{
    Fixture f;
    FakeAutostartFolder folder;
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    d.setAutostart(&folder, Executable);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d, 20000));
    d.btnStartUpRegist->setFocus();
    QVERIFY(d.btnStartUpRegist->hasFocus());

    QTest::keyClick(d.btnStartUpRegist, Qt::Key_Space);
    QCOMPARE(enabledButton(d), u"release"_s);
    QVERIFY(d.btnStartUpRelease->hasFocus());
    QTest::keyClick(d.btnStartUpRelease, Qt::Key_Space);
    QCOMPARE(enabledButton(d), u"regist"_s);
    QVERIFY(d.btnStartUpRegist->hasFocus());
    QCOMPARE(entriesIn(folder), QStringList{});
}

void TestOptionDialogStartup::mainWindowHandsTheFolderAndTheProgramOver()
{
    Fixture f;
    FakeAutostartFolder folder;
    f.program->setAutostartFolder(&folder);
    QString state;
    onModal<TfrmOption>([&state](TfrmOption &d) {
        state = enabledButton(d);
        d.btnStartUpRegist->click();
        d.reject();
    });
    f.program->mnuOptionClick();
    QCOMPARE(state, u"regist"_s);
    // The entry starts the program that runs, by its full path.
    QFile written(folder.path() + u"/Hanapot.desktop"_s);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const auto exec = hanapot::autostart::parseEntry(written.readAll()).exec;
    QVERIFY(exec);
    QCOMPARE(hanapot::autostart::execProgram(*exec), QCoreApplication::applicationFilePath());
}

QTEST_MAIN(TestOptionDialogStartup)
#include "tst_optiondialogstartup.moc"
