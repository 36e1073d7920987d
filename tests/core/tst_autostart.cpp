// Starting at login: where the autostart folder is, the Exec line written and read with the
// desktop-entry quoting, which entries count as starting the program, and registering and
// releasing on temporary folders.
#include "common/testfiles.h"
#include "core/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
namespace autostart = hanapot::autostart;
using hanapot::test::folderSnapshot;
using hanapot::test::readFile;
using hanapot::test::writeFile;

namespace {

using Files = QMap<QString, QByteArray>;

// Install path used by most rows; entry(Executable) is the plain matching entry, and the matching
// rows vary only its last component, hanapot.
const QString Executable = u"/opt/hanapot/hanapot"_s;

// A plain application entry with `exec` as its stored Exec value, and `more` lines after it.
QByteArray entry(const QString &exec, const QByteArray &more = {})
{
    // The Exec value goes in as given, with no quoting added, and `more` follows with no newline
    // of its own, so a caller passing "Hidden=true" without one ends the file on that line.
    return "[Desktop Entry]\nType=Application\nName=Something\nExec=" + exec.toUtf8() + "\n" + more;
}

// Writes each key as a file name under `folder` and stops at the first write that fails; the false
// result lets QVERIFY fail the row before anything is tested.
bool writeFiles(const QString &folder, const Files &files)
{
    // mkpath makes missing parents and also succeeds when the folder already exists, as it does
    // when registerFailsWithoutTouchingAnything writes straight into the temporary root.
    if (!QDir().mkpath(folder))
        return false;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (!writeFile(folder + u'/' + it.key(), it.value()))
            return false;
    return true;
}

} // namespace

// Each `_data` slot fills a table of named rows, and QTest runs the slot of the same name once per
// row, reading the columns with QFETCH.
class TestAutostart final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folderOfTheDesktops_data();
    void folderOfTheDesktops();
    void execLineWritten_data();
    void execLineWritten();
    void programOfAHandMadeExec_data();
    void programOfAHandMadeExec();
    void entriesThatCount_data();
    void entriesThatCount();
    void onlyRegularFilesAreRead();
    void registerMakesTheFolderAndTheEntry();
    void registerReplacesOnlyTheEntryOfItsName();
    void registerFailsWithoutTouchingAnything_data();
    void registerFailsWithoutTouchingAnything();
    void releaseRemovesOnlyTheFirstMatch();
    void releaseLeavesWhatDoesNotCount();
    void entryPassesTheValidator();
    void entryStartsTheProgramThroughALauncher();
};

// The rows expect folderFor to append /autostart to an absolute config home, dropping a final
// slash, and otherwise to fall back to home plus /.config/autostart.
void TestAutostart::folderOfTheDesktops_data()
{
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("folder");

    QTest::newRow("config home") << u"/cfg"_s << u"/home/u"_s << u"/cfg/autostart"_s;
    QTest::newRow("config home with a final slash")
        << u"/cfg/"_s << u"/home/u"_s << u"/cfg/autostart"_s;
    QTest::newRow("no config home") << QString() << u"/home/u"_s << u"/home/u/.config/autostart"_s;
    QTest::newRow("relative config home is ignored")
        << u"cfg"_s << u"/home/u"_s << u"/home/u/.config/autostart"_s;
    // With no usable config home and no absolute home, the result is empty; an empty folder is the
    // input the "no folder known" row gives createEntry, which must then fail.
    QTest::newRow("nothing to go by") << QString() << QString() << QString();
    QTest::newRow("relative home") << u"cfg"_s << u"home"_s << QString();
}

void TestAutostart::folderOfTheDesktops()
{
    QFETCH(QString, configHome);
    QFETCH(QString, home);
    QFETCH(QString, folder);
    QCOMPARE(autostart::folderFor(configHome, home), folder);
}

