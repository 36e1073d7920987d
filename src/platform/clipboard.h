#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace hanapot::platform {

// The system clipboard as plain text.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces the clipboard's contents with `text`. With `alsoPrimary` the text also becomes the
    // PRIMARY selection where the desktop has one (X11 programs paste that on Shift+Insert).
    virtual void setText(const QString &text, bool alsoPrimary) = 0;
    // The clipboard's text; empty when it holds none.
    virtual QString text() const = 0;
    // True when the clipboard offers text (the program's "has a text format" test).
    virtual bool hasText() const = 0;

    // How many times, since the program started, another program has fetched the text we put on
    // the clipboard or the PRIMARY selection: it asked us for the text and got it. nullopt where
    // the desktop does not tell. On X11 a program pastes by asking the owner of the selection for
    // its contents, after the paste key has reached it, so this is how we learn that the text has
    // arrived.
    virtual std::optional<quint64> fetchCount() const = 0;

protected:
    Clipboard() = default;
    Clipboard(const Clipboard &) = default;
    Clipboard &operator=(const Clipboard &) = default;
};

} // namespace hanapot::platform
