// Copying and auto-pasting against the scripted desktop: the exact key events of every paste
// key, what reaches the clipboard and the history, and the order of the steps around the wait.

#include "core/settings.h"
#include "paste/pasteengine.h"
#include "platform/fake/fakepasteplatform.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot;
using platform::FakePastePlatform;
using platform::NativeWindow;

namespace {

constexpr NativeWindow Editor = 0x2a;      // the window the user was typing in
constexpr NativeWindow OurWindow = 0x0100; // the program's own window, which has the focus
constexpr NativeWindow Browser = 0x3b;     // active when the hot key was pressed

// A fake desktop with a previous window, the settings and the history around one engine.
struct Rig final {
    FakePastePlatform desktop;
    TSettings settings;
    QStringList history;
    std::unique_ptr<PasteEngine> engine;

    Rig()
    {
        settings.autoPasteInterval = 0;
        // The steps of a paste with the one paste key; the cases of the rules turn them on.
        settings.pasteKeyRulesEnabled = false;
        desktop.setPreviousWindow(Editor);
        desktop.setFocusWindow(OurWindow);
        engine = std::make_unique<PasteEngine>(desktop.clipboard(), desktop.keyInjector(),
                                               desktop.windowSystem(), settings,
                                               [this](const QString &text) {
                                                   history << text;
                                                   desktop.note(u"history "_s + text);
                                               });
    }
};

// The sent events as "vk/flags" in hex, the way the key-event call receives them.
QString sentEvents(const FakePastePlatform &desktop)
{
    QStringList events;
    for (const platform::KeyStroke &key : desktop.sentStrokes())
        events << u"%1/%2"_s.arg(uint{key.virtualKey}, 2, 16, QChar(u'0')).arg(key.flags());
    return events.join(u' ');
}

QStringList keyEntries(const QStringList &journal)
{
    QStringList keys;
    for (const QString &entry : journal) {
        if (entry.startsWith(u"key "_s))
            keys << entry;
    }
    return keys;
}

class StayOnTopWindows final : public ProgramWindows {
public:
    StayOnTopWindows(FakePastePlatform &desktop, bool onTop) : m_desktop(desktop), m_onTop(onTop) {}
    bool windowsKeptOnTop() const override { return m_onTop; }
    void bringProgramToFront() override { m_desktop.note(u"front"_s); }
    void handFocusBack() override { m_desktop.note(u"hand back"_s); }

private:
    FakePastePlatform &m_desktop;
    bool m_onTop;
};

} // namespace

class TestPasteEngine final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void pasteKeysSendExactlyTheirEvents_data();
    void pasteKeysSendExactlyTheirEvents();
    void copyAndUseRecordWhatTheyShould_data();
    void copyAndUseRecordWhatTheyShould();
    void shiftInsertKeysAlsoSetPrimary_data();
    void shiftInsertKeysAlsoSetPrimary();
    void pasteKeyRulesChooseByTheTargetsClass_data();
    void pasteKeyRulesChooseByTheTargetsClass();
    void pasteKeyRuleStepsComeInOrder();
    void stepsComeInOrderAndTheLoopRunsDuringTheWait();
    void stayOnTopWindowsComeToTheFrontFirst_data();
    void stayOnTopWindowsComeToTheFrontFirst();
    void failuresSendNoKeys_data();
    void failuresSendNoKeys();
    void enterWaitsUntilTheTargetHasFetchedTheText_data();
    void enterWaitsUntilTheTargetHasFetchedTheText();
    void secondRequestDuringAPasteIsRefusedWhole();
    void engineDestroyedDuringTheWaitSendsNothing();
    void rememberedTargetTakesThePaste_data();
    void rememberedTargetTakesThePaste();
    void rememberedTargetServesOneRequest_data();
    void rememberedTargetServesOneRequest();
};

void TestPasteEngine::init()
{
    // Every warning a test expects, it names.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
}

