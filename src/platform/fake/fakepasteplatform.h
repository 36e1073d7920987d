#pragma once

#include "platform/clipboard.h"
#include "platform/keyinjector.h"
#include "platform/windowsystem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace hanapot::platform {

// A scripted desktop for tests: a clipboard, a window walk and a keyboard that record every call
// in one journal, in the order the calls came, and answer as the test has set them up.
//
// Journal entries:
//   "clipboard <text>"              setText without PRIMARY
//   "clipboard+primary <text>"      setText with PRIMARY
//   "walk"                          previousWindow()
//   "current"                       currentWindow()
//   "check 0x<window>"              canTakePaste()
//   "class 0x<window>"              windowClass()
//   "activate 0x<window>"           activate()
//   "wait modifiers <ms>"           waitForModifiersReleased()
//   "key 0x<vk> down|up [extended]" one event of send(), in order
//   "fetch"                         the target fetched the text from us (fetchText())
//   anything a test adds with note()
class FakePastePlatform final {
public:
    // One event that send() delivered, and the window that had the focus then.
    struct SentKey final {
        KeyStroke stroke;
        std::optional<NativeWindow> focus;
        friend bool operator==(const SentKey &, const SentKey &) = default;
    };

    FakePastePlatform();
    FakePastePlatform(const FakePastePlatform &) = delete;
    FakePastePlatform &operator=(const FakePastePlatform &) = delete;
    ~FakePastePlatform();

    Clipboard &clipboard();
    KeyInjector &keyInjector();
    WindowSystem &windowSystem();

    // --- Script -------------------------------------------------------------------------
    // What previousWindow() finds; none at first.
    void setPreviousWindow(std::optional<NativeWindow> window);
    // What currentWindow() finds, the window active at this moment; none at first.
    void setCurrentWindow(std::optional<NativeWindow> window);
    // Whether canTakePaste() accepts the window (it has not gone away, is not minimised); every
    // window is at first.
    void setCanTakePaste(NativeWindow window, bool can);
    // Whether activate() succeeds (it then makes the window the focused one); true at first.
    void setActivationSucceeds(bool succeeds);
    // Moves the focus, as the user or another program would.
    void setFocusWindow(std::optional<NativeWindow> window);
    std::optional<NativeWindow> focusWindow() const;
    // What waitForModifiersReleased() answers; true at first.
    void setModifiersReleased(bool released);
    // Whether send() succeeds; true at first. A failing send() delivers nothing.
    void setKeysSucceed(bool succeed);
    // Whether the desktop has a way to send keys at all (KeyInjector::available()). Available at
    // first; RefusedWhenAsked: available until the first send(), which fails and leaves none, as
    // when the user declines the desktop's question.
    enum class KeyAvailability { Available, None, RefusedWhenAsked };
    void setKeyAvailability(KeyAvailability availability);
    // When the target fetches the text from us. AfterPasteKeys (at first): as soon as send() has
    // delivered events other than Enter, as a target does once its paste key is in. OnlyWhenTold:
    // only when the test calls fetchText().
    enum class TargetFetches { AfterPasteKeys, OnlyWhenTold };
    void setTargetFetches(TargetFetches when);
    // The target fetches the text now: fetchCount() goes up.
    void fetchText();
    // The clipboard's contents as another program left them; not journalled.
    void setClipboardText(const QString &text);
    void setPointerPosition(std::optional<QPoint> position);
    // The WM_CLASS windowClass() answers for a window; none at first.
    void setWindowClass(NativeWindow window, const WindowClass &windowClass);
    // Called after every journal entry, with the entry (for tests that act at a given step).
    void setObserver(std::function<void(const QString &entry)> observer);

    // --- Record ------------------------------------------------------------------------
    QStringList journal() const;
    // Adds a test's own entry, so that its order against the calls shows.
    void note(const QString &entry);
    QList<SentKey> sentKeys() const;
    QList<KeyStroke> sentStrokes() const;
    QList<NativeWindow> activationRequests() const;
    int previousWindowQueries() const;
    QString clipboardText() const;
    // The PRIMARY selection: empty until setText() was asked to set it.
    QString primaryText() const;
    // How many times setText() was called.
    int clipboardWrites() const;
    // The timeouts waitForModifiersReleased() and activate() were called with, in order.
    QList<int> modifierWaits() const;
    QList<int> activationTimeouts() const;

private:
    struct State;
    class FakeClipboard;
    class FakeKeyInjector;
    class FakeWindowSystem;

    std::unique_ptr<State> m_state;
    std::unique_ptr<FakeClipboard> m_clipboard;
    std::unique_ptr<FakeKeyInjector> m_keys;
    std::unique_ptr<FakeWindowSystem> m_windows;
};

// The journal's spelling of one key event ("key 0x2d down extended").
QString journalEntry(const KeyStroke &stroke);

} // namespace hanapot::platform