// Space, apostrophe and semicolon only force double quotes; non-ASCII characters are stored as
// they are.
void TestAutostart::execLineWritten_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("stored"); // the Exec value as the file holds it

    QTest::newRow("plain") << u"/usr/bin/hanapot"_s << u"/usr/bin/hanapot"_s;
    QTest::newRow("not ASCII") << u"/opt/花/hanapot"_s << u"/opt/花/hanapot"_s;
    QTest::newRow("space") << u"/opt/my apps/hanapot"_s << u"\"/opt/my apps/hanapot\""_s;
    QTest::newRow("apostrophe") << u"/opt/it's/hanapot"_s << u"\"/opt/it's/hanapot\""_s;
    QTest::newRow("semicolon") << u"/opt/a;b/hanapot"_s << u"\"/opt/a;b/hanapot\""_s;
    // Inside quotes `"`, `` ` ``, `$` and `\` take a backslash, and the file then stores every
    // backslash doubled.
    QTest::newRow("double quote") << u"/opt/a\"b/hanapot"_s << u"\"/opt/a\\\\\"b/hanapot\""_s;
    // The $ first takes one backslash for the quoting, and that backslash is then doubled in the
    // file, so between the quotes the file holds two backslashes and then $.
    QTest::newRow("dollar") << u"/opt/$HOME/hanapot"_s << u"\"/opt/\\\\$HOME/hanapot\""_s;
    QTest::newRow("backtick") << u"/opt/`id`/hanapot"_s << u"\"/opt/\\\\`id\\\\`/hanapot\""_s;
    // One backslash becomes two for the quoting and four once the file doubles them; in the C++
    // literal each of those four is written as two.
    QTest::newRow("backslash") << u"/opt/a\\b/hanapot"_s << u"\"/opt/a\\\\\\\\b/hanapot\""_s;
    // A percent sign is doubled to escape it from field-code expansion, but alone it is no reason
    // to quote the path.
    QTest::newRow("percent") << u"/opt/100%/hanapot"_s << u"/opt/100%%/hanapot"_s;
    QTest::newRow("percent in quotes") << u"/opt/100 %/hanapot"_s << u"\"/opt/100 %%/hanapot\""_s;
    // The control characters become the two-character escapes backslash-t and backslash-n, and the
    // path is quoted because a raw blank or line break would split or end the line.
    QTest::newRow("tab") << u"/opt/a\tb/hanapot"_s << u"\"/opt/a\\tb/hanapot\""_s;
    QTest::newRow("line feed") << u"/opt/a\nb/hanapot"_s << u"\"/opt/a\\nb/hanapot\""_s;
}

void TestAutostart::execLineWritten()
{
    QFETCH(QString, executable);
    QFETCH(QString, stored);
    // The written entry is read back through the same parser used for files made by hand, so the
    // writer and the reader must agree; `exec` tests false when the parser found no Exec value.
    const autostart::EntryKeys keys = autostart::parseEntry(autostart::entryFor(executable));
    QVERIFY(keys.exec);
    QCOMPARE(*keys.exec, stored);
    // Read back, it names the executable itself.
    QCOMPARE(autostart::execProgram(stored), executable);
}