void TestPasteEngine::pasteKeysSendExactlyTheirEvents_data()
{
    QTest::addColumn<int>("pasteKey");
    QTest::addColumn<bool>("returnKey");
    QTest::addColumn<QString>("events");

    // VK_CONTROL 11, VK_SHIFT 10, VK_MENU 12, V 56, VK_INSERT 2d, VK_F9 78, VK_RETURN 0d; flags:
    // extended 1, key up 2.
    QTest::newRow("0 Ctrl+V") << 0 << false << u"11/0 56/0 56/2 11/2"_s;
    QTest::newRow("1 Shift+Ins") << 1 << false << u"10/0 2d/1 2d/3 10/2"_s;
    QTest::newRow("2 F9") << 2 << false << u"78/0 78/2"_s;
    QTest::newRow("3 Shift+F9") << 3 << false << u"10/0 78/0 78/2 10/2"_s;
    QTest::newRow("4 Shift+Alt+Ins") << 4 << false << u"10/0 12/0 2d/1 2d/3 12/2 10/2"_s;
    QTest::newRow("5 Alt+V") << 5 << false << u"12/0 56/0 56/2 12/2"_s;
    QTest::newRow("0 Ctrl+V, Enter") << 0 << true << u"11/0 56/0 56/2 11/2 0d/0 0d/2"_s;
    QTest::newRow("1 Shift+Ins, Enter") << 1 << true << u"10/0 2d/1 2d/3 10/2 0d/0 0d/2"_s;
    QTest::newRow("2 F9, Enter") << 2 << true << u"78/0 78/2 0d/0 0d/2"_s;
    QTest::newRow("3 Shift+F9, Enter") << 3 << true << u"10/0 78/0 78/2 10/2 0d/0 0d/2"_s;
    // Shift down, Alt down, Insert down, Insert up, Alt up, Shift up, Enter down, Enter up; the
    // extended flag on both Insert events only.
    QTest::newRow("4 Shift+Alt+Ins, Enter")
        << 4 << true << u"10/0 12/0 2d/1 2d/3 12/2 10/2 0d/0 0d/2"_s;
    QTest::newRow("5 Alt+V, Enter") << 5 << true << u"12/0 56/0 56/2 12/2 0d/0 0d/2"_s;
    QTest::newRow("6: no paste key") << 6 << false << QString();
    QTest::newRow("9: no paste key") << 9 << false << QString();
    QTest::newRow("-1: no paste key") << -1 << false << QString();
    QTest::newRow("9: Enter alone") << 9 << true << u"0d/0 0d/2"_s;
}

void TestPasteEngine::pasteKeysSendExactlyTheirEvents()
{
    QFETCH(int, pasteKey);
    QFETCH(bool, returnKey);
    QFETCH(QString, events);

    Rig rig;
    rig.settings.autoPastePasteKey = pasteKey;
    rig.settings.autoPasteReturnKey = returnKey;
    QCOMPARE(rig.engine->autoPaste(u"(^_^)"_s, PasteEngine::History::Record), PasteOutcome::Pasted);
    QCOMPARE(sentEvents(rig.desktop), events);
    for (const auto &key : rig.desktop.sentKeys())
        QCOMPARE(key.focus, std::optional<NativeWindow>(Editor));
    QCOMPARE(rig.desktop.activationRequests(), QList<NativeWindow>{Editor});
}

void TestPasteEngine::copyAndUseRecordWhatTheyShould_data()
{
    QTest::addColumn<bool>("paste"); // the auto-paste entry rather than the copy entry
    QTest::addColumn<bool>("autoPasteOn");
    QTest::addColumn<bool>("recordHistory");
    QTest::addColumn<QStringList>("journal");
    QTest::addColumn<int>("outcome");

    const QString text = u"(づ｡◕‿‿◕｡)づ"_s;
    const QStringList paste = {u"walk"_s,          u"activate 0x2a"_s, u"wait modifiers 2000"_s,
                               u"key 0x11 down"_s, u"key 0x56 down"_s, u"key 0x56 up"_s,
                               u"key 0x11 up"_s,   u"fetch"_s};
    const QStringList copied = {u"clipboard "_s + text};
    const QStringList recorded = copied + QStringList{u"history "_s + text};
    const int pasted = int(PasteOutcome::Pasted);
    const int copiedOnly = int(PasteOutcome::CopiedOnly);

    QTest::newRow("copy a favourite") << false << true << true << recorded << copiedOnly;
    QTest::newRow("copy a history item") << false << true << false << copied << copiedOnly;
    QTest::newRow("use a favourite") << true << true << true << recorded + paste << pasted;
    QTest::newRow("use a history item or an AA entry")
        << true << true << false << copied + paste << pasted;
    QTest::newRow("use a favourite, auto-paste off")
        << true << false << true << recorded << copiedOnly;
    QTest::newRow("use an AA entry, auto-paste off")
        << true << false << false << copied << copiedOnly;
}

