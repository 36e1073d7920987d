// Where the About box goes over the dialog that opens it, and where the help page is found.

#include "core/windowrules.h"
#include "windows/aboutrules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestAboutRules final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void centredOver_data();
    void centredOver();
    void helpPageFound_data();
    void helpPageFound();
    void helpPageCandidatesInOrder();
};

void TestAboutRules::centredOver_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<QPoint>("at");

    const QRect fullHd(0, 0, 1920, 1080);
    // 100 + 400/2 - 200/2 = 200 across and 100 + 300/2 - 100/2 = 200 down.
    QTest::newRow("centred") << QRect(100, 100, 400, 300) << QSize(200, 100) << fullHd
                             << QPoint(200, 200);
    // 301 / 2 = 150 and 101 / 2 = 50: both halves lose their half pixel.
    QTest::newRow("odd sizes") << QRect(10, 10, 301, 201) << QSize(101, 51) << fullHd
                               << QPoint(110, 85);
    // 500 + 50 - 150 = 400 and 400 + 40 - 100 = 340: the box may extend past the owner as long as
    // the monitor holds it.
    QTest::newRow("larger than the owner")
        << QRect(500, 400, 100, 80) << QSize(300, 200) << fullHd << QPoint(400, 340);
    QTest::newRow("pulled right and down onto the monitor")
        << QRect(0, 0, 100, 100) << QSize(300, 200) << fullHd << QPoint(0, 0);
    // x = 1800 + 50 - 150 = 1700 would end at 2000, so it becomes 1920 - 300 = 1620; y = 1000 + 30
    // - 100 = 930 would end at 1130, so it becomes 1080 - 200 = 880.
    QTest::newRow("pulled left and up onto the monitor")
        << QRect(1800, 1000, 100, 60) << QSize(300, 200) << fullHd << QPoint(1620, 880);
    // x = -150 + 100 - 150 = -200 is pulled to 0; y = 900 + 200 - 100 = 1000 is pulled to 880.
    QTest::newRow("owner partly off the monitor")
        << QRect(-150, 900, 200, 400) << QSize(300, 200) << fullHd << QPoint(0, 880);
    // Bottom and right are pulled in last: a box larger than the monitor sticks out at the top
    // and the left.
    QTest::newRow("larger than the monitor")
        << QRect(0, 0, 1920, 1080) << QSize(2000, 1200) << fullHd << QPoint(-80, -120);
    // 1900 + 50 - 150 = 1800 lies left of this monitor and is pulled to its left edge, 1920; y =
    // 500 + 50 - 100 = 450 stays.
    QTest::newRow("second monitor, left of it") << QRect(1900, 500, 100, 100) << QSize(300, 200)
                                                << QRect(1920, 0, 1280, 1024) << QPoint(1920, 450);
    // Negative coordinates are handled alike: -1300 + 200 - 100 = -1200 and -40 + 150 - 50 = 60,
    // both already inside.
    QTest::newRow("monitor left of the primary")
        << QRect(-1300, -40, 400, 300) << QSize(200, 100) << QRect(-1280, 0, 1280, 1024)
        << QPoint(-1200, 60);
}

void TestAboutRules::centredOver()
{
    QFETCH(QRect, owner);
    QFETCH(QSize, size);
    QFETCH(QRect, monitor);
    QFETCH(QPoint, at);
    QCOMPARE(hanapot::centredOver(owner, size, monitor), at);
}

void TestAboutRules::helpPageFound_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("found");

    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("data folder") << QStringList{u"data/help/index.html"_s}
                                 << u"data/help/index.html"_s;
    QTest::newRow("beside the program")
        << QStringList{u"bin/help/index.html"_s} << u"bin/help/index.html"_s;
    QTest::newRow("installed") << QStringList{u"share/hanapot/help/index.html"_s}
                               << u"share/hanapot/help/index.html"_s;
    QTest::newRow("data folder first")
        << QStringList{u"data/help/index.html"_s, u"bin/help/index.html"_s,
                       u"share/hanapot/help/index.html"_s}
        << u"data/help/index.html"_s;
    QTest::newRow("program's folder before the installed one")
        << QStringList{u"bin/help/index.html"_s, u"share/hanapot/help/index.html"_s}
        << u"bin/help/index.html"_s;
    // A folder of that name is no page.
    QTest::newRow("folder in the way") << QStringList{u"data/help/index.html/"_s} << QString();
}

void TestAboutRules::helpPageFound()
{
    QFETCH(QStringList, present);
    QFETCH(QString, found);

    // The temporary folder and everything written into it are removed when root goes out of scope.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath(u"data"_s));
    QVERIFY(QDir(root.path()).mkpath(u"bin"_s));
    for (const QString &rel : std::as_const(present)) {
        // A trailing slash marks an entry to be created as a directory, not as a page.
        if (rel.endsWith(u'/')) {
            QVERIFY(QDir(root.path()).mkpath(rel));
            continue;
        }
        // The page's parent folders are created first, since QFile does not create them.
        QVERIFY(QDir(root.path()).mkpath(QFileInfo(rel).path()));
        QFile page(root.filePath(rel));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<html></html>");
    }

    // The candidates are built from the data folder and the program's folder, and the first
    // existing page among them is returned.
    const QString page = hanapot::findHelpPage(
        hanapot::helpPageCandidates(root.filePath(u"data"_s), root.filePath(u"bin"_s)));
    // An empty expected value means no page, compared as a null string; otherwise the expected
    // path is normalised with cleanPath before comparing.
    QCOMPARE(page, found.isEmpty() ? QString() : QDir::cleanPath(root.filePath(found)));
}

// The data folder of a portable installation is the program's folder: it is looked at once.
void TestAboutRules::helpPageCandidatesInOrder()
{
    // The installed page lies under the program folder's parent: /opt/hp gives /opt/share, and
    // /usr/bin gives /usr/share.
    QCOMPARE(hanapot::helpPageCandidates(u"/opt/hp/"_s, u"/opt/hp"_s),
             (QStringList{u"/opt/hp/help/index.html"_s, u"/opt/share/hanapot/help/index.html"_s}));
    QCOMPARE(hanapot::helpPageCandidates(u"/home/u/.local/share/hanapot/"_s, u"/usr/bin"_s),
             (QStringList{u"/home/u/.local/share/hanapot/help/index.html"_s,
                          u"/usr/bin/help/index.html"_s, u"/usr/share/hanapot/help/index.html"_s}));
}

QTEST_GUILESS_MAIN(TestAboutRules)
#include "tst_aboutrules.moc"
