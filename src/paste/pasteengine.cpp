#include "pasteengine.h"

#include "core/eventloopwait.h"
#include "core/settings.h"
#include "paste/pastekeys.h"

#include <algorithm>
#include <utility>

namespace hanapot {

namespace {

// Marks the engine busy for one paste. The engine may be gone when the paste returns.
class BusyScope final {
public:
    BusyScope(bool &busy, std::shared_ptr<bool> alive) : m_busy(busy), m_alive(std::move(alive))
    {
        m_busy = true;
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
    ~BusyScope()
    {
        if (*m_alive)
            m_busy = false;
    }

    bool engineAlive() const noexcept { return *m_alive; }

private:
    bool &m_busy;
    std::shared_ptr<bool> m_alive;
};

unsigned long long windowNumber(platform::NativeWindow window)
{
    return static_cast<unsigned long long>(window);
}

} // namespace

PasteEngine::PasteEngine(platform::Clipboard &clipboard, platform::KeyInjector &keys,
                         platform::WindowSystem &windows, const TSettings &settings,
                         AddToHistoryFn addToHistory)
    : m_clipboard(clipboard), m_keys(keys), m_windows(windows), m_settings(settings),
      m_addToHistory(std::move(addToHistory))
{
}

PasteEngine::~PasteEngine()
{
    *m_alive = false;
}

bool PasteEngine::copy(const QString &text, History history)
{
    if (m_busy) {
        qWarning("Hanapot: a paste is still on its way; the new request is dropped");
        return false;
    }
    m_clipboard.setText(text, pasteKeyReadsPrimary(m_settings.autoPastePasteKey));
    if (history == History::Record && m_addToHistory)
        m_addToHistory(text);
    return true;
}

PasteOutcome PasteEngine::autoPaste(const QString &text, History history)
{
    // A remembered window belongs to this request alone, whatever becomes of it.
    const std::optional<platform::NativeWindow> remembered =
        std::exchange(m_rememberedTarget, std::nullopt);
    if (!copy(text, history))
        return PasteOutcome::Busy;
    if (!m_settings.autoPasteAutoPaste)
        return PasteOutcome::CopiedOnly;
    return pasteInto(remembered);
}

PasteOutcome PasteEngine::PasteToPreviousWindow()
{
    return pasteInto(std::exchange(m_rememberedTarget, std::nullopt));
}

PasteOutcome PasteEngine::pasteInto(std::optional<platform::NativeWindow> remembered)
{
    if (m_busy) {
        qWarning("Hanapot: a paste is still on its way; the new request is dropped");
        return PasteOutcome::Busy;
    }
    const BusyScope busy(m_busy, m_alive);
    // The settings as they are now: the waits below run the event loop.
    const int interval = std::max(m_settings.autoPasteInterval, 0);
    const bool returnKey = m_settings.autoPasteReturnKey;

    // A desktop that asks the user before the program may send keys asks now, while the
    // program's window is still up and before the window the keys are for has the focus.
    const bool keysReady = m_keys.prepare();
    if (!busy.engineAlive())
        return PasteOutcome::Interrupted;
    if (m_programWindows != nullptr) {
        m_programWindows->handFocusBack();
        if (!busy.engineAlive())
            return PasteOutcome::Interrupted;
        if (m_programWindows->windowsKeptOnTop())
            m_programWindows->bringProgramToFront();
    }
    // Without a way to send keys the user pastes; the window they were in gets the focus back
    // from the desktop as the program's window closes.
    if (!m_keys.available()) {
        qInfo("Hanapot: keys cannot be sent on this desktop; the text waits on the clipboard");
        return PasteOutcome::KeysUnavailable;
    }
    if (!keysReady)
        return PasteOutcome::KeysFailed;

    // The window that was active at the hot key, while it can still take the text; the menu
    // that opened since is ours and never a target.
    std::optional<platform::NativeWindow> target;
    if (remembered) {
        if (m_windows.canTakePaste(*remembered))
            target = remembered;
        else
            qInfo("Hanapot: window 0x%llx can no longer take the text; looking for the window the "
                  "user left",
                  windowNumber(*remembered));
    }
    if (!target)
        target = m_windows.previousWindow();
    if (!target) {
        qWarning("Hanapot: no window to paste into; the text stays on the clipboard");
        return PasteOutcome::NoTarget;
    }
    // The paste key may depend on the program the target belongs to. A key that pastes the
    // PRIMARY selection needs the text there as well, which the copy did not put there when
    // AutoPaste.PasteKey reads the clipboard.
    const int pasteKey = m_settings.pasteKeyRulesEnabled
                             ? pasteKeyForWindow(m_settings, m_windows.windowClass(*target))
                             : m_settings.autoPastePasteKey;
    if (pasteKeyReadsPrimary(pasteKey) && !pasteKeyReadsPrimary(m_settings.autoPastePasteKey))
        m_clipboard.setText(m_clipboard.text(), /*alsoPrimary=*/true);
    const QList<platform::KeyStroke> pasteKeys = pasteKeyStrokes(pasteKey, /*returnKey=*/false);
    // The backend says why when it fails.
    const bool active = m_windows.activate(*target, ActivationTimeoutMs);
    if (!busy.engineAlive())
        return PasteOutcome::Interrupted;
    if (!active)
        return PasteOutcome::ActivationFailed;

    // The target gets a moment to take the focus in. The event loop runs meanwhile: the
    // program repaints, and a program still fetching an earlier text from us gets its answer.
    if (waitRunningEventLoop(interval) != WaitResult::Done || !busy.engineAlive())
        return PasteOutcome::Interrupted;

    // A Shift still held from the hot key would turn Ctrl+V into Shift+Ctrl+V. The user gets a
    // moment to let go; after that the keys are sent with the held ones let go of meanwhile.
    if (!m_keys.waitForModifiersReleased(ModifierReleaseTimeoutMs))
        qInfo("Hanapot: modifier keys are still held down; they are let go of for the paste keys");
    if (!busy.engineAlive())
        return PasteOutcome::Interrupted;

    // Keys sent after the focus has moved on would land in whatever window has it now.
    if (!m_windows.isActive(*target)) {
        qWarning("Hanapot: window 0x%llx lost the focus before the paste; no keys were sent",
                 windowNumber(*target));
        return PasteOutcome::FocusLost;
    }
    const std::optional<quint64> fetchedBefore = m_clipboard.fetchCount();
    // A desktop may turn out to refuse keys only when asked (the user declined the portal's
    // question): that is no failure of this paste, the user pastes.
    if (!pasteKeys.isEmpty() && !m_keys.send(pasteKeys))
        return m_keys.available() ? PasteOutcome::KeysFailed : PasteOutcome::KeysUnavailable;
    if (!returnKey)
        return PasteOutcome::Pasted;

    // The target asks us for the text only once the paste key has reached it, and takes the
    // answer in after that. Enter sent at once could overtake it: a terminal would run an empty
    // line and leave the text waiting on the next one.
    if (!pasteKeys.isEmpty() && fetchedBefore) {
        const auto fetched = [this, &busy, &fetchedBefore] {
            return !busy.engineAlive() || m_clipboard.fetchCount() != fetchedBefore;
        };
        const WaitResult wait = pollRunningEventLoop(fetched, FetchTimeoutMs);
        if (wait == WaitResult::Interrupted || !busy.engineAlive())
            return PasteOutcome::Interrupted;
        if (wait == WaitResult::TimedOut)
            qInfo("Hanapot: the window did not fetch the text within %d ms; Enter follows anyway",
                  FetchTimeoutMs);
        else if (waitRunningEventLoop(FetchSettleMs) != WaitResult::Done || !busy.engineAlive())
            return PasteOutcome::Interrupted;
        if (!m_windows.isActive(*target)) {
            qWarning("Hanapot: window 0x%llx lost the focus after the paste; Enter was not sent",
                     windowNumber(*target));
            return PasteOutcome::FocusLost;
        }
    }
    if (!m_keys.send(returnKeyStrokes()))
        return PasteOutcome::KeysFailed;
    return PasteOutcome::Pasted;
}

void PasteEngine::rememberTarget()
{
    m_rememberedTarget = m_windows.currentWindow();
}

void PasteEngine::forgetTarget()
{
    m_rememberedTarget.reset();
}

} // namespace hanapot