void TestPasteEngine::copyAndUseRecordWhatTheyShould()
{
    QFETCH(bool, paste);
    QFETCH(bool, autoPasteOn);
    QFETCH(bool, recordHistory);
    QFETCH(QStringList, journal);
    QFETCH(int, outcome);

    Rig rig;
    rig.settings.autoPasteAutoPaste = autoPasteOn;
    const QString text = u"(づ｡◕‿‿◕｡)づ"_s;
    const auto history = recordHistory ? PasteEngine::History::Record : PasteEngine::History::Leave;
    if (paste) {
        QCOMPARE(int(rig.engine->autoPaste(text, history)), outcome);
    } else {
        QVERIFY(rig.engine->copy(text, history));
        QCOMPARE(int(PasteOutcome::CopiedOnly), outcome);
    }
    QCOMPARE(rig.desktop.journal(), journal);
    QCOMPARE(rig.desktop.clipboardText(), text);
    QCOMPARE(rig.history, recordHistory ? QStringList{text} : QStringList{});
}

void TestPasteEngine::shiftInsertKeysAlsoSetPrimary_data()
{
    QTest::addColumn<int>("pasteKey");
    QTest::addColumn<bool>("primary");
    QTest::newRow("Ctrl+V") << 0 << false;
    QTest::newRow("Shift+Ins") << 1 << true;
    QTest::newRow("F9") << 2 << false;
    QTest::newRow("Shift+F9") << 3 << false;
    QTest::newRow("Shift+Alt+Ins") << 4 << true;
    QTest::newRow("Alt+V") << 5 << false;
}

void TestPasteEngine::shiftInsertKeysAlsoSetPrimary()
{
    QFETCH(int, pasteKey);
    QFETCH(bool, primary);

    for (const bool paste : {false, true}) {
        Rig rig;
        rig.settings.autoPastePasteKey = pasteKey;
        if (paste)
            rig.engine->autoPaste(u"ソ表"_s, PasteEngine::History::Leave);
        else
            rig.engine->copy(u"ソ表"_s, PasteEngine::History::Leave);
        QCOMPARE(rig.desktop.clipboardText(), u"ソ表"_s);
        QCOMPARE(rig.desktop.primaryText(), primary ? u"ソ表"_s : QString());
        QCOMPARE(rig.desktop.clipboardWrites(), 1);
    }
}

void TestPasteEngine::pasteKeyRulesChooseByTheTargetsClass_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("pasteKey"); // AutoPaste.PasteKey
    QTest::addColumn<QList<PasteKeyRule>>("rules");
    QTest::addColumn<QString>("className"); // of the target; empty: it names none
    QTest::addColumn<bool>("remembered");   // the target is the window active at the hot key
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("primary");

    const QList<PasteKeyRule> shipped = shippedPasteKeyRules();
    const QString ctrlV = u"11/0 56/0 56/2 11/2"_s;
    const QString shiftInsert = u"10/0 2d/1 2d/3 10/2"_s;
    QTest::newRow("rules not in use: a terminal gets AutoPaste.PasteKey")
        << false << 0 << shipped << u"XTerm"_s << false << ctrlV << false;
    QTest::newRow("a terminal: Shift+Insert, with PRIMARY")
        << true << 0 << shipped << u"XTerm"_s << false << shiftInsert << true;
    QTest::newRow("the window active at the hot key is the one asked")
        << true << 0 << shipped << u"kitty"_s << true << shiftInsert << true;
    QTest::newRow("another program: AutoPaste.PasteKey")
        << true << 0 << shipped << u"firefox"_s << false << ctrlV << false;
    QTest::newRow("no class: AutoPaste.PasteKey")
        << true << 0 << shipped << QString() << false << ctrlV << false;
    QTest::newRow("a rule back to Ctrl+V; the copy already set PRIMARY")
        << true << 1 << QList<PasteKeyRule>{{u"emacs"_s, 0}} << u"Emacs"_s << false << ctrlV
        << true;
    QTest::newRow("a rule with no paste key") << true << 0 << QList<PasteKeyRule>{{u"emacs"_s, -1}}
                                              << u"Emacs"_s << false << QString() << false;
}

