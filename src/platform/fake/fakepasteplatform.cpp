/*
 * Implements the scripted desktop. One State holds both the script and the records, and the fake
 * clipboard, key injector and window system each keep a reference to it, so a call on any of them
 * lands in the same journal in call order. Tests write State through the setters and read it back
 * through the getters, and each journal entry goes to the observer right after it is appended.
 */
#include "fakepasteplatform.h"

#include <QHash>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {

namespace {

QString hex(quint64 value)
{
    // Lower-case hex without padding: 45 gives "0x2d" and 0 gives "0x0".
    return u"0x"_s + QString::number(value, 16);
}

} // namespace

QString journalEntry(const KeyStroke &stroke)
{
    // A stroke with virtualKey 0x2d, keyUp false and extended true reads "key 0x2d down extended";
    // a stroke without extended omits the suffix.
    QString entry = u"key "_s + hex(stroke.virtualKey) + (stroke.keyUp ? u" up"_s : u" down"_s);
    if (stroke.extended)
        entry += u" extended"_s;
    return entry;
}

// The only copy of the script and the records; the three fakes and FakePastePlatform all read and
// write it directly.
struct FakePastePlatform::State final {
    QStringList journal;
    std::function<void(const QString &)> observer;

    std::optional<NativeWindow> previous;
    std::optional<NativeWindow> current;
    QSet<NativeWindow> cannotTakePaste;
    std::optional<NativeWindow> focus;
    bool activationSucceeds = true;
    bool modifiersReleased = true;
    bool keysSucceed = true;
    KeyAvailability keyAvailability = KeyAvailability::Available;
    std::optional<QPoint> pointer;
    QHash<NativeWindow, WindowClass> classes;

    QString clipboard;
    QString primary;
    int clipboardWrites = 0;
    // What fetchCount() reports; it counts fetches from both send() and fetchText().
    quint64 fetches = 0;
    TargetFetches targetFetches = TargetFetches::AfterPasteKeys;
    int previousQueries = 0;
    QList<SentKey> sent;
    QList<NativeWindow> activations;
    QList<int> activationTimeouts;
    QList<int> modifierWaits;

    // The entry is in the journal before the observer runs, so an observer calling journal() sees
    // it last; an empty observer is skipped.
    void record(const QString &entry)
    {
        journal << entry;
        // A copy: the observer may replace itself.
        if (const auto notify = observer)
            notify(entry);
    }

    void fetch()
    {
        ++fetches;
        record(u"fetch"_s);
    }
};

class FakePastePlatform::FakeClipboard final : public Clipboard {
public:
    explicit FakeClipboard(State &state) : m_state(state) {}

    void setText(const QString &text, bool alsoPrimary) override
    {
        // PRIMARY keeps its earlier text when alsoPrimary is false, so primaryText() may differ
        // from text().
        m_state.clipboard = text;
        if (alsoPrimary)
            m_state.primary = text;
        ++m_state.clipboardWrites;
        m_state.record((alsoPrimary ? u"clipboard+primary "_s : u"clipboard "_s) + text);
    }
    QString text() const override { return m_state.clipboard; }
    bool hasText() const override { return !m_state.clipboard.isEmpty(); }
    // Always a count, never nullopt.
    std::optional<quint64> fetchCount() const override { return m_state.fetches; }

private:
    State &m_state;
};

class FakePastePlatform::FakeKeyInjector final : public KeyInjector {
public:
    explicit FakeKeyInjector(State &state) : m_state(state) {}

    bool send(const QList<KeyStroke> &strokes) override
    {
        // A RefusedWhenAsked script fails this first send and every later one, because the state
        // becomes None.
        if (m_state.keyAvailability == KeyAvailability::RefusedWhenAsked)
            m_state.keyAvailability = KeyAvailability::None;
        // A failed send records nothing: no sent keys, no journal entries and no fetch.
        if (!m_state.keysSucceed || m_state.keyAvailability == KeyAvailability::None)
            return false;
        bool pasteKey = false;
        for (const KeyStroke &stroke : strokes) {
            m_state.sent.append({stroke, m_state.focus});
            m_state.record(journalEntry(stroke));
            // Any stroke other than Return marks the batch as a paste. For example, Ctrl down, V
            // down, V up, Ctrl up gives four key entries and then one "fetch", while a lone Return
            // gives no fetch.
            pasteKey = pasteKey || stroke.virtualKey != vk::Return;
        }
        // At most one fetch per send, after all its strokes. An empty list records nothing and
        // still returns true.
        if (pasteKey && m_state.targetFetches == TargetFetches::AfterPasteKeys)
            m_state.fetch();
        return true;
    }

    bool waitForModifiersReleased(int timeoutMs) override
    {
        // Nothing waits here: the timeout is only recorded, and the scripted answer comes back at
        // once.
        m_state.modifierWaits << timeoutMs;
        m_state.record(u"wait modifiers "_s + QString::number(timeoutMs));
        return m_state.modifiersReleased;
    }

    // RefusedWhenAsked still counts as available until send() or prepare() turns it into None.
    bool available() const override { return m_state.keyAvailability != KeyAvailability::None; }
    // The desktop's question is put (and, scripted so, answered no) before the focus goes back.
    bool prepare() override
    {
        if (m_state.keyAvailability == KeyAvailability::RefusedWhenAsked)
            m_state.keyAvailability = KeyAvailability::None;
        return available();
    }

private:
    State &m_state;
};

class FakePastePlatform::FakeWindowSystem final : public WindowSystem {
public:
    explicit FakeWindowSystem(State &state) : m_state(state) {}

