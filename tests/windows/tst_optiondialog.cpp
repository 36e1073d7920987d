// The options dialog on its own: its set-up from the options, the enabling rules, the colour
// fields and the history arrows, and OK's checks and steps in their order.

#include "core/optionrules.h"
#include "core/windowrules.h"
#include "popup/genrepicker.h"
#include "popup/popuppage.h"
#include "program/programfixture.h"
#include "widgets/colorfield.h"
#include "widgets/colors.h"
#include "windows/optiondialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using hanapot::ColorField;
using hanapot::OptionEffects;
using hanapot::TfrmOption;
using hanapot::UserMessages;
using hanapot::test::FakeMessages;
using hanapot::test::Fixture;
namespace options = hanapot::options;

namespace {

// What OK asked of the windows, in order.
struct RecordedEffects {
    // Each callback of the returned effects appends one line to calls, so the list shows both
    // which window changes OK asked for and their order. The lambdas capture this, so the struct
    // must outlive every dialog that uses them.
    OptionEffects effects()
    {
        OptionEffects e;
        e.setStayOnTop = [this](bool on) { calls.append(u"top %1"_s.arg(on)); };
        e.setMiniWindowBig = [this](bool big) { calls.append(u"big %1"_s.arg(big)); };
        e.setTranslucency = [this](bool main, bool mini, int alpha) {
            calls.append(u"alpha %1 %2 %3"_s.arg(main).arg(mini).arg(alpha));
        };
        e.setAutoCloseDelay = [this](int ms) { calls.append(u"delay %1"_s.arg(ms)); };
        // The dialog gets hotKeyAvailable back as the answer to its hot key request; it stays true
        // unless a test changes it.
        e.registerHotKey = [this](hanapot::TShortCut key) {
            calls.append(u"hotkey %1"_s.arg(key));
            return hotKeyAvailable;
        };
        return e;
    }
    QStringList calls;
    bool hotKeyAvailable = true;
};

// Builds a history file of count lines "h1" to "hcount", each ended by CR LF; 3 gives
// "h1\r\nh2\r\nh3\r\n", and zero or less gives no bytes.
QByteArray historyLines(int count)
{
    QByteArray bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "h" + QByteArray::number(i) + "\r\n";
    return bytes;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name.
class TestOptionDialog final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsHaveTheirCaptions();
    void setUpShowsTheOptions();
    void keyboardOrderOfTheFirstPage();
    void enablingRules_data();
    void enablingRules();
    void intervalIsRoundedAndStoredBack();
    void historyArrowsSpeedUpWhileHeld();
    void colorFields();
    void okOrderOfTheQuestions();
    void translucency_data();
    void translucency();
    void okCopiesEverythingBack();
    void startUpButtonsNeedAnAutostartFolder();
    void pasteKeyRulesAreEditedOnACopy();
    void versionButtonAsksForTheAboutBox();
    void genrePickerStaysAboveTheDialog();
    void stayOnTopNotes_data();
    void stayOnTopNotes();
};

void TestOptionDialog::controlsHaveTheirCaptions()
{
    Fixture f;
    // The arguments are the program's data, the message sink, default-constructed window effects
    // and the page to open at.
    TfrmOption d(*f.data, f.messages, {}, 0);
    QCOMPARE(d.windowTitle(), u"オプション設定"_s);
    // Equal minimum and maximum sizes mean the dialog has a fixed size.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QStringList tabs;
    for (int i = 0; i < d.pcOption->count(); ++i)
        tabs.append(d.pcOption->tabText(i));
    QCOMPARE(tabs, (QStringList{u"基本"_s, u"機能"_s, u"ポップアップメニュー"_s, u"その他"_s}));
    QCOMPARE(d.pcOption->widget(TfrmOption::PopupMenu), d.popupPage);
    QVERIFY(d.btnOK->isDefault());
    QCOMPARE(d.btnVersion->text(), u"ﾊﾞｰｼﾞｮﾝ情報"_s);
    QCOMPARE(d.btnCancel->text(), u"キャンセル"_s);

    // The boxes are found by object name, so renaming an object fails this test. Both the caption
    // and the accessible name must match.
    const QList<std::pair<QString, QString>> boxes{
        {u"cbOption1"_s, u"メインウィンドウ／ミニウィンドウを常に手前に表示する"_s},
        {u"cbOption6"_s, u"貼り付け後にエンターキーを押す"_s},
        {u"cbOption9"_s, u"Hanapotを使用しないときはメインウィンドウを自動で閉じる"_s},
        {u"cbOption10"_s, u"閉じる（×）ボタンクリックは最小化する"_s},
        {u"cbOption14Mini"_s, u"ミニウィンドウ"_s},
        {u"cbOption17"_s, u"カーソルを合わせるとメインウィンドウを表示する"_s},
        {u"cbAAHoverPreview"_s, u"AAのプレビューを表示する"_s},
    };
    for (const auto &[name, caption] : boxes) {
        const auto *box = d.findChild<QCheckBox *>(name);
        QVERIFY2(box, qPrintable(name));
        QCOMPARE(box->text(), caption);
        QCOMPARE(box->accessibleName(), caption);
    }
    QStringList groups;
    // Only the presence of each title is checked, so further groups and any order of groups still
    // pass.
    for (const QGroupBox *g : d.findChildren<QGroupBox *>())
        groups.append(g->title());
    for (const QString &title :
         {u"ウィンドウの設定"_s, u"履歴の設定"_s, u"ウィンドウの半透明化の設定"_s,
          u"ミニウィンドウの設定"_s, u"スタートアップ登録"_s, u"データ読み込み"_s})
        QVERIFY2(groups.contains(title), qPrintable(title));
    QCOMPARE(d.cbPasteKey->count(), 6);
    QCOMPARE(d.cbPasteKey->itemText(4), u"Shift + Alt + Ins"_s);
    QCOMPARE(d.cbRegistPos->itemText(3), u"選択中のアイテムの下に登録"_s);
    QCOMPARE(d.pnlSelect->accessibleName(), u"選択行"_s);
    QCOMPARE(d.TrackBarAlphaBlendValue->maximum(), 100);
    QCOMPARE(d.TrackBarInterval->tickInterval(), 5);
}

void TestOptionDialog::setUpShowsTheOptions()
{
    // The fixture reads these sections as the stored options; FormHide is in milliseconds and the
    // colour in the $00 notation.
    Fixture f("[Window]\r\nAlphaBlendValue=35\r\n[MiniWindow]\r\nFormHide=2500\r\n"
              "[AutoPaste]\r\nPasteKey=3\r\n[Other]\r\nRegistPos=2\r\n[History]\r\nMaxItem=77\r\n"
              "[ListColor]\r\nOddNumColor=$00123456\r\n[AA]\r\nHoverPreview=0\r\n"_ba);
    TfrmOption d(*f.data, f.messages, {}, 1);
    QCOMPARE(d.pageIndex(), 1);
    QVERIFY(!d.cbAAHoverPreview->isChecked());
    QCOMPARE(d.TrackBarAlphaBlendValue->value(), 35);
    QCOMPARE(d.Label13->text(), u"透明度 [35]"_s);
    QCOMPARE(d.TrackBarPerfectAutoHide->value(), 2); // 2.5 s to the even neighbour
    QCOMPARE(d.Label3->text(), u"待ち時間 [2秒]"_s);
    QCOMPARE(d.cbPasteKey->currentIndex(), 3);
    QCOMPARE(d.cbRegistPos->currentIndex(), 2);
    QCOMPARE(d.edtHistoryMaxItem->text(), u"77"_s);
    QCOMPARE(d.pnlKisuu->color(), 0x00123456u);
    // The even rows' default is the window colour, shown in the desktop's colour.
    QCOMPARE(d.pnlGusuu->color(), 0x80000005u);
    QCOMPARE(d.pnlGusuu->shownColor(), hanapot::toQColor(0x80000005u, d.palette()));
    // Moving a slider rewrites its label at once.
    d.TrackBarAlphaBlendValue->setValue(80);
    QCOMPARE(d.Label13->text(), u"透明度 [80]"_s);
    d.TrackBarPerfectAutoHide->setValue(9);
    QCOMPARE(d.Label3->text(), u"待ち時間 [9秒]"_s);

    // Seven is past the four tabs, so the dialog falls back to the first page.
    TfrmOption outOfRange(*f.data, f.messages, {}, 7);
    QCOMPARE(outOfRange.pageIndex(), 0);
}

// The keyboard starts at the page tabs and goes through the page's check boxes in their order.
void TestOptionDialog::keyboardOrderOfTheFirstPage()
{
    Fixture f;
    TfrmOption d(*f.data, f.messages, {}, 0);
    // The fake layer records which windows are kept above, so the topmost rule can be checked
    // without a real desktop.
    d.setWindowLayer(&f.layer);
    d.show();
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // Made topmost as it becomes active.
    QVERIFY(f.layer.keptAbove(d.winId()));
    QCOMPARE(QApplication::focusWidget(), d.pcOption->tabBar());
    QStringList order;
    // Seven Tab presses from the tab bar visit the first seven focusable controls of the page.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(order, (QStringList{u"cbOption1"_s, u"cbOption2"_s, u"cbOption10"_s, u"cbOption12"_s,
                                 u"cbOption13"_s, u"cbOption3"_s, u"cbOption6"_s}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(d.cbOption6->isChecked());
    // Return presses the default button, OK, so the tick given by Space reaches the options as
    // autoPasteReturnKey.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(f.data->settings().autoPasteReturnKey);
}