void TestPasteEngine::pasteKeyRulesChooseByTheTargetsClass()
{
    QFETCH(bool, enabled);
    QFETCH(int, pasteKey);
    QFETCH(QList<PasteKeyRule>, rules);
    QFETCH(QString, className);
    QFETCH(bool, remembered);
    QFETCH(QString, events);
    QFETCH(bool, primary);

    Rig rig;
    rig.settings.autoPastePasteKey = pasteKey;
    rig.settings.pasteKeyRulesEnabled = enabled;
    rig.settings.pasteKeyRules = rules;
    const NativeWindow target = remembered ? Browser : Editor;
    if (!className.isEmpty())
        rig.desktop.setWindowClass(target, {className.toLower(), className});
    if (remembered) {
        rig.desktop.setCurrentWindow(Browser);
        rig.engine->rememberTarget();
    }

    QCOMPARE(rig.engine->autoPaste(u"(^_^)"_s, PasteEngine::History::Leave), PasteOutcome::Pasted);
    QCOMPARE(sentEvents(rig.desktop), events);
    QCOMPARE(rig.desktop.clipboardText(), u"(^_^)"_s);
    QCOMPARE(rig.desktop.primaryText(), primary ? u"(^_^)"_s : QString());
    QCOMPARE(rig.desktop.activationRequests(), QList<NativeWindow>{target});
    // Without the rules the program asks nothing more of the desktop than it always has.
    const QString classQuery = u"class 0x"_s + QString::number(target, 16);
    QCOMPARE(rig.desktop.journal().contains(classQuery), enabled);
}

void TestPasteEngine::pasteKeyRuleStepsComeInOrder()
{
    // PRIMARY is set before the target is activated: a target may paste as soon as it has the
    // keys, and asks for the selection then.
    Rig rig;
    rig.settings.pasteKeyRulesEnabled = true;
    rig.desktop.setWindowClass(Editor, {u"xterm"_s, u"XTerm"_s});
    QCOMPARE(rig.engine->autoPaste(u"(^_^)"_s, PasteEngine::History::Record), PasteOutcome::Pasted);
    const QStringList expected = {u"clipboard (^_^)"_s,
                                  u"history (^_^)"_s,
                                  u"walk"_s,
                                  u"class 0x2a"_s,
                                  u"clipboard+primary (^_^)"_s,
                                  u"activate 0x2a"_s,
                                  u"wait modifiers 2000"_s,
                                  u"key 0x10 down"_s,
                                  u"key 0x2d down extended"_s,
                                  u"key 0x2d up extended"_s,
                                  u"key 0x10 up"_s,
                                  u"fetch"_s};
    QCOMPARE(rig.desktop.journal(), expected);
}

void TestPasteEngine::stepsComeInOrderAndTheLoopRunsDuringTheWait()
{
    Rig rig;
    rig.settings.autoPasteInterval = 60;
    QElapsedTimer clock;
    qint64 activatedAt = -1;
    qint64 firstKeyAt = -1;
    rig.desktop.setObserver([&](const QString &entry) {
        if (entry.startsWith(u"activate"_s))
            activatedAt = clock.elapsed();
        else if (entry.startsWith(u"key"_s) && firstKeyAt < 0)
            firstKeyAt = clock.elapsed();
    });
    // Runs at the first turn of the event loop, which must come during the wait.
    QTimer::singleShot(0, [&rig] { rig.desktop.note(u"event loop"_s); });

    clock.start();
    QCOMPARE(rig.engine->autoPaste(u"(^_^)"_s, PasteEngine::History::Record), PasteOutcome::Pasted);
    const QStringList expected = {
        u"clipboard (^_^)"_s, u"history (^_^)"_s,       u"walk"_s,          u"activate 0x2a"_s,
        u"event loop"_s,      u"wait modifiers 2000"_s, u"key 0x11 down"_s, u"key 0x56 down"_s,
        u"key 0x56 up"_s,     u"key 0x11 up"_s,         u"fetch"_s};
    QCOMPARE(rig.desktop.journal(), expected);
    QCOMPARE(rig.desktop.activationTimeouts(), QList<int>{PasteEngine::ActivationTimeoutMs});
    QVERIFY2(firstKeyAt - activatedAt >= 60,
             qPrintable(u"keys %1 ms after the activation"_s.arg(firstKeyAt - activatedAt)));
}

void TestPasteEngine::stayOnTopWindowsComeToTheFrontFirst_data()
{
    QTest::addColumn<bool>("onTop");
    QTest::newRow("kept on top") << true;
    QTest::newRow("normal") << false;
}