// The rows expect execProgram to undo the value's escapes, split the result by the quoting rules,
// take the first word, step over an env command with its NAME=VALUE words, and return an empty
// string when nothing can be read.
void TestAutostart::programOfAHandMadeExec_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("program");

    QTest::newRow("bare name") << u"hanapot"_s << u"hanapot"_s;
    QTest::newRow("field code after it") << u"/usr/bin/hanapot %U"_s << u"/usr/bin/hanapot"_s;
    QTest::newRow("blanks around") << u"  /usr/bin/hanapot\t"_s << u"/usr/bin/hanapot"_s;
    QTest::newRow("quoted with arguments")
        << u"\"/opt/my apps/hanapot\" --show"_s << u"/opt/my apps/hanapot"_s;
    // The \s escape becomes a space before the words are split, so inside quotes the space stays
    // part of the path.
    QTest::newRow("\\s inside quotes")
        << u"\"/opt/my\\sapps/hanapot\""_s << u"/opt/my apps/hanapot"_s;
    // The value's escapes are undone before the quoting is read: outside quotes it separates.
    QTest::newRow("\\s outside quotes") << u"/opt/my\\sapps/hanapot"_s << u"/opt/my"_s;
    // A backslash outside quotes keeps the blank after it in the word, so the path is not split
    // there.
    QTest::newRow("backslash before a blank")
        << u"/opt/my\\ apps/hanapot"_s << u"/opt/my apps/hanapot"_s;
    // Single quotes group a word just as double quotes do.
    QTest::newRow("single quotes") << u"'/opt/my apps/hanapot'"_s << u"/opt/my apps/hanapot"_s;
    // A single backslash before $, rather than the doubled one the writer stores, still yields a
    // plain $.
    QTest::newRow("dollar with one backslash")
        << u"\"/opt/a\\$b/hanapot\""_s << u"/opt/a$b/hanapot"_s;
    // The file's two backslashes become one, and inside quotes a backslash before q, which needs
    // no protecting, is kept, giving /opt/a\qb/hanapot.
    QTest::newRow("other backslash in quotes kept")
        << u"\"/opt/a\\\\qb/hanapot\""_s << u"/opt/a\\qb/hanapot"_s;
    // %% reads back as a single percent sign.
    QTest::newRow("doubled percent") << u"/opt/100%%/hanapot"_s << u"/opt/100%/hanapot"_s;
    // After env, words holding = are assignments and are stepped over; the first word after them
    // is the program.
    QTest::newRow("env with assignments")
        << u"env LANG=ja_JP.UTF-8 /opt/hanapot/hanapot"_s << u"/opt/hanapot/hanapot"_s;
    // env is recognised by its full path too, and the quoted "B=x y" is one assignment word.
    QTest::newRow("env by its path")
        << u"/usr/bin/env A=1 \"B=x y\" hanapot --show"_s << u"hanapot"_s;
    // An option after env stops the stepping, so env itself is reported as the program.
    QTest::newRow("env with an option") << u"env -i hanapot"_s << u"env"_s;
    // With nothing after the assignments, env is the program.
    QTest::newRow("env alone") << u"env A=1"_s << u"env"_s;
    // A shell is not looked through: the command inside -c is not examined.
    QTest::newRow("through a shell") << u"sh -c \"hanapot\""_s << u"sh"_s;
    // An unterminated quote gives no program at all rather than a partial word.
    QTest::newRow("quote left open") << u"\"/opt/hanapot/hanapot"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestAutostart::programOfAHandMadeExec()
{
    QFETCH(QString, stored);
    QFETCH(QString, program);
    QCOMPARE(autostart::execProgram(stored), program);
}

