// The Debian package as a user gets it: its files laid out the way dpkg lays them out (extracted
// into a scratch root), the program started from there with a fresh home. The tray icon docks,
// the starter data fills the user's data folder, the help and the start-at-login entry point into
// the installation, nothing is written into the installation, and an upgrade over the running
// copy keeps the user's data. The package is the one HANAPOT_PACKAGE_DEB names
// (scripts/test.sh builds it with scripts/package.sh).

#include "e2e/e2esupport.h"
#include "e2e/fakeopener.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

constexpr int Patience = 20000;

// Runs a program to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// Every file under `dir` (relative path -> bytes), leaving out those `skip` names.
QMap<QString, QByteArray> files(const QString &dir, const QStringList &skip = {})
{
    QMap<QString, QByteArray> found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        QFile file(path);
        if (!skip.contains(rel) && file.open(QIODevice::ReadOnly))
            found.insert(rel, file.readAll());
    }
    return found;
}

// What the installation holds, down to each entry's size, mode and time of change: two listings
// compare equal when nothing was written, added or removed there.
QStringList listing(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries.append(u"%1 %2 %3 %4"_s.arg(QDir(root).relativeFilePath(info.filePath()))
                           .arg(info.isDir() ? 0 : info.size())
                           .arg(int(info.permissions()), 0, 16)
                           .arg(info.lastModified().toMSecsSinceEpoch()));
    }
    entries.sort();
    return entries;
}

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

class TestE2ePackage final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installedProgramStartsAndKeepsTheUsersData();

private:
    QString m_deb;
};

void TestE2ePackage::initTestCase()
{
    m_deb = qEnvironmentVariable("HANAPOT_PACKAGE_DEB");
    if (m_deb.isEmpty())
        QSKIP("no package to install: HANAPOT_PACKAGE_DEB is not set (scripts/test.sh sets it)");
    QVERIFY2(QFileInfo(m_deb).isFile(), qPrintable(m_deb));
    const QStringList missing = missingPrerequisites();
    QVERIFY2(missing.isEmpty(), qPrintable(u"missing: "_s + missing.join(u", "_s)));
}

void TestE2ePackage::installedProgramStartsAndKeepsTheUsersData()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString root = scratch.filePath(u"root"_s);
    QVERIFY(run(u"dpkg-deb"_s, {u"-x"_s, m_deb, root}));
    const QStringList installed = listing(root);
    const QString program = root + u"/usr/bin/hanapot"_s;
    const QString share = root + u"/usr/share/hanapot"_s;

    // The program is the package's version.
    const auto version = run(u"dpkg-deb"_s, {u"--field"_s, m_deb, u"Version"_s});
    QVERIFY(version);
    const auto says = run(program, {u"--version"_s});
    QVERIFY(says);
    QCOMPARE(QString::fromUtf8(*says).trimmed(),
             u"Hanapot "_s + QString::fromUtf8(*version).trimmed());

    IsolatedEnvironment env;
    QVERIFY2(env.isValid(), qPrintable(env.errorString()));
    const FakeOpener opener(env);
    QVERIFY(opener.isValid());
    const QString data = env.dataHome() + u"/hanapot"_s;

    HanapotProcess hanapot(program, env);
    QVERIFY(hanapot.start());
    QVERIFY2(waitFor([&] { return trayIconOfPid(hanapot.pid()); }, Patience),
             "the tray icon did not dock");
    // The first start filled the user's data folder with the starter data, as it is.
    const auto starter = files(share + u"/starter"_s);
    QVERIFY(starter.contains(u"GenreList.ini"_s));
    QCOMPARE(files(data, {u"hanapot.ini"_s}), starter);

    // "ヘルプ(&H)": the help the package installed.
    QVERIFY2(openTrayMenu(hanapot.pid(), Patience), "the tray menu did not open");
    QVERIFY(pressKeys(u"h"_s));
    QVERIFY2(opener.waitForOpened(1, Patience), "xdg-open was not run");
    const QUrl help(opener.opened().at(0));
    QVERIFY2(help.isLocalFile(), qPrintable(help.toString()));
    QCOMPARE(canonical(help.toLocalFile()), canonical(share + u"/help/index.html"_s));

    // "スタートアップに登録" on the options dialog's last page: the entry starts the installed
    // program.
    QVERIFY(openTrayMenu(hanapot.pid(), Patience));
    QVERIFY(pressKeys(u"s"_s));
    const auto dialog = waitForWindow(hanapot.pid(), u"オプション設定"_s, Patience);
    QVERIFY2(dialog, "the options dialog did not open");
    QVERIFY(waitFor([&] { return activeWindow() == dialog; }, Patience));
    QVERIFY(pressKeys(u"Right Right Right Tab space"_s));
    const QString entry = env.configHome() + u"/autostart/Hanapot.desktop"_s;
    QVERIFY2(waitFor([&] { return QFileInfo::exists(entry); }, Patience), "no autostart entry");
    QFile entryFile(entry);
    QVERIFY(entryFile.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entryFile.readAll()).split(u'\n');
    QVERIFY2(lines.contains(u"Exec="_s + canonical(program)), qPrintable(lines.join(u" | "_s)));
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([&] { return !isViewable(*dialog); }, Patience));
    // Nothing of this was written into the installation.
    QCOMPARE(listing(root), installed);

    // An upgrade lays the package's files down again while the program runs; the new program
    // then tells the running one to quit, and it saves and ends.
    QVERIFY(run(u"dpkg-deb"_s, {u"-x"_s, m_deb, root}));
    HanapotProcess quit(program, env);
    QVERIFY(quit.start({u"--quit"_s}));
    QVERIFY(quit.waitForExit(Patience));
    QCOMPARE(quit.exitCode(), 0);
    QVERIFY(hanapot.waitForExit(Patience));
    QCOMPARE(hanapot.exitCode(), 0);

    // The user's own data: a kaomoji added by hand. The next start keeps it; nothing is seeded
    // again over it.
    QString genreFile;
    for (auto it = starter.begin(); it != starter.end(); ++it)
        if (it.key().startsWith(u"Data/FaceMark/"_s))
            genreFile = data + u'/' + it.key();
    QVERIFY(!genreFile.isEmpty());
    QFile genre(genreFile);
    QVERIFY(genre.open(QIODevice::Append));
    QVERIFY(genre.write("(*'-')b\r\n") > 0);
    genre.close();
    const auto usersData = files(data, {u"hanapot.ini"_s});

    HanapotProcess again(program, env);
    QVERIFY(again.start());
    QVERIFY2(waitFor([&] { return trayIconOfPid(again.pid()); }, Patience),
             "the tray icon did not dock after the upgrade");
    QVERIFY(openTrayMenu(again.pid(), Patience));
    QVERIFY(pressKeys(u"x"_s));
    QVERIFY(again.waitForExit(Patience));
    QCOMPARE(again.exitCode(), 0);
    QCOMPARE(files(data, {u"hanapot.ini"_s}), usersData);

    QCOMPARE(listing(root), installed);
}

QTEST_GUILESS_MAIN(TestE2ePackage)
#include "tst_e2e_package.moc"