void TestPasteEngine::stayOnTopWindowsComeToTheFrontFirst()
{
    QFETCH(bool, onTop);
    Rig rig;
    StayOnTopWindows windows(rig.desktop, onTop);
    rig.engine->setProgramWindows(&windows);
    QCOMPARE(rig.engine->PasteToPreviousWindow(), PasteOutcome::Pasted);
    const QStringList journal = rig.desktop.journal();
    QCOMPARE(journal.mid(0, onTop ? 3 : 2),
             onTop ? QStringList({u"hand back"_s, u"front"_s, u"walk"_s})
                   : QStringList({u"hand back"_s, u"walk"_s}));
    QCOMPARE(journal.count(u"front"_s), onTop ? 1 : 0);
}

void TestPasteEngine::failuresSendNoKeys_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("keysSent");
    // What the engine logs; the backends say themselves why an activation or the keys failed.
    QTest::addColumn<QString>("warning");

    QTest::newRow("no window below ours")
        << u"no target"_s << int(PasteOutcome::NoTarget) << 0
        << u"Hanapot: no window to paste into; the text stays on the clipboard"_s;
    QTest::newRow("activation refused")
        << u"activation"_s << int(PasteOutcome::ActivationFailed) << 0 << QString();
    QTest::newRow("focus moves away during the wait")
        << u"focus lost"_s << int(PasteOutcome::FocusLost) << 0
        << u"Hanapot: window 0x2a lost the focus before the paste; no keys were sent"_s;
    QTest::newRow("keys cannot be synthesised")
        << u"keys"_s << int(PasteOutcome::KeysFailed) << 0 << QString();
    // The desktop has no way to send keys: the user pastes, told so; nothing is activated.
    QTest::newRow("no way to send keys")
        << u"no keys"_s << int(PasteOutcome::KeysUnavailable) << 0 << QString();
    QTest::newRow("keys refused when first asked")
        << u"keys refused"_s << int(PasteOutcome::KeysUnavailable) << 0 << QString();
    // Not a failure: after the bounded wait for the user's modifiers the keys go out, and the
    // backend lets go of the held ones for them.
    QTest::newRow("modifiers still held")
        << u"modifiers"_s << int(PasteOutcome::Pasted) << 4 << QString();
}

void TestPasteEngine::failuresSendNoKeys()
{
    QFETCH(QString, failure);
    QFETCH(int, outcome);
    QFETCH(int, keysSent);
    QFETCH(QString, warning);

    Rig rig;
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    if (failure == u"no target"_s)
        rig.desktop.setPreviousWindow(std::nullopt);
    else if (failure == u"activation"_s)
        rig.desktop.setActivationSucceeds(false);
    else if (failure == u"keys"_s)
        rig.desktop.setKeysSucceed(false);
    else if (failure == u"no keys"_s)
        rig.desktop.setKeyAvailability(FakePastePlatform::KeyAvailability::None);
    else if (failure == u"keys refused"_s)
        rig.desktop.setKeyAvailability(FakePastePlatform::KeyAvailability::RefusedWhenAsked);
    else if (failure == u"modifiers"_s)
        rig.desktop.setModifiersReleased(false);
    else if (failure == u"focus lost"_s)
        QTimer::singleShot(0, [&rig] { rig.desktop.setFocusWindow(0x77); });

    QCOMPARE(int(rig.engine->autoPaste(u"(^_^)"_s, PasteEngine::History::Record)), outcome);
    QCOMPARE(rig.desktop.sentKeys().size(), keysSent);
    // The text is on the clipboard and in the history whatever became of the paste.
    QCOMPARE(rig.desktop.clipboardText(), u"(^_^)"_s);
    QCOMPARE(rig.history, QStringList{u"(^_^)"_s});
    if (failure == u"no target"_s || failure == u"no keys"_s)
        QVERIFY(rig.desktop.activationRequests().isEmpty());

    // A failed paste leaves the engine ready for the next one.
    QVERIFY(!rig.engine->isBusy());
    rig.desktop.setPreviousWindow(Editor);
    rig.desktop.setActivationSucceeds(true);
    rig.desktop.setKeysSucceed(true);
    rig.desktop.setModifiersReleased(true);
    rig.desktop.setKeyAvailability(FakePastePlatform::KeyAvailability::Available);
    QCOMPARE(rig.engine->autoPaste(u"(>_<)"_s, PasteEngine::History::Record), PasteOutcome::Pasted);
    QCOMPARE(rig.desktop.sentKeys().size(), keysSent + 4);
}