// findEntry is expected to return the full path of the first matching *.desktop file in code-point
// order of names, or an empty string; a file matches when the program read from its Exec has the
// executable's base name, case ignored.
void TestAutostart::entriesThatCount_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("found"); // file name, or empty

    const QByteArray ours = entry(Executable);
    QTest::newRow("empty folder") << Executable << Files{} << QString();
    QTest::newRow("the program's own")
        << Executable << Files{{u"Hanapot.desktop"_s, ours}} << u"Hanapot.desktop"_s;
    // Neither the entry's file name nor the program's folder matters, only the program's base
    // name.
    QTest::newRow("any name, another copy")
        << Executable << Files{{u"my start.desktop"_s, entry(u"\"/home/u/old copy/hanapot\""_s)}}
        << u"my start.desktop"_s;
    QTest::newRow("bare name") << Executable << Files{{u"x.desktop"_s, entry(u"hanapot %U"_s)}}
                               << u"x.desktop"_s;
    QTest::newRow("case in the entry")
        << Executable << Files{{u"x.desktop"_s, entry(u"/x/HanaPot"_s)}} << u"x.desktop"_s;
    // Case is ignored in both directions: HANAPOT in the executable matches hanapot in the entry.
    QTest::newRow("case of the executable")
        << u"/opt/HANAPOT"_s << Files{{u"x.desktop"_s, entry(u"/x/hanapot"_s)}} << u"x.desktop"_s;
    QTest::newRow("through env") << Executable
                                 << Files{{u"x.desktop"_s, entry(u"env LANG=C /x/hanapot"_s)}}
                                 << u"x.desktop"_s;
    QTest::newRow("another program")
        << Executable << Files{{u"x.desktop"_s, entry(u"/usr/bin/xterm"_s)}} << QString();
    // Carrying the name the program writes does not make a file count; its Exec must match.
    QTest::newRow("own name pointing elsewhere")
        << Executable << Files{{u"Hanapot.desktop"_s, entry(u"/opt/hanapot/hanapot-old"_s)}}
        << QString();
    // The whole base name must match: hanapot2, hanapot.sh and a folder named hanapot that merely
    // holds another program all fail.
    QTest::newRow("longer names") << Executable
                                  << Files{{u"a.desktop"_s, entry(u"/x/hanapot2"_s)},
                                           {u"b.desktop"_s, entry(u"/x/hanapot.sh"_s)},
                                           {u"c.desktop"_s, entry(u"/x/hanapot/other"_s)}}
                                  << QString();
    // Only the program word counts, never an argument naming it.
    QTest::newRow("named as an argument")
        << Executable << Files{{u"x.desktop"_s, entry(u"/usr/bin/xterm -e hanapot"_s)}}
        << QString();
    // 0.desktop sorts first but starts xterm, so a.desktop, ahead of b.desktop, is returned.
    QTest::newRow("first by name") << Executable
                                   << Files{{u"b.desktop"_s, ours},
                                            {u"a.desktop"_s, ours},
                                            {u"0.desktop"_s, entry(u"xterm"_s)}}
                                   << u"a.desktop"_s;
    // B (0x42) sorts before a (0x61) in code-point order, so B.desktop wins where a case-blind
    // sort would pick a.desktop.
    QTest::newRow("code-point order")
        << Executable << Files{{u"a.desktop"_s, ours}, {u"B.desktop"_s, ours}} << u"B.desktop"_s;
    // The .desktop ending must be exact and lower case; backup, upper-case and other endings are
    // skipped.
    QTest::newRow("only *.desktop") << Executable
                                    << Files{{u"hanapot.txt"_s, ours},
                                             {u"x.desktop~"_s, ours},
                                             {u"x.DESKTOP"_s, ours},
                                             {u"x.desktop.bak"_s, ours}}
                                    << QString();
    QTest::newRow("hidden entry") << Executable
                                  << Files{{u"x.desktop"_s, entry(Executable, "Hidden=true\n")}}
                                  << QString();
    // Hidden=true counts even as the file's last line with no newline, and the search goes on to
    // the next file.
    QTest::newRow("hidden one skipped")
        << Executable
        << Files{{u"a.desktop"_s, entry(Executable, "Hidden=true")}, {u"b.desktop"_s, ours}}
        << u"b.desktop"_s;
    QTest::newRow("not hidden") << Executable
                                << Files{{u"x.desktop"_s, entry(Executable, "Hidden=false\n")}}
                                << u"x.desktop"_s;
    // Only the Exec key of the [Desktop Entry] group is read, not the Exec of an action group.
    QTest::newRow("Exec of an action only")
        << Executable
        << Files{{u"x.desktop"_s,
                  "[Desktop Entry]\nName=x\n[Desktop Action new]\nExec=/x/hanapot\n"_ba}}
        << QString();
    // A localised key such as Exec[ja] is not the Exec key.
    QTest::newRow("localised Exec only")
        << Executable << Files{{u"x.desktop"_s, "[Desktop Entry]\nExec[ja]=/x/hanapot\n"_ba}}
        << QString();
    // A file whose first group is not [Desktop Entry] is not read as an entry, even though that
    // group follows.
    QTest::newRow("another group first")
        << Executable
        << Files{{u"x.desktop"_s, "[Other]\nA=1\n[Desktop Entry]\nExec=/x/hanapot\n"_ba}}
        << QString();
    QTest::newRow("commented out")
        << Executable << Files{{u"x.desktop"_s, "[Desktop Entry]\n#Exec=/x/hanapot\n"_ba}}
        << QString();
    // Comment lines, CR LF endings and blanks around = are all accepted.
    QTest::newRow("CR LF and blanks around =")
        << Executable
        << Files{{u"x.desktop"_s, "# made by hand\r\n[Desktop Entry]\r\nExec = /x/hanapot\r\n"_ba}}
        << u"x.desktop"_s;
    QTest::newRow("quote left open")
        << Executable << Files{{u"x.desktop"_s, entry(u"\"/x/hanapot"_s)}} << QString();
}