void TestOptionDialog::enablingRules_data()
{
    QTest::addColumn<QString>("checkBox");
    // One row per rule, named after its check box.
    for (const options::EnablingRule &rule : options::enablingRules())
        QTest::newRow(qPrintable(rule.checkBox)) << rule.checkBox;
}

// Each switch enables its controls exactly while it is ticked, from the set-up on; the
// controls it disables keep their values, and OK hands those back too.
void TestOptionDialog::enablingRules()
{
    QFETCH(QString, checkBox);
    QStringList controls;
    // If two rules named the same box, the later one's controls would be used.
    for (const options::EnablingRule &rule : options::enablingRules()) {
        if (rule.checkBox == checkBox)
            controls = rule.controls;
    }
    for (const bool startTicked : {false, true}) {
        Fixture f;
        hanapot::TSettings &s = f.data->settings();
        // The five master switches are set together, so whichever one the row's box shows starts
        // ticked exactly when startTicked is true.
        s.autoPasteAutoPaste = s.listColorListBgColor = s.miniWindowVisible = s.miniWindowIconMode =
            s.windowAlphaBlend = startTicked;
        // These two start true so that, after OK with their controls possibly disabled, they must
        // still be true; a disabled control hands back its value rather than false.
        s.autoPasteReturnKey = s.miniWindowBigIcon = true;
        TfrmOption d(*f.data, f.messages, {}, 0);
        auto *box = d.findChild<QCheckBox *>(checkBox);
        QVERIFY(box);
        QCOMPARE(box->isChecked(), startTicked);
        // The first setChecked repeats the current state and emits no toggle, so it checks the
        // enabling done by the set-up itself.
        for (const bool ticked : {startTicked, !startTicked, startTicked}) {
            box->setChecked(ticked);
            for (const QString &name : controls) {
                const auto *control = d.findChild<QWidget *>(name);
                QVERIFY2(control, qPrintable(name));
                QVERIFY2(control->isEnabled() == ticked, qPrintable(name));
            }
        }
        // No other control of the tables follows this switch.
        box->setChecked(false);
        QVERIFY(d.cbOption1->isEnabled());
        QVERIFY(d.edtHistoryMaxItem->isEnabled());

        d.btnOKClick();
        QVERIFY(s.autoPasteReturnKey);
        QVERIFY(s.miniWindowBigIcon);
    }
}