void TestPasteEngine::enterWaitsUntilTheTargetHasFetchedTheText_data()
{
    QTest::addColumn<int>("pasteKey");
    // What happens once the paste keys are out: "fetch during keys" (the target has asked for the
    // text by the time send() returns), "fetch later" (it asks at the next turn of the event
    // loop), "no fetch", "fetch, focus moves", "engine destroyed".
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("journal"); // from the last paste key on
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("minimumMs"); // from the last paste key to Enter

    const QStringList enter = {u"key 0xd down"_s, u"key 0xd up"_s};
    const QStringList ctrlUp = {u"key 0x11 up"_s};
    const QStringList fetched = ctrlUp + QStringList{u"fetch"_s};
    const int pasted = int(PasteOutcome::Pasted);
    QTest::newRow("fetched with the keys")
        << 0 << u"fetch during keys"_s << fetched + enter << pasted << PasteEngine::FetchSettleMs;
    QTest::newRow("fetched after the keys")
        << 0 << u"fetch later"_s << fetched + enter << pasted << PasteEngine::FetchSettleMs;
    QTest::newRow("Shift+Ins, fetched after the keys")
        << 1 << u"fetch later"_s << QStringList{u"key 0x10 up"_s, u"fetch"_s} + enter << pasted
        << PasteEngine::FetchSettleMs;
    // A target whose paste key does nothing: Enter comes all the same, after the bounded wait.
    QTest::newRow("never fetched")
        << 0 << u"no fetch"_s << ctrlUp + enter << pasted << PasteEngine::FetchTimeoutMs;
    // No paste key, nothing to fetch: Enter at once.
    QTest::newRow("Enter alone") << 9 << u"no fetch"_s << enter << pasted << 0;
    QTest::newRow("focus moves before Enter")
        << 0 << u"fetch, focus moves"_s << fetched << int(PasteOutcome::FocusLost) << 0;
    QTest::newRow("engine destroyed before Enter")
        << 0 << u"engine destroyed"_s << ctrlUp << int(PasteOutcome::Interrupted) << 0;
}

void TestPasteEngine::enterWaitsUntilTheTargetHasFetchedTheText()
{
    QFETCH(int, pasteKey);
    QFETCH(QString, target);
    QFETCH(QStringList, journal);
    QFETCH(int, outcome);
    QFETCH(int, minimumMs);

    Rig rig;
    rig.settings.autoPastePasteKey = pasteKey;
    rig.settings.autoPasteReturnKey = true;
    if (target != u"fetch during keys"_s)
        rig.desktop.setTargetFetches(FakePastePlatform::TargetFetches::OnlyWhenTold);
    if (target == u"no fetch"_s && pasteKey != 9)
        QTest::ignoreMessage(QtInfoMsg, "Hanapot: the window did not fetch the text within 1000 "
                                        "ms; Enter follows anyway");
    if (target == u"fetch, focus moves"_s)
        QTest::ignoreMessage(QtWarningMsg, "Hanapot: window 0x2a lost the focus after the "
                                           "paste; Enter was not sent");

    // The last paste key event; then whatever the target does comes at the next turn of the
    // event loop, which is the engine's wait.
    const QString lastPasteKey = pasteKey == 1 ? u"key 0x10 up"_s : u"key 0x11 up"_s;
    QElapsedTimer clock;
    qint64 lastPasteKeyAt = -1;
    qint64 enterAt = -1;
    rig.desktop.setObserver([&](const QString &entry) {
        if (entry == lastPasteKey) {
            lastPasteKeyAt = clock.elapsed();
            QTimer::singleShot(0, [&rig, target] {
                if (target == u"fetch later"_s || target == u"fetch, focus moves"_s)
                    rig.desktop.fetchText();
                if (target == u"fetch, focus moves"_s)
                    rig.desktop.setFocusWindow(0x77);
                if (target == u"engine destroyed"_s)
                    rig.engine.reset();
            });
        } else if (entry == u"key 0xd down"_s) {
            enterAt = clock.elapsed();
        }
    });

    clock.start();
    PasteEngine *engine = rig.engine.get();
    QCOMPARE(int(engine->autoPaste(u"(^_^)"_s, PasteEngine::History::Record)), outcome);
    const QStringList all = rig.desktop.journal();
    const qsizetype from =
        pasteKey == 9 ? all.indexOf(u"wait modifiers 2000"_s) + 1 : all.indexOf(lastPasteKey);
    QCOMPARE(all.mid(from), journal);
    if (journal.endsWith(u"key 0xd up"_s)) {
        const qint64 since = pasteKey == 9 ? 0 : enterAt - lastPasteKeyAt;
        QVERIFY2(since >= minimumMs, qPrintable(u"Enter %1 ms after the paste keys"_s.arg(since)));
    }
    // Every Enter that went out went to the editor.
    for (const auto &key : rig.desktop.sentKeys())
        QCOMPARE(key.focus, std::optional<NativeWindow>(Editor));
}