void TestAutostart::entriesThatCount()
{
    QFETCH(QString, executable);
    QFETCH(Files, files);
    QFETCH(QString, found);
    // QTemporaryDir removes the whole tree when it goes out of scope, so rows do not see each
    // other's files.
    const QTemporaryDir root;
    // For the "empty folder" row writeFiles still makes the folder, so findEntry is given a folder
    // that exists but is empty.
    const QString folder = root.path() + u"/autostart"_s;
    QVERIFY(writeFiles(folder, files));
    QCOMPARE(autostart::findEntry(executable, folder),
             found.isEmpty() ? QString() : folder + u'/' + found);
}

// A missing folder and a path naming a file yield no entry instead of an error.
void TestAutostart::onlyRegularFilesAreRead()
{
    const QTemporaryDir root;
    const QString folder = root.path() + u"/autostart"_s;
    QVERIFY(writeFiles(folder, {{u"z.desktop"_s, entry(Executable)}}));
    QVERIFY(autostart::findEntry(Executable, root.path() + u"/missing"_s).isEmpty());
    QVERIFY(autostart::findEntry(Executable, folder + u"/z.desktop"_s).isEmpty());

    // Ahead of the match: a folder, a FIFO (opening it would wait for a writer for ever) and a
    // link to nothing.
    QVERIFY(QDir(folder).mkdir(u"a.desktop"_s));
    // mkfifo returns 0 on success; findEntry must skip this FIFO, since a read open of it would
    // block until some process opens it for writing.
    QCOMPARE(::mkfifo(QFile::encodeName(folder + u"/b.desktop"_s).constData(), 0600), 0);
    QVERIFY(QFile::link(root.path() + u"/nowhere"_s, folder + u"/c.desktop"_s));
    // The folder, the FIFO and the dangling link all sort ahead of z.desktop and are skipped
    // without ending the search.
    QCOMPARE(autostart::findEntry(Executable, folder), folder + u"/z.desktop"_s);

    // A link to an entry kept elsewhere counts.
    QVERIFY(writeFile(root.path() + u"/kept"_s, entry(Executable)));
    QVERIFY(QFile::link(root.path() + u"/kept"_s, folder + u"/d.desktop"_s));
    // d.desktop, a link to a regular file, sorts before z.desktop and so is now the first match.
    QCOMPARE(autostart::findEntry(Executable, folder), folder + u"/d.desktop"_s);
}

void TestAutostart::registerMakesTheFolderAndTheEntry()
{
    const QTemporaryDir root;
    // A fresh account: not even the configuration folder is there.
    const QString folder = root.path() + u"/config/autostart"_s;
    const QString executable = u"/opt/my apps/hanapot"_s;
    // Neither config nor config/autostart exists yet, so createEntry has to make both.
    QVERIFY(autostart::createEntry(executable, folder));

    const QString written = folder + u"/Hanapot.desktop"_s;
    // Listing hidden names as well shows that nothing else, such as a leftover temporary file,
    // remains beside the entry.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"Hanapot.desktop"_s});
    QCOMPARE(autostart::findEntry(executable, folder), written);
    // The Path line holds the program's folder unquoted, while Exec quotes the path because of its
    // space.
    const QStringList lines = QString::fromUtf8(readFile(written)).split(u'\n');
    QCOMPARE(lines.first(), u"[Desktop Entry]"_s);
    for (const QString &line : {u"Type=Application"_s, u"Name=Hanapot"_s,
                                u"Exec=\"/opt/my apps/hanapot\""_s, u"Path=/opt/my apps"_s})
        QVERIFY2(lines.contains(line), qPrintable(line));
    // The folders made are the user's alone, as the desktops make them.
    for (const QString &made : QStringList{root.path() + u"/config"_s, folder}) {
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
        // 077 masks the group and other permission bits: a folder made 0700 gives 0 and passes,
        // while 0755 would give 055 and fail.
        QCOMPARE(st.st_mode & 077, 0u);
    }
}