void TestOptionDialog::intervalIsRoundedAndStoredBack()
{
    Fixture f("[AutoPaste]\r\nInterval=150\r\n"_ba);
    QCOMPARE(f.data->settings().autoPasteInterval, 150);
    TfrmOption d(*f.data, f.messages, {}, 0);
    // The slider counts 100 ms steps: 150 ms is 1.5 steps, shown as 2, labelled 200 ms, and OK
    // stores 2 × 100 = 200.
    QCOMPARE(d.TrackBarInterval->value(), 2);
    QCOMPARE(d.Label1->text(), u"待ち時間 [200ミリ秒]"_s);
    d.btnOKClick();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(f.data->settings().autoPasteInterval, 200);
    // The options reach the disk soon.
    QVERIFY(f.data->savePending());
}

// An arrow steps by 1 at each press and repeat; held past IncTimer the steps become 10, and a
// release goes back to 1. The number stays within 1 to 200.
void TestOptionDialog::historyArrowsSpeedUpWhileHeld()
{
    Fixture f;
    TfrmOption d(*f.data, f.messages, {}, 0);
    QCOMPARE(d.edtHistoryMaxItem->text(), u"50"_s);
    QVERIFY(d.edtHistoryMaxItem->isReadOnly());
    QVERIFY(!d.IncTimer.isActive());
    // IncTimer's 1500 ms is how long an arrow must be held before the steps become 10.
    QCOMPARE(d.IncTimer.interval(), 1500);

    // A press steps at once (50 to 51) and starts IncTimer.
    QTest::mousePress(d.udHistoryMaxItemUp, Qt::LeftButton);
    QCOMPARE(d.edtHistoryMaxItem->text(), u"51"_s);
    QVERIFY(d.IncTimer.isActive());
    // The repeat and IncTimer slots are called directly, so the counts do not depend on real
    // timing: 52, then the speed-up, then 62 and 72.
    d.arrowRepeatTimer();
    QCOMPARE(d.historyMaxItem(), 52);
    d.IncTimerTimer();
    d.arrowRepeatTimer();
    QCOMPARE(d.historyMaxItem(), 62);
    d.arrowRepeatTimer();
    QCOMPARE(d.edtHistoryMaxItem->text(), u"72"_s);
    QTest::mouseRelease(d.udHistoryMaxItemUp, Qt::LeftButton);
    QVERIFY(!d.IncTimer.isActive());

    QTest::mouseClick(d.udHistoryMaxItemDown, Qt::LeftButton);
    QCOMPARE(d.historyMaxItem(), 71);
    QTest::mousePress(d.udHistoryMaxItemDown, Qt::LeftButton);
    d.IncTimerTimer();
    // Ten steps of 10 from 71 would reach -29; the number stops at 1.
    for (int i = 0; i < 10; ++i)
        d.arrowRepeatTimer();
    QCOMPARE(d.historyMaxItem(), 1);
    QTest::mouseRelease(d.udHistoryMaxItemDown, Qt::LeftButton);

    // The keyboard steps the number box by 1.
    QTest::keyClick(d.edtHistoryMaxItem, Qt::Key_Up);
    QCOMPARE(d.edtHistoryMaxItem->text(), u"2"_s);
    QTest::keyClick(d.edtHistoryMaxItem, Qt::Key_Down);
    QTest::keyClick(d.edtHistoryMaxItem, Qt::Key_Down);
    QCOMPARE(d.historyMaxItem(), 1);

    // A dialog built after the setting changes starts at 200, where the up arrow has no effect.
    f.data->settings().historyMaxItem = 200;
    TfrmOption top(*f.data, f.messages, {}, 0);
    QTest::mouseClick(top.udHistoryMaxItemUp, Qt::LeftButton);
    QCOMPARE(top.historyMaxItem(), 200);
}

