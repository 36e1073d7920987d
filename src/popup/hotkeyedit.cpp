#include "hotkeyedit.h"

#include "hotkeycapture.h"
#include "platform/globalhotkeys.h"

#include <QApplication>
#include <QKeyEvent>

namespace hanapot {

HotKeyEdit::HotKeyEdit(QWidget *parent) : QLineEdit(parent)
{
    // Keys go to the field as keys: no input method composes them into text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Its text only shows the key: nothing may be pasted (the middle button) or dropped into it.
    setReadOnly(true);
    setAcceptDrops(false);
    setText(hotKeyText(m_value));
}

void HotKeyEdit::setHotKey(TShortCut value)
{
    const bool changed = value != m_value;
    m_value = value;
    setText(hotKeyText(m_value));
    if (changed)
        Q_EMIT hotKeyChanged(m_value);
}

bool HotKeyEdit::event(QEvent *event)
{
    // A key the field takes is not a shortcut of the dialog (Alt+O is a hot key here, not the
    // mnemonic of a button).
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const HotKeyCapture capture = captureHotKey(key->key(), key->modifiers());
        if (capture.action != HotKeyCapture::Action::PassOn) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void HotKeyEdit::keyPressEvent(QKeyEvent *event)
{
    const HotKeyCapture capture = captureHotKey(
        event->key(), event->modifiers(), platform::layoutKeyOfScanCode(event->nativeScanCode()));
    switch (capture.action) {
    case HotKeyCapture::Action::Set:
        setHotKey(capture.value);
        break;
    case HotKeyCapture::Action::Clear:
        setHotKey(0);
        break;
    case HotKeyCapture::Action::Refuse:
        QApplication::beep();
        break;
    case HotKeyCapture::Action::PassOn:
        // The dialog's Escape and Enter, or the focus chain's Tab.
        event->ignore();
        return;
    case HotKeyCapture::Action::Ignore:
        break;
    }
    event->accept();
}

void HotKeyEdit::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

void HotKeyEdit::inputMethodEvent(QInputMethodEvent *event)
{
    event->accept();
}

} // namespace hanapot