// An existing Hanapot.desktop that starts another program is replaced, and every other file is
// left byte for byte.
void TestAutostart::registerReplacesOnlyTheEntryOfItsName()
{
    const QTemporaryDir root;
    const QString folder = root.path() + u"/autostart"_s;
    const Files others{{u"other.desktop"_s, entry(u"/usr/bin/xterm"_s)},
                       {u"notes.txt"_s, "hanapot\n"_ba}};
    Files files = others;
    files.insert(u"Hanapot.desktop"_s, entry(u"/opt/hanapot/hanapot-old"_s));
    QVERIFY(writeFiles(folder, files));
    // Before the call the old entry, pointing at hanapot-old, does not count.
    QVERIFY(autostart::findEntry(Executable, folder).isEmpty());

    QVERIFY(autostart::createEntry(Executable, folder));
    QCOMPARE(autostart::findEntry(Executable, folder), folder + u"/Hanapot.desktop"_s);
    Files after = folderSnapshot(folder);
    // take removes the entry from the snapshot and must equal entryFor's output exactly, so the
    // remaining map can be compared with the untouched files.
    QCOMPARE(after.take(u"Hanapot.desktop"_s), autostart::entryFor(Executable));
    QCOMPARE(after, others);
}

// Cases where the folder cannot be made, the entry's name is taken by a folder, or no folder is
// given.
void TestAutostart::registerFailsWithoutTouchingAnything_data()
{
    QTest::addColumn<QString>("folder");    // relative to the temporary root
    QTest::addColumn<Files>("files");       // in the root
    QTest::addColumn<QString>("subfolder"); // made in the root

    QTest::newRow("folder is a file")
        << u"autostart"_s << Files{{u"autostart"_s, "x"_ba}} << QString();
    QTest::newRow("below a file") << u"config/autostart"_s << Files{{u"config"_s, "x"_ba}}
                                  << QString();
    QTest::newRow("entry name taken by a folder")
        << u"autostart"_s << Files{} << u"autostart/Hanapot.desktop"_s;
    QTest::newRow("no folder known") << QString() << Files{} << QString();
}

void TestAutostart::registerFailsWithoutTouchingAnything()
{
    QFETCH(QString, folder);
    QFETCH(Files, files);
    QFETCH(QString, subfolder);
    const QTemporaryDir root;
    QVERIFY(writeFiles(root.path(), files));
    if (!subfolder.isEmpty())
        QVERIFY(QDir(root.path()).mkpath(subfolder));
    // The snapshot is taken after setup, so the comparison covers only what createEntry changes.
    const Files before = folderSnapshot(root.path());

    QVERIFY(!autostart::createEntry(Executable,
                                    folder.isEmpty() ? QString() : root.path() + u'/' + folder));
    QCOMPARE(folderSnapshot(root.path()), before);
}

// a.desktop counts by base name though its path differs, so the first call removes it and not
// b.desktop.
void TestAutostart::releaseRemovesOnlyTheFirstMatch()
{
    const QTemporaryDir root;
    const QString folder = root.path() + u"/autostart"_s;
    const QByteArray other = entry(u"/usr/bin/xterm"_s);
    QVERIFY(writeFiles(folder, {{u"a.desktop"_s, entry(u"/elsewhere/hanapot"_s)},
                                {u"b.desktop"_s, entry(Executable)},
                                {u"c.desktop"_s, other}}));

    QVERIFY(autostart::removeEntry(Executable, folder));
    QCOMPARE(folderSnapshot(folder),
             (Files{{u"b.desktop"_s, entry(Executable)}, {u"c.desktop"_s, other}}));
    QCOMPARE(autostart::findEntry(Executable, folder), folder + u"/b.desktop"_s);

    QVERIFY(autostart::removeEntry(Executable, folder));
    // Once no matching entry is left, removeEntry reports false and removes nothing, keeping
    // c.desktop.
    QVERIFY(!autostart::removeEntry(Executable, folder));
    QCOMPARE(folderSnapshot(folder), (Files{{u"c.desktop"_s, other}}));
}