void TestPasteEngine::secondRequestDuringAPasteIsRefusedWhole()
{
    Rig rig;
    rig.settings.autoPasteInterval = 20;
    bool busyDuringWait = false;
    PasteOutcome secondUse = PasteOutcome::Pasted;
    PasteOutcome secondPaste = PasteOutcome::Pasted;
    bool copied = true;
    for (int refused = 0; refused < 3; ++refused)
        QTest::ignoreMessage(QtWarningMsg,
                             "Hanapot: a paste is still on its way; the new request is dropped");
    // During the first paste's wait, the way a timer or the hot key would come in.
    QTimer::singleShot(0, [&] {
        busyDuringWait = rig.engine->isBusy();
        secondUse = rig.engine->autoPaste(u"second"_s, PasteEngine::History::Record);
        copied = rig.engine->copy(u"third"_s, PasteEngine::History::Record);
        secondPaste = rig.engine->PasteToPreviousWindow();
    });

    QCOMPARE(rig.engine->autoPaste(u"first"_s, PasteEngine::History::Record), PasteOutcome::Pasted);
    QVERIFY(busyDuringWait);
    QCOMPARE(secondUse, PasteOutcome::Busy);
    QVERIFY(!copied);
    QCOMPARE(secondPaste, PasteOutcome::Busy);
    // The first target pastes the first text, once; nothing of the others happened.
    QCOMPARE(rig.desktop.clipboardText(), u"first"_s);
    QCOMPARE(rig.desktop.clipboardWrites(), 1);
    QCOMPARE(rig.history, QStringList{u"first"_s});
    QCOMPARE(rig.desktop.activationRequests().size(), 1);
    QCOMPARE(keyEntries(rig.desktop.journal()).size(), 4);

    // Once the keys are out, the next use goes through.
    QVERIFY(!rig.engine->isBusy());
    QCOMPARE(rig.engine->autoPaste(u"second"_s, PasteEngine::History::Record),
             PasteOutcome::Pasted);
    QCOMPARE(rig.history, (QStringList{u"first"_s, u"second"_s}));
    QCOMPARE(keyEntries(rig.desktop.journal()).size(), 8);
}

void TestPasteEngine::engineDestroyedDuringTheWaitSendsNothing()
{
    Rig rig;
    rig.settings.autoPasteInterval = 20;
    QTimer::singleShot(0, [&rig] { rig.engine.reset(); });
    PasteEngine *engine = rig.engine.get();
    QCOMPARE(engine->PasteToPreviousWindow(), PasteOutcome::Interrupted);
    QVERIFY(!rig.engine);
    QVERIFY(keyEntries(rig.desktop.journal()).isEmpty());
}

void TestPasteEngine::rememberedTargetTakesThePaste_data()
{
    // The hot key is pressed while `current` is active (0: none that could take a paste); the
    // menu opens; meanwhile the window walk has come to name the editor. Then an entry is chosen.
    QTest::addColumn<NativeWindow>("current");
    QTest::addColumn<bool>("stillFit");      // the window can still take the text at the paste
    QTest::addColumn<bool>("forgotten");     // forgetTarget() came before the choice
    QTest::addColumn<QStringList>("lookup"); // the journal between the history and activation
    QTest::addColumn<NativeWindow>("target");

    QTest::newRow("the window active at the key, not the one the walk finds now")
        << Browser << true << false << QStringList{u"check 0x3b"_s} << Browser;
    QTest::newRow("gone or minimised since: the window the user left")
        << Browser << false << false << QStringList{u"check 0x3b"_s, u"walk"_s} << Editor;
    QTest::newRow("none was found at the key: the walk")
        << NativeWindow{0} << true << false << QStringList{u"walk"_s} << Editor;
    QTest::newRow("forgotten: the walk")
        << Browser << true << true << QStringList{u"walk"_s} << Editor;
}