void TestOptionDialog::colorFields()
{
    Fixture f;
    TfrmOption d(*f.data, f.messages, {}, 1);
    d.setWindowLayer(&f.layer);
    d.show();
    QList<QColor> offered;
    bool aboveWhileChoosing = true;
    std::optional<QColor> answer = QColor(1, 2, 3);
    // The chooser is replaced by a lambda that records the colour offered and whether the dialog
    // was still kept above while it was open, and returns answer; an empty answer acts as a
    // cancel.
    d.setColorChooser([&](const QColor &initial, QWidget *) {
        offered.append(initial);
        aboveWhileChoosing = f.layer.keptAbove(d.winId());
        return answer;
    });

    // Pressed in while the button is down, raised again on release.
    QTest::mousePress(d.pnlKisuu, Qt::LeftButton);
    QVERIFY(d.pnlKisuu->isPressedIn());
    QVERIFY(offered.isEmpty());
    QTest::mouseRelease(d.pnlKisuu, Qt::LeftButton);
    QVERIFY(!d.pnlKisuu->isPressedIn());
    QCOMPARE(offered.size(), 1);
    // The stored value keeps red in the low byte, so $00FFE4DF is red DF, green E4, blue FF. The
    // answer QColor(1, 2, 3) is stored back the same way, as 0x00030201.
    QCOMPARE(offered.at(0), QColor::fromRgb(0xDF, 0xE4, 0xFF)); // $00FFE4DF
    // The dialog steps down from the top while the chooser is open and is kept above again
    // afterwards.
    QVERIFY(!aboveWhileChoosing);
    QVERIFY(f.layer.keptAbove(d.winId()));
    QCOMPARE(d.pnlKisuu->color(), 0x00030201u);
    QCOMPARE(d.pnlKisuu->palette().color(QPalette::Window), QColor(1, 2, 3));

    // A cancelled chooser keeps the colour; the keyboard opens it too.
    answer.reset();
    d.pnlSelect->setFocus();
    QTest::keyClick(d.pnlSelect, Qt::Key_Space);
    QCOMPARE(offered.size(), 2);
    // The chooser was cancelled, so the selection field keeps the colour it had.
    QCOMPARE(d.pnlSelect->color(), 0x00F25A00u);

    // A disabled field does not react.
    d.cbOption4->setChecked(false);
    QTest::mouseClick(d.pnlGusuu, Qt::LeftButton);
    QCOMPARE(offered.size(), 2);

    d.btnOKClick();
    const hanapot::TSettings &s = f.data->settings();
    QCOMPARE(s.listColorOddNumColor, 0x00030201u);
    // The untouched system colour stays a system colour.
    QCOMPARE(s.listColorEvenNumColor, 0x80000005u);
    QCOMPARE(s.listColorSelectColor, 0x00F25A00u);
    QVERIFY(!s.listColorListBgColor);
}