void TestAutostart::releaseLeavesWhatDoesNotCount()
{
    const QTemporaryDir root;
    const QString folder = root.path() + u"/autostart"_s;
    const QString kept = root.path() + u"/kept.desktop"_s;
    // a.desktop is hidden and hanapot.txt lacks the .desktop ending, so b.desktop, a link, is the
    // only entry that counts.
    QVERIFY(writeFiles(folder, {{u"a.desktop"_s, entry(Executable, "Hidden=true\n")},
                                {u"hanapot.txt"_s, entry(Executable)}}));
    QVERIFY(writeFile(kept, entry(Executable)));
    QVERIFY(QFile::link(kept, folder + u"/b.desktop"_s));

    // A link is removed as a link: the entry it leads to stays.
    QVERIFY(autostart::removeEntry(Executable, folder));
    // After the call the path no longer holds a link, while the file it pointed to is unchanged.
    QVERIFY(!QFileInfo(folder + u"/b.desktop"_s).isSymLink());
    QCOMPARE(readFile(kept), entry(Executable));
    // The hidden entry and the other file start nothing, and stay.
    QVERIFY(!autostart::removeEntry(Executable, folder));
    QCOMPARE(folderSnapshot(folder).keys(), (QStringList{u"a.desktop"_s, u"hanapot.txt"_s}));
}

void TestAutostart::entryPassesTheValidator()
{
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
    const QTemporaryDir root;
    const QString folder = root.path() + u"/autostart"_s;
    // The path holds an apostrophe, double quotes, a percent sign, $, backticks and a backslash,
    // so every escaping rule appears in the checked file.
    QVERIFY(autostart::createEntry(u"/opt/it's \"100%\" $HOME `x` \\/hanapot"_s, folder));
    QProcess check;
    check.start(validator, {folder + u"/Hanapot.desktop"_s});
    QVERIFY(check.waitForFinished(60000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    // Any output on either stream fails the test as well as a non-zero exit code, and that output
    // becomes the failure message.
    QVERIFY2(check.exitCode() == 0 && said.isEmpty(), said.constData());
}

void TestAutostart::entryStartsTheProgramThroughALauncher()
{
    // GLib's launcher, as the GNOME, Xfce, MATE and Cinnamon sessions use it, runs the entry.
    const QString gio = QStandardPaths::findExecutable(u"gio"_s);
    if (gio.isEmpty())
        QSKIP("gio is not installed (libglib2.0-bin)");
    const QTemporaryDir root;
    // Every character the quoting has to protect. (GLib looks the program up before it reads
    // "%%" as "%", so a percent sign cannot be tried this way.)
    const QString programFolder = root.path() + u"/it's \"my\" $HOME `x` \\ apps"_s;
    const QString program = programFolder + u"/hana pot"_s;
    const QString marker = root.path() + u"/ran"_s;
    QVERIFY(QDir().mkpath(programFolder));
    // The script writes two lines to the file named by MARKER: $0, the path it was started by, and
    // its working directory.
    QVERIFY(writeFile(program, "#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$(pwd)\" > \"$MARKER\"\n"));
    // Owner-only permissions with the execute bit set, so the launcher can run the script
    // directly.
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString folder = root.path() + u"/autostart"_s;
    QVERIFY(autostart::createEntry(program, folder));

    QProcess launcher;
    // The script learns the marker path from MARKER, set in the environment gio is started with.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"MARKER"_s, marker);
    launcher.setProcessEnvironment(env);
    launcher.start(gio, {u"launch"_s, folder + u"/Hanapot.desktop"_s});
    QVERIFY(launcher.waitForFinished(60000));
    QVERIFY2(launcher.exitCode() == 0, launcher.readAllStandardError().constData());
    // The program runs detached from the launcher: its marker comes when it comes.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(marker).endsWith('\n') && readFile(marker).count('\n') == 2,
                             20000);
    const QStringList ran = QString::fromUtf8(readFile(marker)).split(u'\n');
    // $0 matching the exact path shows that the quoting survived the launcher; the working
    // directory is then compared by canonical paths, so a temporary root reached through a
    // symbolic link still compares equal.
    QCOMPARE(ran.at(0), program);
    // It starts in its own folder.
    QCOMPARE(QFileInfo(ran.at(1)).canonicalFilePath(),
             QFileInfo(programFolder).canonicalFilePath());
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
