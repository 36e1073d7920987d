#pragma once

#include "platform/clipboard.h"
#include "platform/keyinjector.h"
#include "platform/windowsystem.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace hanapot {

struct TSettings;

// What the program's windows do for the paste. The main window implements it.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;

    // True while the program's windows are kept above all others: the mini window's
    // stay-on-top style, which follows Window.StayOnTop but is dropped while a dialog is open.
    virtual bool windowsKeptOnTop() const = 0;
    // Called before the focus is handed back while the windows are kept on top: brings the
    // program itself to the front. The window walk skips the program's windows wherever they
    // stand, so on X11 this may do little; it is the place for whatever a desktop needs first.
    virtual void bringProgramToFront() = 0;
    // Called once the text is on the clipboard, before the focus is handed back: closes the
    // program's window that was opened for the choice (the hot-key menu's palette, the search
    // window) if it is still up. Where the desktop gives the focus back only when that window
    // closes (Wayland), the clipboard could be set only while it had the focus, so it stays up
    // until now.
    virtual void handFocusBack() {}

protected:
    ProgramWindows() = default;
    ProgramWindows(const ProgramWindows &) = default;
    ProgramWindows &operator=(const ProgramWindows &) = default;
};

// How a paste ended. Every outcome but Pasted and CopiedOnly is also logged.
enum class PasteOutcome {
    Pasted,           // the paste keys (if the settings name any) went to the previous window
    CopiedOnly,       // auto-paste is off: the text is on the clipboard, nothing more
    Busy,             // refused, because a paste was still on its way; nothing was done
    NoTarget,         // there is no window to paste into; the text is on the clipboard
    ActivationFailed, // the previous window could not be made active; no keys were sent
    FocusLost,        // the focus left the previous window during a wait; no further keys were sent
    KeysFailed,       // the keys (or the Enter after them) could not be synthesised
    KeysUnavailable,  // the desktop offers no way to synthesise keys; the text is on the clipboard
    Interrupted,      // the program began to end during the wait; no keys were sent
};

// Copying an item and auto-pasting it into the window the user was working in.
//
// A paste hands the focus back, waits AutoPaste.Interval with the event loop running (a target
// may still be asking us for an earlier text) and then sends the paste keys. Enter, when asked
// for, follows once the target has fetched the text from us (or after FetchTimeoutMs). The
// user's input stays queued meanwhile, as it did when the old program slept. A request that
// reaches the engine in some other way while a paste is on its way (a timer, the hot key) is
// refused whole: it would replace the clipboard's text before the first target has pasted it.
class PasteEngine final {
public:
    // AddToHistory: records a used text at the top of the history.
    using AddToHistoryFn = std::function<void(const QString &text)>;
    enum class History { Record, Leave };

    // How long the previous window may take to become active.
    static constexpr int ActivationTimeoutMs = 1000;
    // How long we wait for the user to let go of Shift, Ctrl, Alt and Super. Keys still held
    // then are let go of for the paste keys and pressed again after them.
    static constexpr int ModifierReleaseTimeoutMs = 2000;
    // With AutoPaste.ReturnKey, Enter waits until the target has fetched the text, since a target
    // that got Enter first would act on it before the text is in. How long it waits at most (a
    // target may not paste at all on the chosen keys), and how long it then leaves the target to
    // take in the answer before Enter follows.
    static constexpr int FetchTimeoutMs = 1000;
    static constexpr int FetchSettleMs = 50;

    // The engine keeps references to all of these; they must outlive it. `settings` is read
    // afresh at every use.
    PasteEngine(platform::Clipboard &clipboard, platform::KeyInjector &keys,
                platform::WindowSystem &windows, const TSettings &settings,
                AddToHistoryFn addToHistory);
    PasteEngine(const PasteEngine &) = delete;
    PasteEngine &operator=(const PasteEngine &) = delete;
    ~PasteEngine();

    // The stay-on-top step; none by default. Not owned.
    void setProgramWindows(ProgramWindows *windows) noexcept { m_programWindows = windows; }

    // Copy: puts `text` on the clipboard (and on the PRIMARY selection when the paste key is one
    // of the Shift+Insert ones), then AddToHistory when `history` says so. False, with nothing
    // done, while a paste is on its way.
    bool copy(const QString &text, History history);

    // Use: copy, then PasteToPreviousWindow when AutoPaste.AutoPaste is on.
    PasteOutcome autoPaste(const QString &text, History history);

    // Hands the focus back to the previous window and sends the paste keys of AutoPaste.PasteKey
    // (and Enter with AutoPaste.ReturnKey). The text must be on the clipboard already. While the
    // paste-key rules are in use, the rule for the target window's class chooses the paste key
    // instead (pasteKeyForWindow()), and a key that pastes PRIMARY gets the text there too.
    PasteOutcome PasteToPreviousWindow();

    // Keeps the window the user is working in now (WindowSystem::currentWindow()) as the target
    // of the next request to autoPaste() or PasteToPreviousWindow(), so that what opens in
    // between (the hot-key menu) cannot become it. That request takes it whatever becomes of the
    // request (refused, auto-paste off); its paste checks first that the window can still take
    // the text, and looks for the previous window as usual when it cannot. forgetTarget() drops
    // it unused (the menu closed without a choice).
    void rememberTarget();
    void forgetTarget();

    // True from the start of a paste until its keys have been sent (or it has given up).
    bool isBusy() const noexcept { return m_busy; }

private:
    PasteOutcome pasteInto(std::optional<platform::NativeWindow> remembered);

    platform::Clipboard &m_clipboard;
    platform::KeyInjector &m_keys;
    platform::WindowSystem &m_windows;
    const TSettings &m_settings;
    AddToHistoryFn m_addToHistory;
    ProgramWindows *m_programWindows = nullptr;
    bool m_busy = false;
    std::optional<platform::NativeWindow> m_rememberedTarget;
    // Cleared by the destructor. A paste waits with the event loop running, and whatever runs
    // meanwhile may destroy the engine; the paste checks this before touching it again.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace hanapot