// The example of the history trimmed although OK ends at the later question: the history keeps
// its first 10 lines, the maximum stays 50 after キャンセル.
void TestOptionDialog::okOrderOfTheQuestions()
{
    // The second argument writes a 30-line history file before the data is loaded.
    Fixture f({}, [](const Fixture &fx) { fx.write(u"Data/Other/履歴.txt"_s, historyLines(30)); });
    QCOMPARE(f.data->history().count(), 30);
    RecordedEffects effects;
    TfrmOption d(*f.data, f.messages, effects.effects(), 0);
    d.show();
    // Forty Down presses bring the maximum from 50 to 10; a key press moves it by 1.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(d.edtHistoryMaxItem, Qt::Key_Down);
    QCOMPARE(d.historyMaxItem(), 10);
    // Translucency for the main window at 10, together with the history cut, makes OK ask both
    // questions.
    d.cbOption14->setChecked(true);
    d.cbOption14Main->setChecked(true);
    d.TrackBarAlphaBlendValue->setValue(10);
    d.cbOption1->setChecked(true);
    // Queued answers are used in the order the questions come: Yes to the history question, No to
    // the translucency one.
    f.messages.setNextAnswer(UserMessages::Answer::Yes);
    f.messages.setNextAnswer(UserMessages::Answer::No);

    d.btnOKClick();
    QCOMPARE(f.messages.texts(),
             (QStringList{options::historyQuestion(), options::translucencyQuestion()}));
    // Both questions carry the information icon.
    for (const FakeMessages::Shown &shown : f.messages.shown) {
        QCOMPARE(shown.caption, u"Hanapot"_s);
        QCOMPARE(shown.icon, UserMessages::Icon::Information);
    }
    QVERIFY(d.isVisible());
    QCOMPARE(d.pageIndex(), int(TfrmOption::Functions));
    QCOMPARE(d.focusWidget(), d.TrackBarAlphaBlendValue);
    // The Yes already cut the history to its first ten lines before the No stopped OK.
    QCOMPARE(f.data->history().count(), 10);
    QCOMPARE(f.data->history().item(9), u"h10"_s);
    // No window effect runs while OK is stopped at a question.
    QVERIFY(effects.calls.isEmpty());

    d.btnCancel->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(f.data->history().count(), 10);
    QCOMPARE(f.data->settings().historyMaxItem, 50);
    QVERIFY(!f.data->settings().windowStayOnTop);

    // No to the history question: nothing is cut, and the number box has the keyboard.
    f.messages.shown.clear();
    // The history now holds only 10 lines, yet lowering the maximum from 50 to 49 still brings the
    // history question.
    TfrmOption again(*f.data, f.messages, effects.effects(), 1);
    again.show();
    QTest::keyClick(again.edtHistoryMaxItem, Qt::Key_Down);
    f.messages.setNextAnswer(UserMessages::Answer::No);
    again.btnOKClick();
    QCOMPARE(f.messages.texts(), QStringList{options::historyQuestion()});
    // After No the dialog goes to the first page and focuses the number box, although it was
    // opened on page 1.
    QCOMPARE(again.pageIndex(), int(TfrmOption::Basic));
    QCOMPARE(again.focusWidget(), again.edtHistoryMaxItem);
    QCOMPARE(f.data->history().count(), 10);
    QVERIFY(again.isVisible());
}

