// The program on a laptop's screen, 1366 × 768 (a private X session of that size), at the scales
// desktops use: its windows open wholly on the screen, and the options dialog's OK can be
// clicked.

#include "e2e/e2esupport.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot::e2e;

namespace {

const QString OptionsTitle = u"オプション設定"_s;

// The desktop's work area, as the window manager announces it.
QRect workArea()
{
    const QStringList values =
        xpropValue(std::nullopt, u"_NET_WORKAREA"_s).value_or(QString()).split(u',');
    if (values.size() < 4)
        return {};
    return QRect(values[0].trimmed().toInt(), values[1].trimmed().toInt(),
                 values[2].trimmed().toInt(), values[3].trimmed().toInt());
}

QString describe(const QRect &r)
{
    return u"%1,%2 %3×%4 on %5×%6"_s.arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(workArea().width())
        .arg(workArea().height());
}

// Hanapot from the starter data at `scale`, with `settings` as its settings file.
class Scene final {
public:
    Scene(const QString &scale, const QByteArray &settings)
    {
        env.set(u"QT_SCALE_FACTOR"_s, scale);
        install.writeFile(u"hanapot.ini"_s, settings);
        hanapot = std::make_unique<HanapotProcess>(install, env);
    }

    void start()
    {
        QVERIFY(install.isValid());
        QVERIFY(env.isValid());
        QVERIFY(hanapot->start());
        QVERIFY(waitFor([this] { return trayIconOfPid(hanapot->pid()); }, 20000));
    }

    // 設定 from the tray menu.
    void openOptions()
    {
        QVERIFY(openTrayMenu(hanapot->pid()));
        QVERIFY(pressKeys(u"s"_s));
        dialog = waitForWindow(hanapot->pid(), OptionsTitle, 20000);
        QVERIFY2(dialog, "the options dialog did not open");
        QVERIFY(waitFor([this] { return activeWindow() == dialog; }, 20000));
    }

    PortableInstall install;
    IsolatedEnvironment env;
    std::unique_ptr<HanapotProcess> hanapot;
    std::optional<WId> dialog;
};

} // namespace

class TestE2eFit final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void optionsOKIsOnScreenAndWorks();
    void mainWindowAndOptionsOpenOnScreenAtTwice();
};

void TestE2eFit::initTestCase()
{
    const QStringList missing = missingPrerequisites();
    if (!missing.isEmpty())
        QSKIP(qPrintable(u"missing: "_s + missing.join(u", "_s)));
    QCOMPARE(workArea().size(), QSize(1366, 768));
}

// At 1.25 the dialog's whole size is taller than the screen: its pages scroll, and OK, clicked
// where it shows, applies the change, which the settings file keeps.
void TestE2eFit::optionsOKIsOnScreenAndWorks()
{
    Scene scene(u"1.25"_s, "[Window]\r\nMinimize=1\r\nStayOnTop=0\r\n"_ba);
    scene.start();
    scene.openOptions();
    const WId dialog = *scene.dialog;
    QVERIFY2(workArea().contains(frameGeometry(dialog)),
             qPrintable(describe(frameGeometry(dialog))));

    // The keyboard starts at the page tabs: the first check box keeps the windows on top.
    QVERIFY(pressKeys(u"Tab space"_s));
    // OK is the button left of キャンセル at the bottom-right corner: about 138 × 24 of the
    // program's pixels from it.
    const QRect client = geometry(dialog);
    const QPoint ok = client.bottomRight() - QPoint(qRound(138 * 1.25), qRound(24 * 1.25));
    QVERIFY(workArea().contains(ok));
    QVERIFY(clickAt(ok));
    QVERIFY2(waitFor([dialog] { return !isViewable(dialog); }, 20000), "OK did not close it");

    scene.hanapot->terminate();
    QVERIFY(scene.hanapot->waitForExit(20000));
    const QStringList lines =
        QString::fromLatin1(scene.install.readFile(u"hanapot.ini"_s)).split(u"\r\n"_s);
    QVERIFY(lines.contains(u"StayOnTop=1"_s));
}

// At 2 the stored place and size (200, 200, 250 × 310) reach below the screen, and the options
// dialog is taller than the screen.
void TestE2eFit::mainWindowAndOptionsOpenOnScreenAtTwice()
{
    Scene scene(u"2"_s, "[Window]\r\nMinimize=0\r\n"_ba);
    scene.start();
    const std::optional<WId> main = waitForWindow(scene.hanapot->pid(), u"Hanapot"_s);
    QVERIFY(main);
    QVERIFY(waitFor([&] { return !frameGeometry(*main).isEmpty(); }));
    QVERIFY2(workArea().contains(frameGeometry(*main)), qPrintable(describe(frameGeometry(*main))));

    scene.openOptions();
    const WId dialog = *scene.dialog;
    QVERIFY2(workArea().contains(frameGeometry(dialog)),
             qPrintable(describe(frameGeometry(dialog))));
    QVERIFY(pressKeys(u"Escape"_s));
    QVERIFY(waitFor([dialog] { return !isViewable(dialog); }, 20000));
}

QTEST_MAIN(TestE2eFit)
#include "tst_e2e_fit.moc"
