#pragma once

#include "core/shortcut.h"

#include <QLineEdit>

namespace hanapot {

// A field that takes a hot key by pressing it: one key with any of Shift, Ctrl and Alt. It shows
// the key as text ("Shift+Ctrl+B", "なし" for none). Backspace or Delete on their own clear it;
// Tab, Escape and Enter on their own keep their usual meaning in the dialog; a key that would
// swallow typing everywhere (a letter without Ctrl or Alt) is refused with a beep.
class HotKeyEdit final : public QLineEdit {
    Q_OBJECT
public:
    explicit HotKeyEdit(QWidget *parent = nullptr);

    TShortCut hotKey() const noexcept { return m_value; }
    void setHotKey(TShortCut value);

Q_SIGNALS:
    void hotKeyChanged(TShortCut value);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    TShortCut m_value = 0;
};

} // namespace hanapot