void TestOptionDialog::translucency_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("main");
    QTest::addColumn<bool>("mini");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("applied");

    // The expected alpha goes through windowAlpha, so the rows do not depend on how opacity is
    // turned into alpha.
    const QString alpha60 = QString::number(hanapot::windowAlpha(60));
    const QString alpha10 = QString::number(hanapot::windowAlpha(10));
    // Only the row with the main window at 10 asks; with both windows clear, with the mini window
    // only, or at 60, OK goes on without a question.
    QTest::newRow("10, both windows clear")
        << true << false << false << 10 << false << u"alpha 0 0 "_s + alpha10;
    QTest::newRow("10, main, Yes")
        << true << true << false << 10 << true << u"alpha 1 0 "_s + alpha10;
    QTest::newRow("60, mini") << true << false << true << 60 << false << u"alpha 0 1 "_s + alpha60;
    QTest::newRow("60, both") << true << true << true << 60 << false << u"alpha 1 1 "_s + alpha60;
    // With the switch off the windows get 0 0, although the stored main and mini flags keep their
    // ticks and the value 5 is stored.
    QTest::newRow("switched off") << false << true << true << 5 << false
                                  << u"alpha 0 0 "_s + QString::number(hanapot::windowAlpha(5));
}

void TestOptionDialog::translucency()
{
    QFETCH(bool, on);
    QFETCH(bool, main);
    QFETCH(bool, mini);
    QFETCH(int, opacity);
    QFETCH(bool, asks);
    QFETCH(QString, applied);
    Fixture f;
    RecordedEffects effects;
    TfrmOption d(*f.data, f.messages, effects.effects(), 0);
    d.cbOption14->setChecked(on);
    d.cbOption14Main->setChecked(main);
    d.cbOption14Mini->setChecked(mini);
    d.TrackBarAlphaBlendValue->setValue(opacity);
    d.btnOKClick();
    QCOMPARE(f.messages.texts(),
             asks ? QStringList{options::translucencyQuestion()} : QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Contains rather than equals, since OK also records its other window changes.
    QVERIFY(effects.calls.contains(applied));
    const hanapot::TSettings &s = f.data->settings();
    QCOMPARE(s.windowAlphaBlend, on);
    QCOMPARE(s.windowAlphaBlendMain, main);
    QCOMPARE(s.windowAlphaBlendMini, mini);
    QCOMPARE(s.windowAlphaBlendValue, opacity);
}

void TestOptionDialog::okCopiesEverythingBack()
{
    Fixture f;
    RecordedEffects effects;
    TfrmOption d(*f.data, f.messages, effects.effects(), 0);
    d.cbOption1->setChecked(true);
    d.cbOption2->setChecked(false);
    d.cbOption10->setChecked(false);
    d.cbOption12->setChecked(true);
    d.cbOption13->setChecked(false);
    d.cbOption6->setChecked(true);
    // Index 5 is the last of the six paste keys.
    d.cbPasteKey->setCurrentIndex(5);
    d.cbRegistPos->setCurrentIndex(3);
    // In 100 ms steps, 50 is stored as 5000 ms; the auto-hide slider counts seconds, so 7 becomes
    // 7000 ms, which OK also passes as the close delay.
    d.TrackBarInterval->setValue(50);
    d.cbOption9->setChecked(true);
    d.TrackBarPerfectAutoHide->setValue(7);
    d.cbOption5->setChecked(true);
    d.cbOption16->setChecked(true);
    d.cbOption17->setChecked(true);
    d.cbOption18->setChecked(true);
    d.cbAAHoverPreview->setChecked(false);
    // One click on the up arrow moves the default 50 to 51.
    QTest::mouseClick(d.udHistoryMaxItemUp, Qt::LeftButton);
    d.popupPage->cbPmSearchAdd->setChecked(true);
    d.btnOKClick();

    const hanapot::TSettings &s = f.data->settings();
    QVERIFY(s.windowStayOnTop);
    QVERIFY(!s.windowPosSave);
    QVERIFY(!s.windowCloseMinimize);
    QVERIFY(s.windowMinimize);
    QVERIFY(!s.otherTabGenreSave);
    QVERIFY(s.autoPasteReturnKey);
    QCOMPARE(s.autoPastePasteKey, 5);
    QCOMPARE(s.otherRegistPos, 3);
    QCOMPARE(s.autoPasteInterval, 5000);
    QVERIFY(s.miniWindowIconMode);
    QCOMPARE(s.miniWindowFormHide, 7000);
    QVERIFY(s.miniWindowVisible);
    QVERIFY(s.miniWindowBigIcon);
    QVERIFY(s.miniWindowAutoOpen);
    QVERIFY(s.miniWindowPosFix);
    QCOMPARE(s.historyMaxItem, 51);
    QVERIFY(s.searchPopupMenuEntry);
    QVERIFY(!s.aaHoverPreview);
    // The windows are changed in the order of the steps.
    QCOMPARE(effects.calls,
             (QStringList{u"top 1"_s, u"big 1"_s,
                          u"alpha 0 0 "_s + QString::number(hanapot::windowAlpha(60)),
                          u"delay 7000"_s, u"hotkey %1"_s.arg(s.hotKey)}));
}

// Without an autostart folder to look in, neither start-up button can act.
void TestOptionDialog::startUpButtonsNeedAnAutostartFolder()
{
    Fixture f;
    // No autostart folder was handed over, so both buttons must be disabled.
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::Other);
    const QList<std::pair<QPushButton *, QString>> buttons{
        {d.btnStartUpRegist, u"スタートアップに登録"_s},
        {d.btnStartUpRelease, u"スタートアップ登録を解除"_s}};
    for (const auto &[button, caption] : buttons) {
        QCOMPARE(button->text(), caption);
        QVERIFY(!button->isEnabled());
        // The grandparent is the Other page, so each button sits inside a group on that page.
        QCOMPARE(button->parentWidget()->parentWidget(), d.pcOption->widget(TfrmOption::Other));
    }
}