void TestPasteEngine::rememberedTargetTakesThePaste()
{
    QFETCH(NativeWindow, current);
    QFETCH(bool, stillFit);
    QFETCH(bool, forgotten);
    QFETCH(QStringList, lookup);
    QFETCH(NativeWindow, target);

    Rig rig;
    if (current != 0)
        rig.desktop.setCurrentWindow(current);
    rig.engine->rememberTarget();
    // The menu is open: the user does not touch the window, but it may go away meanwhile.
    if (!stillFit) {
        rig.desktop.setCanTakePaste(Browser, false);
        QTest::ignoreMessage(QtInfoMsg, "Hanapot: window 0x3b can no longer take the text; "
                                        "looking for the window the user left");
    }
    if (forgotten)
        rig.engine->forgetTarget();

    QCOMPARE(rig.engine->autoPaste(u"(^_^)"_s, PasteEngine::History::Record), PasteOutcome::Pasted);
    const QStringList expected =
        QStringList{u"current"_s, u"clipboard (^_^)"_s, u"history (^_^)"_s} + lookup +
        QStringList{u"activate "_s + u"0x"_s + QString::number(target, 16),
                    u"wait modifiers 2000"_s,
                    u"key 0x11 down"_s,
                    u"key 0x56 down"_s,
                    u"key 0x56 up"_s,
                    u"key 0x11 up"_s,
                    u"fetch"_s};
    QCOMPARE(rig.desktop.journal(), expected);
    for (const auto &key : rig.desktop.sentKeys())
        QCOMPARE(key.focus, std::optional<NativeWindow>(target));
}

void TestPasteEngine::rememberedTargetServesOneRequest_data()
{
    // What became of the request that followed the key: "pasted", "auto-paste off" (only copied),
    // "paste only" (PasteToPreviousWindow), "refused" (another paste was still on its way).
    QTest::addColumn<QString>("first");
    QTest::newRow("pasted") << u"pasted"_s;
    QTest::newRow("auto-paste off") << u"auto-paste off"_s;
    QTest::newRow("paste only") << u"paste only"_s;
    QTest::newRow("refused") << u"refused"_s;
}

void TestPasteEngine::rememberedTargetServesOneRequest()
{
    QFETCH(QString, first);

    Rig rig;
    rig.desktop.setCurrentWindow(Browser);
    if (first == u"refused"_s) {
        // The key comes during the wait of a paste that began before it, from the main window.
        rig.settings.autoPasteInterval = 20;
        PasteOutcome during = PasteOutcome::Pasted;
        QTest::ignoreMessage(QtWarningMsg,
                             "Hanapot: a paste is still on its way; the new request is dropped");
        QTimer::singleShot(0, [&rig, &during] {
            rig.engine->rememberTarget();
            during = rig.engine->autoPaste(u"(>_<)"_s, PasteEngine::History::Record);
        });
        QCOMPARE(rig.engine->autoPaste(u"(^_^)"_s, PasteEngine::History::Record),
                 PasteOutcome::Pasted);
        QCOMPARE(during, PasteOutcome::Busy);
        // The paste that was on its way kept its own window.
        QCOMPARE(rig.desktop.activationRequests(), QList<NativeWindow>{Editor});
    } else {
        rig.engine->rememberTarget();
        rig.settings.autoPasteAutoPaste = first != u"auto-paste off"_s;
        if (first == u"paste only"_s)
            QCOMPARE(rig.engine->PasteToPreviousWindow(), PasteOutcome::Pasted);
        else
            rig.engine->autoPaste(u"(^_^)"_s, PasteEngine::History::Record);
        QCOMPARE(rig.desktop.activationRequests(), first == u"auto-paste off"_s
                                                       ? QList<NativeWindow>{}
                                                       : QList<NativeWindow>{Browser});
    }

    // The next request, from anywhere, finds its window afresh.
    rig.settings.autoPasteAutoPaste = true;
    const qsizetype before = rig.desktop.activationRequests().size();
    QCOMPARE(rig.engine->autoPaste(u"(+_+)"_s, PasteEngine::History::Record), PasteOutcome::Pasted);
    QCOMPARE(rig.desktop.activationRequests().mid(before), QList<NativeWindow>{Editor});
    QCOMPARE(rig.desktop.journal().count(u"current"_s), 1);
}

QTEST_GUILESS_MAIN(TestPasteEngine)
#include "tst_pasteengine.moc"
