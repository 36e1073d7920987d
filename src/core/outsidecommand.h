#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace hanapot {

// A command another invocation hands the running copy ("hanapot --popup"): its name, and for the
// commands that open a window, the activation token the desktop gave the invocation, with which
// a Wayland compositor lets the window that opens take the focus.
struct OutsideCommand final {
    QString name; // "show", "quit", "popup", "search"
    QString activationToken;

    friend bool operator==(const OutsideCommand &, const OutsideCommand &) = default;
};

// True for a token as compositors make them: 1 to 256 printable ASCII characters without blanks.
// Anything else is not handed on (it would end up in the environment).
bool isActivationToken(QStringView token);

// The line sent to the running copy: the name, then " token=" and the token when there is one
// and the command opens a window (popup, search).
QString outsideCommandLine(const OutsideCommand &command);

// The command in a line sent by another invocation; nothing for a line this program does not
// know (an unknown name, a token for a command that opens no window, a malformed token).
std::optional<OutsideCommand> parseOutsideCommand(QStringView line);

} // namespace hanapot
