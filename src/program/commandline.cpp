// The command line of a second invocation: its options and the hand-over to the running copy.
#include "commandline.h"

#include "core/outsidecommand.h"
#include "platform/singleinstance.h"
#include "windows/buildinfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

std::optional<int> handleCommandLine(int argc, char *argv[], bool &showWindow)
{
    // The start at login has nothing to parse, and no application object to make twice.
    if (argc <= 1)
        return std::nullopt;
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(u"Hanapot"_s);
    QCoreApplication::setApplicationVersion(QString::fromUtf16(buildinfo::Version));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Hanapot: a resident palette of kaomoji and ASCII art.\n"
        "Without options it starts in the notification area; started a second time it only says "
        "that it is already running.\n"
        "Exit codes of --show, --quit, --popup and --search: 0 the running Hanapot took the "
        "command, 1 Hanapot is not running (--quit, --popup, --search), 2 it is running but not "
        "answering (it has the command and carries it out when it can), 3 it refused the command "
        "or could not be handed it."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption show(u"show"_s, u"Show the main window of the running Hanapot."_s);
    const QCommandLineOption quit(u"quit"_s, u"Save everything and end the running Hanapot."_s);
    const QCommandLineOption popup(
        u"popup"_s,
        u"Open the running Hanapot's popup menu at the mouse pointer, as the hot key does; the "
        "chosen entry goes to the window that was active. For a desktop shortcut, or where the "
        "hot key cannot be taken."_s);
    const QCommandLineOption search(
        u"search"_s,
        u"Open the running Hanapot's search window at the mouse pointer; the chosen result goes "
        "to the window that was active, as with --popup."_s);
    parser.addOption(show);
    parser.addOption(quit);
    parser.addOption(popup);
    parser.addOption(search);
    parser.process(core);

    showWindow = parser.isSet(show);
    if (!parser.isSet(quit) && !parser.isSet(show) && !parser.isSet(popup) && !parser.isSet(search))
        return std::nullopt;
    const QString command = parser.isSet(quit)     ? u"quit"_s
                            : parser.isSet(popup)  ? u"popup"_s
                            : parser.isSet(search) ? u"search"_s
                                                   : u"show"_s;
    using Sent = platform::SingleInstance::Sent;
    // A desktop that started us from its own shortcut hands us a token with which the window the
    // running copy opens may take the focus (Wayland compositors refuse it otherwise).
    const OutsideCommand outside{command, qEnvironmentVariable("XDG_ACTIVATION_TOKEN")};
    const QString line = outsideCommandLine(outside);
    Sent sent = platform::SingleInstance::send(QString::fromLatin1(InstanceName), line);
    // A copy of an earlier version refuses the token it does not know; without it the menu
    // still opens.
    if (sent == Sent::Refused && line != command)
        sent = platform::SingleInstance::send(QString::fromLatin1(InstanceName), command);
    switch (sent) {
    case Sent::Accepted:
        return Done;
    case Sent::NotRunning:
        // A menu for a copy that is not there would only start one with nothing to paste into.
        if (command != u"show"_s) {
            std::fputs("Hanapot is not running.\n", stderr);
            return NotRunning;
        }
        return std::nullopt; // --show with no copy running: start one, with its main window
    case Sent::NotAnswering:
        // The command has been handed over: the copy carries it out once it answers again.
        std::fputs("Hanapot is running but not answering (busy); it will carry out the command "
                   "when it can.\n",
                   stderr);
        return NotAnswering;
    case Sent::Unreachable:
        // Nothing was handed over: no promise that it will be carried out.
        std::fputs("Hanapot is running but could not be handed the command (its command socket "
                   "cannot be reached, or it closed the connection each time); the command is not "
                   "carried out.\n",
                   stderr);
        return Failed;
    case Sent::Refused:
        std::fputs("The running Hanapot refused the command.\n", stderr);
        return Failed;
    }
    return Failed;
}

} // namespace hanapot
