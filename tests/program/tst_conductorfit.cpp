// The windows on a screen smaller than they would like: on a 1366 × 768 offscreen screen at twice
// the scale (683 × 384 in the program's pixels), the main window, the options dialog and the
// dialogs of the dialog rule open wholly on the screen, and the options dialog's buttons can be
// used.

#include "program/programfixture.h"
#include "windows/aboutbox.h"
#include "windows/optiondialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using hanapot::TfrmOption;
using hanapot::TfrmVersion;
using hanapot::test::Fixture;
using hanapot::test::onModal;

namespace {

QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The window with the frame the platform gives it.
QRect framed(const QWidget &window)
{
    return window.frameGeometry();
}

QString describe(const QRect &r)
{
    return u"%1,%2 %3×%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Runs `step` on the modal dialog of type D once it is open; a dialog the step left open (a
// failed check) is closed, so that the test never waits on it.
template <typename D> void whenOpen(bool &reached, const std::function<void(D &)> &step)
{
    onModal<D>([&reached, step](D &dialog) {
        reached = true;
        step(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
}

} // namespace

class TestConductorFit final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mainWindowOpensWhollyOnScreen();
    void optionsDialogScrollsAndItsOKWorks();
    void dialogRuleShrinksWhatMayShrink();
    void aboutBoxOpensOnScreen();
};

void TestConductorFit::initTestCase()
{
    // The premise: a screen smaller than the program's windows.
    QVERIFY2(workArea().height() < 400, "run with QT_SCALE_FACTOR=2 on the offscreen platform");
}

// The stored place (200, 200) and size (250 × 310) reach past the bottom of the screen.
void TestConductorFit::mainWindowOpensWhollyOnScreen()
{
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    QVERIFY2(workArea().contains(framed(*f.window)), qPrintable(describe(framed(*f.window))));
}

void TestConductorFit::optionsDialogScrollsAndItsOKWorks()
{
    Fixture f("[Window]\r\nStayOnTop=0\r\n"_ba);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    bool checked = false;
    whenOpen<TfrmOption>(checked, [](TfrmOption &d) {
        QVERIFY2(workArea().contains(framed(d)), qPrintable(describe(framed(d))));
        for (const QPushButton *button : {d.btnOK, d.btnCancel}) {
            QVERIFY(button->isVisible());
            QVERIFY(
                d.geometry().contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
        }
        d.cbOption1->setChecked(true);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    f.window->sbOption2->click();
    QVERIFY(checked);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(f.data->settings().windowStayOnTop);
}

// A window that can be resized (the AA windows with their stored sizes) is made no larger than
// the screen; one of a fixed size keeps its title bar on the screen.
void TestConductorFit::dialogRuleShrinksWhatMayShrink()
{
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));

    QDialog resizable(f.window);
    resizable.setMinimumSize(100, 80);
    resizable.resize(400, 400);
    bool checked = false;
    whenOpen<QDialog>(checked, [](QDialog &d) {
        QVERIFY2(workArea().contains(framed(d)), qPrintable(describe(framed(d))));
    });
    f.program->runDialog(resizable, true, true);
    QVERIFY(checked);

    QDialog fixed(f.window);
    fixed.setFixedSize(300, 500);
    checked = false;
    whenOpen<QDialog>(checked, [](QDialog &d) {
        QVERIFY2(workArea().contains(framed(d).topLeft()), qPrintable(describe(framed(d))));
    });
    f.program->runDialog(fixed, true, true);
    QVERIFY(checked);
}

void TestConductorFit::aboutBoxOpensOnScreen()
{
    Fixture f;
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    bool checked = false;
    whenOpen<TfrmVersion>(checked, [](TfrmVersion &box) {
        QVERIFY2(workArea().contains(framed(box)), qPrintable(describe(framed(box))));
    });
    f.program->mnuVersionClick();
    QVERIFY(checked);
}

QTEST_MAIN(TestConductorFit)
#include "tst_conductorfit.moc"