void TestOptionDialog::pasteKeyRulesAreEditedOnACopy()
{
    using hanapot::PasteKeyRulesValue;
    Fixture f("[PasteKeyRules]\r\nEnabled=0\r\n"_ba);
    // With no rules in the stored options, the shipped rules are what the editor is offered.
    const PasteKeyRulesValue saved{false, hanapot::shippedPasteKeyRules()};
    const PasteKeyRulesValue edited{true, {{u"xterm"_s, 4}}};
    QList<PasteKeyRulesValue> offered;

    // The button sits in the paste group; the table gets the options as they stand, and the
    // dialog steps down from the top while the table is open.
    for (const bool ok : {false, true}) {
        TfrmOption d(*f.data, f.messages, {}, 0);
        d.setWindowLayer(&f.layer);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.btnPasteKeyRules->text(), u"アプリごとの貼り付けキー(&K)..."_s);
        QCOMPARE(qobject_cast<QGroupBox *>(d.btnPasteKeyRules->parentWidget())->title(),
                 u"自動貼り付けの設定"_s);
        bool steppedDown = false;
        d.setPasteKeyRulesEditor([&](const PasteKeyRulesValue &current, QWidget *parent) {
            offered.append(current);
            // True only when the editor's parent is the dialog and the layer no longer keeps the
            // dialog above.
            steppedDown = parent == &d && !f.layer.keptAbove(d.winId());
            return std::optional(edited);
        });
        QTest::mouseClick(d.btnPasteKeyRules, Qt::LeftButton);
        QVERIFY(steppedDown);
        QVERIFY(f.layer.keptAbove(d.winId()));
        // A second opening shows the edit, and a cancelled one keeps it.
        d.setPasteKeyRulesEditor([&](const PasteKeyRulesValue &current, QWidget *) {
            offered.append(current);
            return std::optional<PasteKeyRulesValue>();
        });
        d.btnPasteKeyRulesClick();
        // The first edit stays in the dialog after the second editor's cancel.
        QCOMPARE(d.pasteKeyRules(), edited);
        // Only OK hands the rules to the options.
        QCOMPARE(f.data->settings().pasteKeyRulesEnabled, false);
        if (ok)
            d.btnOKClick();
        else
            d.btnCancel->click();
    }
    // Offered in order: stored, first edit, stored again after the cancel, edit again.
    QCOMPARE(offered, (QList<PasteKeyRulesValue>{saved, edited, saved, edited}));
    QCOMPARE(f.data->settings().pasteKeyRulesEnabled, true);
    QCOMPARE(f.data->settings().pasteKeyRules, edited.rules);
}

