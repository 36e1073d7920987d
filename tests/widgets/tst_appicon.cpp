// The program's icons, which are read only when first drawn: what they draw at the sizes the
// tray, the windows and a dense screen ask for, and what a missing file gives.

#include "widgets/appicon.h"

#include <QApplication>
#include <QPixmap>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// True when some pixel is drawn, not only transparent.
bool drawsSomething(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

class TestAppIcon final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void drawsAtTheSizeAskedFor_data();
    void drawsAtTheSizeAskedFor();
    void denseScreensGetDevicePixels_data();
    void denseScreensGetDevicePixels();
    void missingFileGivesANullIcon();
};

void TestAppIcon::drawsAtTheSizeAskedFor_data()
{
    QTest::addColumn<QIcon>("icon");
    QTest::addColumn<int>("size");
    QTest::newRow("window 16") << hanapot::appIcon() << 16;
    QTest::newRow("About box 32") << hanapot::appIcon() << 32;
    QTest::newRow("window 40, between two drawn sizes") << hanapot::appIcon() << 40;
    QTest::newRow("window 512, beyond the drawn sizes") << hanapot::appIcon() << 512;
    QTest::newRow("tray 22") << hanapot::trayIcon() << 22;
    QTest::newRow("tray 26") << hanapot::trayIcon() << 26;
    QTest::newRow("button") << hanapot::deferredIcon(u":/buttons/copy.svg"_s) << 16;
}

void TestAppIcon::drawsAtTheSizeAskedFor()
{
    QFETCH(QIcon, icon);
    QFETCH(int, size);
    QVERIFY(!icon.isNull());
    const QPixmap pixmap = icon.pixmap(QSize(size, size));
    QVERIFY(!pixmap.isNull());
    // An icon is never drawn larger than asked; the tray's sizes are at most 64 pixels.
    QVERIFY(pixmap.width() <= size && pixmap.height() <= size);
    QVERIFY(pixmap.width() >= std::min(size, 64) * 3 / 4);
    QVERIFY(drawsSomething(pixmap));
}

void TestAppIcon::denseScreensGetDevicePixels_data()
{
    QTest::addColumn<QIcon>("icon");
    QTest::newRow("window") << hanapot::appIcon();
    QTest::newRow("tray") << hanapot::trayIcon();
    QTest::newRow("button") << hanapot::deferredIcon(u":/buttons/autopaste.svg"_s);
}

void TestAppIcon::denseScreensGetDevicePixels()
{
    QFETCH(QIcon, icon);
    const QPixmap pixmap = icon.pixmap(QSize(16, 16), 2.0);
    QCOMPARE(pixmap.size(), QSize(32, 32));
    QCOMPARE(pixmap.devicePixelRatio(), 2.0);
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), QSize(16, 16));
}

void TestAppIcon::missingFileGivesANullIcon()
{
    const QIcon icon = hanapot::deferredIcon(u":/buttons/no-such-picture.svg"_s);
    QVERIFY(icon.pixmap(QSize(16, 16)).isNull());
    QVERIFY(icon.isNull());
}

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