    std::optional<NativeWindow> previousWindow() override
    {
        ++m_state.previousQueries;
        m_state.record(u"walk"_s);
        return m_state.previous;
    }

    std::optional<NativeWindow> currentWindow() override
    {
        m_state.record(u"current"_s);
        return m_state.current;
    }

    bool canTakePaste(NativeWindow window) override
    {
        m_state.record(u"check "_s + hex(window));
        return !m_state.cannotTakePaste.contains(window);
    }

    bool activate(NativeWindow window, int timeoutMs) override
    {
        m_state.activations << window;
        m_state.activationTimeouts << timeoutMs;
        // The focus moves only on success; after a failed activation, the strokes of a later
        // send() are paired with the old focus.
        if (m_state.activationSucceeds)
            m_state.focus = window;
        // Journalled after the focus has changed, so an observer reacting to this entry already
        // sees the new focus.
        m_state.record(u"activate "_s + hex(window));
        return m_state.activationSucceeds;
    }

    bool isActive(NativeWindow window) override { return m_state.focus == window; }

    std::optional<QPoint> pointerPosition() override { return m_state.pointer; }

    std::optional<WindowClass> windowClass(NativeWindow window) override
    {
        m_state.record(u"class "_s + hex(window));
        // Nothing for a window whose class was never set through setWindowClass().
        return m_state.classes.contains(window) ? std::optional(m_state.classes.value(window))
                                                : std::nullopt;
    }

private:
    State &m_state;
};

// m_state is declared before the fakes, so it is built before they take their reference to it and
// destroyed after them.
FakePastePlatform::FakePastePlatform()
    : m_state(std::make_unique<State>()), m_clipboard(std::make_unique<FakeClipboard>(*m_state)),
      m_keys(std::make_unique<FakeKeyInjector>(*m_state)),
      m_windows(std::make_unique<FakeWindowSystem>(*m_state))
{
}

// Defined here, where State and the fakes are complete types, because the unique_ptr members need
// that to delete them.
FakePastePlatform::~FakePastePlatform() = default;

Clipboard &FakePastePlatform::clipboard()
{
    return *m_clipboard;
}

KeyInjector &FakePastePlatform::keyInjector()
{
    return *m_keys;
}

WindowSystem &FakePastePlatform::windowSystem()
{
    return *m_windows;
}

void FakePastePlatform::setPreviousWindow(std::optional<NativeWindow> window)
{
    m_state->previous = window;
}

void FakePastePlatform::setCurrentWindow(std::optional<NativeWindow> window)
{
    m_state->current = window;
}

void FakePastePlatform::setCanTakePaste(NativeWindow window, bool can)
{
    if (can)
        m_state->cannotTakePaste.remove(window);
    else
        m_state->cannotTakePaste.insert(window);
}

void FakePastePlatform::setActivationSucceeds(bool succeeds)
{
    m_state->activationSucceeds = succeeds;
}

void FakePastePlatform::setFocusWindow(std::optional<NativeWindow> window)
{
    m_state->focus = window;
}

std::optional<NativeWindow> FakePastePlatform::focusWindow() const
{
    return m_state->focus;
}

void FakePastePlatform::setModifiersReleased(bool released)
{
    m_state->modifiersReleased = released;
}

void FakePastePlatform::setKeyAvailability(KeyAvailability availability)
{
    m_state->keyAvailability = availability;
}

void FakePastePlatform::setKeysSucceed(bool succeed)
{
    m_state->keysSucceed = succeed;
}

void FakePastePlatform::setTargetFetches(TargetFetches when)
{
    m_state->targetFetches = when;
}

void FakePastePlatform::fetchText()
{
    m_state->fetch();
}

void FakePastePlatform::setClipboardText(const QString &text)
{
    // Neither journalled nor counted by clipboardWrites(), and PRIMARY is left untouched.
    m_state->clipboard = text;
}

void FakePastePlatform::setPointerPosition(std::optional<QPoint> position)
{
    m_state->pointer = position;
}

void FakePastePlatform::setWindowClass(NativeWindow window, const WindowClass &windowClass)
{
    // A later call for the same window replaces its class.
    m_state->classes.insert(window, windowClass);
}

void FakePastePlatform::setObserver(std::function<void(const QString &)> observer)
{
    m_state->observer = std::move(observer);
}

QStringList FakePastePlatform::journal() const
{
    return m_state->journal;
}

void FakePastePlatform::note(const QString &entry)
{
    // Goes through record(), so the observer also sees a test's own entries.
    m_state->record(entry);
}

QList<FakePastePlatform::SentKey> FakePastePlatform::sentKeys() const
{
    return m_state->sent;
}

QList<KeyStroke> FakePastePlatform::sentStrokes() const
{
    QList<KeyStroke> strokes;
    for (const SentKey &key : m_state->sent)
        strokes << key.stroke;
    return strokes;
}

QList<NativeWindow> FakePastePlatform::activationRequests() const
{
    return m_state->activations;
}

int FakePastePlatform::previousWindowQueries() const
{
    return m_state->previousQueries;
}

QString FakePastePlatform::clipboardText() const
{
    return m_state->clipboard;
}

QString FakePastePlatform::primaryText() const
{
    return m_state->primary;
}

int FakePastePlatform::clipboardWrites() const
{
    return m_state->clipboardWrites;
}

QList<int> FakePastePlatform::modifierWaits() const
{
    return m_state->modifierWaits;
}

QList<int> FakePastePlatform::activationTimeouts() const
{
    return m_state->activationTimeouts;
}

} // namespace hanapot::platform