void TestOptionDialog::versionButtonAsksForTheAboutBox()
{
    Fixture f;
    TfrmOption d(*f.data, f.messages, {}, 0);
    // The version button only emits versionRequested; the dialog is neither closed nor given a
    // result, so result() stays 0.
    QSignalSpy spy(&d, &TfrmOption::versionRequested);
    d.btnVersion->click();
    QCOMPARE(spy.count(), 1);
    QVERIFY(!d.isVisible() && d.result() == 0);
}

// The dialog stays above every other window; the genre picker it opens must not go behind it:
// it is kept above as well once it is active.
void TestOptionDialog::genrePickerStaysAboveTheDialog()
{
    Fixture f;
    TfrmOption d(*f.data, f.messages, {}, TfrmOption::PopupMenu);
    d.setWindowLayer(&f.layer);
    d.show();
    QApplication::setActiveWindow(&d);
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QVERIFY(f.layer.keptAbove(d.winId()));
    bool opened = false, keptAbove = false;
    // The callback runs while the picker is shown modally; it waits up to 20 s for the layer to
    // keep the picker above, then clicks Button4.
    hanapot::test::onModal<hanapot::TfrmPMGenreAdd>([&](hanapot::TfrmPMGenreAdd &picker) {
        opened = true;
        QApplication::setActiveWindow(&picker);
        keptAbove = QTest::qWaitFor([&] { return f.layer.keptAbove(picker.winId()); }, 20000);
        picker.Button4->click();
    });
    d.popupPage->btnGenreAdd->click();
    QVERIFY(opened);
    QVERIFY(keptAbove);
}

// Where the desktop keeps windows from staying above the others, the options that ask for it
// say so and name the desktop's own rule.
void TestOptionDialog::stayOnTopNotes_data()
{
    QTest::addColumn<QByteArray>("session");
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<QString>("rule"); // empty: no note

    // X11 gets no note; the Wayland rows name the desktop's rule, and the XWayland row is matched
    // by a part of the rule only.
    QTest::newRow("X11") << "x11"_ba
                         << "sway"_ba << QString();
    QTest::newRow("sway") << "wayland"_ba
                          << "sway"_ba
                          << u"for_window [app_id=\"hanapot\"] sticky enable, floating enable"_s;
    QTest::newRow("KDE") << "wayland"_ba
                         << "KDE"_ba << u"「常に手前に表示」"_s;
    QTest::newRow("XWayland under sway") << "xwayland"_ba
                                         << "sway"_ba << u"for_window"_s;
}

void TestOptionDialog::stayOnTopNotes()
{
    QFETCH(QByteArray, session);
    QFETCH(QByteArray, desktop);
    QFETCH(QString, rule);
    // The two variables are read when the dialog is built, so they are set only around the
    // construction and then put back for the other tests.
    const QByteArray kindBefore = qgetenv("HANAPOT_SESSION");
    const QByteArray desktopBefore = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("HANAPOT_SESSION", session);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
    Fixture f;
    TfrmOption d(*f.data, f.messages, {}, 0);
    qputenv("HANAPOT_SESSION", kindBefore);
    qputenv("XDG_CURRENT_DESKTOP", desktopBefore);

    // With no rule, both labels must be null: the notes are not created at all.
    for (QLabel *note : {d.lblStayOnTopNote, d.lblMiniWindowNote}) {
        QCOMPARE(note != nullptr, !rule.isEmpty());
        if (note)
            QVERIFY2(note->text().contains(rule), qPrintable(note->text()));
    }
    if (rule.isEmpty())
        return;
    // Each note stands in the group of the options it is about.
    QCOMPARE(d.lblStayOnTopNote->parentWidget(), d.cbOption1->parentWidget());
    QCOMPARE(d.lblMiniWindowNote->parentWidget(), d.cbOption5->parentWidget());
}

// QTEST_MAIN makes the application object and runs every test slot of the class.
QTEST_MAIN(TestOptionDialog)
#include "tst_optiondialog.moc"
