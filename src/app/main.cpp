#include "core/appdata.h"
#include "core/datapaths.h"
#include "core/inifile.h"
#include "genres/aafonts.h"
#include "genres/genrejournal.h"
#include "maintenance/importstaging.h"
#include "paste/pasteengine.h"
#include "platform/autostartfolder.h"
#include "platform/desktopservices.h"
#include "platform/globalhotkeys.h"
#include "platform/pastebackends.h"
#include "platform/singleinstance.h"
#include "platform/unixsignals.h"
#include "platform/windowlayer.h"
#include "widgets/messageboxes.h"
#include "windows/mainwindow.h"
#include "windows/miniwindow.h"
#include "windows/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSessionManager>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto InstanceName = "HanapotMutex";

// Unexpected errors end the event handler that raised them; the user sees the error and the
// program goes on.
class HanapotApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &error) {
            // Over the window the user was working in, so that it does not open hidden.
            hanapot::MessageBoxes(QApplication::activeWindow())
                .error(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }
};

// An installed program keeps the user's data in the user's data folder; the first start fills
// it with the starter data installed beside the program.
void seedUserData(const QString &appDir)
{
    if (QFileInfo::exists(appDir + u"Data"_s))
        return;
    const QString starter = QDir(QCoreApplication::applicationDirPath())
                                .absoluteFilePath(u"../share/hanapot/starter"_s);
    QDir().mkpath(appDir);
    if (!QFileInfo(starter).isDir()) {
        for (const QString &sub : {u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA"_s})
            QDir().mkpath(appDir + sub);
        return;
    }
    const QDir from(starter);
    QDirIterator it(starter, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = appDir + from.relativeFilePath(source);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(source, target);
    }
}

// How an invocation ends.
enum ExitCode : int {
    Done = 0,
    NotRunning = 1,   // --quit or --popup, and no copy holds the lock
    NotAnswering = 2, // a copy holds the lock and has the command, but does not answer (busy)
    // The lock could not be taken, or the running copy refused the command or could not be handed
    // it: the command is not carried out.
    Failed = 3,
};

// The command line: --help, and the commands for a running copy. These need no display. Returns
// the exit code when the invocation is finished here, or nothing when the program is to start
// (`showWindow` then says whether --show asked for the main window).
std::optional<int> handleCommandLine(int argc, char *argv[], bool &showWindow)
{
    // The start at login has nothing to parse, and no application object to make twice.
    if (argc <= 1)
        return std::nullopt;
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(u"Hanapot"_s);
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
    using Sent = hanapot::platform::SingleInstance::Sent;
    switch (hanapot::platform::SingleInstance::send(QString::fromLatin1(InstanceName), command)) {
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

// The question when the portable data folder cannot be written.
QString readOnlyQuestion(const QString &folder)
{
    return u"データフォルダ 「%1」 に書き込めません。\n"
           "読み取り専用で使いますか？ 変更は保存されません。\n\n"
           "「いいえ」を選ぶと Hanapot を終了します。"_s.arg(
               QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

} // namespace

int main(int argc, char *argv[])
{
    bool showWindow = false;
    if (const auto exitCode = handleCommandLine(argc, argv, showWindow))
        return *exitCode;

    HanapotApplication app(argc, argv);
    QApplication::setApplicationName(u"Hanapot"_s);
    QApplication::setQuitOnLastWindowClosed(false);
    hanapot::installAAFontSubstitutes();
    hanapot::MessageBoxes messages;

    // Commands from outside are answered at once and wait until the program can act on them.
    hanapot::PendingCommands commands;
    hanapot::platform::SingleInstance instance(QString::fromLatin1(InstanceName));
    QObject::connect(&instance, &hanapot::platform::SingleInstance::commandReceived, &commands,
                     [&commands](const QString &command, QString *reply) {
                         if (command == u"show"_s || command == u"quit"_s) {
                             commands.enqueue(command);
                             *reply = u"accepted"_s;
                         } else if (command == u"popup"_s || command == u"search"_s) {
                             // Like the hot key: not held back by a box, only by the guards.
                             commands.enqueue(command,
                                              hanapot::PendingCommands::Wait::UntilStarted);
                             *reply = u"accepted"_s;
                         }
                     });
    switch (instance.tryAcquire()) {
    case hanapot::platform::SingleInstance::Acquired::Yes:
        break;
    case hanapot::platform::SingleInstance::Acquired::AlreadyRunning:
        messages.information(u"Hanapotはすでに起動しています。"_s);
        return Done;
    case hanapot::platform::SingleInstance::Acquired::Failed:
        std::fprintf(stderr, "Hanapot: %s\n", qUtf8Printable(instance.errorString()));
        messages.error(instance.errorString());
        return Failed;
    }
    // The session's end or Ctrl+C: Quit, as soon as the program can act on it.
    hanapot::platform::UnixSignals signals_;
    QObject::connect(&signals_, &hanapot::platform::UnixSignals::terminationRequested, &commands,
                     [&commands] { commands.enqueue(u"quit"_s); });

    using Kind = hanapot::TDataPaths::AppDirChoice::Kind;
    const auto choice = hanapot::TDataPaths::chooseAppDir(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/hanapot"_s);
    bool readOnly = false;
    switch (choice.kind) {
    case Kind::Portable:
        break;
    case Kind::UserData:
        seedUserData(choice.appDir);
        break;
    case Kind::PortableReadOnly:
        // The user's data stays where it is: used as it is, or not at all.
        if (!messages.confirm(readOnlyQuestion(choice.unwritableFolder)))
            return Done;
        readOnly = true;
        break;
    }
    // The tray icon is all a start in the tray shows: it is docked while the rest is read and
    // made (the settings file is the first to need the code page table, which takes a while).
    std::unique_ptr<QSystemTrayIcon> tray = hanapot::showTrayIcon();
    const auto paths = hanapot::TDataPaths::fromAppDir(
        choice.appDir, QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    const hanapot::StartupKeys startup =
        hanapot::readStartupKeys(hanapot::IniFile(paths.SettingsFile));
    // For tests: the program dies on the spot (no save, no clean-up) at a chosen step of a genre
    // rename or delete, the way a power cut or a kill would stop it.
    if (const QString step = qEnvironmentVariable("HANAPOT_TEST_KILL_AT_GENRE_STEP");
        !step.isEmpty())
        hanapot::setGenreStepHook([step](hanapot::GenreStep reached) {
            if (hanapot::genreStepName(reached) == step)
                std::raise(SIGKILL);
        });
    // An import that a kill or a power cut stopped halfway is finished or undone before anything
    // is read, so that what is loaded is one whole collection.
    if (!readOnly) {
        using Outcome = hanapot::ImportRecovery::Outcome;
        const hanapot::ImportRecovery recovered = hanapot::recoverInterruptedImport(paths);
        if (recovered.outcome == Outcome::Failed)
            messages.warning(recovered.message());
        else if (recovered.outcome != Outcome::Nothing)
            messages.information(recovered.message());
    }
    // A genre rename or delete that the last run was stopped in the middle of is finished or
    // undone first, so that the catalogue read next names whole genres.
    if (!readOnly)
        hanapot::recoverInterruptedGenreChanges(paths);
    hanapot::AppData data(paths, messages);
    data.setReadOnly(readOnly);
    data.load();
    hanapot::TfrmMain main(data, messages, std::move(tray));
    const std::unique_ptr<hanapot::platform::WindowLayer> layer =
        hanapot::platform::createWindowLayer();
    main.setWindowLayer(layer.get());
    hanapot::platform::QtDesktopServices desktop;
    main.setDesktopServices(&desktop);
    hanapot::platform::XdgAutostartFolder autostart;
    main.setAutostartFolder(&autostart);
    messages.setOwner(&main, [&main] { return main.windowsKeptOnTop(); });
    hanapot::TfrmIcon mini(data, main);
    mini.setWindowLayer(layer.get());
    main.setMiniWindow(&mini);
    hanapot::TfrmCreate create(main, startup.windowMinimize && !showWindow,
                               startup.miniWindowVisible);
    create.setMiniWindow(&mini);

    const hanapot::platform::PasteBackends backends = hanapot::platform::createPasteBackends();
    hanapot::PasteEngine paste(*backends.clipboard, *backends.keyInjector, *backends.windowSystem,
                               data.settings(),
                               [&main](const QString &text) { main.AddToHistory(text); });
    paste.setProgramWindows(&main);
    main.setPasteEngine(&paste);

    const std::unique_ptr<hanapot::platform::GlobalHotKeys> hotKeys =
        hanapot::platform::createGlobalHotKeys();
    QObject::connect(hotKeys.get(), &hanapot::platform::GlobalHotKeys::activated, &main,
                     &hanapot::TfrmMain::WMHotKey);
    // The data and the popup configuration are loaded: the hot key is registered now.
    main.setHotKeys(hotKeys.get());

    QObject::connect(&main, &hanapot::TfrmMain::quitFinished, &app, &QCoreApplication::quit);
    // However the program ends (Quit, or the session telling it to go), the hot key is given back.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &main,
                     &hanapot::TfrmMain::releaseHotKey);
    QObject::connect(&create, &hanapot::TfrmCreate::startupFinished, &commands,
                     &hanapot::PendingCommands::markStarted);
    QObject::connect(&commands, &hanapot::PendingCommands::commandReady, &main,
                     [&main](const QString &command) {
                         if (command == u"show"_s)
                             main.mnuHanapotOpenClick();
                         else if (command == u"quit"_s)
                             main.sbQuit1Click();
                         else if (command == u"popup"_s)
                             main.popupCommand();
                         else if (command == u"search"_s)
                             main.searchCommand();
                     });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                     [&main](QSessionManager &) { main.FormCloseQuery(); });
    return QApplication::exec();
}
