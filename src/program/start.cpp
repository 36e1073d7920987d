// The program's start: the command line, the one copy that runs, the data folder, the recovery of
// interrupted changes, the data, then the conductor and its event loop.
#include "start.h"

#include "commandline.h"
#include "conductor.h"
#include "core/appdata.h"
#include "core/datapaths.h"
#include "core/inifile.h"
#include "core/outsidecommand.h"
#include "core/starterdata.h"
#include "genres/aafonts.h"
#include "genres/genrejournal.h"
#include "maintenance/importstaging.h"
#include "platform/autostartfolder.h"
#include "platform/desktopservices.h"
#include "platform/desktopshortcut.h"
#include "platform/globalhotkeys.h"
#include "platform/pastebackends.h"
#include "platform/session.h"
#include "platform/singleinstance.h"
#include "platform/unixsignals.h"
#include "platform/windowlayer.h"
#include "startup.h"
#include "widgets/messageboxes.h"
#include "windows/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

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
            MessageBoxes(QApplication::activeWindow()).error(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }
};

// An installed program keeps the user's data in the user's data folder; the first start fills
// it with the starter data installed beside the program.
void seedUserData(const QString &appDir)
{
    const QString starter = QDir(QCoreApplication::applicationDirPath())
                                .absoluteFilePath(u"../share/hanapot/starter"_s);
    QString error;
    if (!seedDataFolder(starter, appDir, &error))
        std::fprintf(stderr, "Hanapot: the starter data was not copied: %s\n",
                     qUtf8Printable(error));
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

bool installToolkitTranslation(QTranslator &translator)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator.load(u"qtbase_ja"_s, folder)) {
        std::fprintf(stderr, "Hanapot: Qt's Japanese translation (qtbase_ja.qm) is not in %s\n",
                     qUtf8Printable(folder));
        return false;
    }
    return QCoreApplication::installTranslator(&translator);
}

int runProgram(int argc, char *argv[])
{
    bool showWindow = false;
    if (const auto exitCode = handleCommandLine(argc, argv, showWindow))
        return *exitCode;

    HanapotApplication app(argc, argv);
    QApplication::setApplicationName(u"Hanapot"_s);
    // The desktop entry's name: Wayland desktops match the program's windows with its entry (and
    // its icon) by it, and the paste target's search knows the program's own windows by it.
    QGuiApplication::setDesktopFileName(u"hanapot"_s);
    QApplication::setQuitOnLastWindowClosed(false);
    // Before the first box the program may show.
    QTranslator toolkitTexts;
    installToolkitTranslation(toolkitTexts);
    installAAFontSubstitutes();
    MessageBoxes messages;

    // Commands from outside are answered at once and wait until the program can act on them.
    PendingCommands commands;
    platform::SingleInstance instance(QString::fromLatin1(InstanceName));
    QObject::connect(&instance, &platform::SingleInstance::commandReceived, &commands,
                     [&commands](const QString &line, QString *reply) {
                         const std::optional<OutsideCommand> command = parseOutsideCommand(line);
                         if (!command)
                             return;
                         // Like the hot key, the menu and the search window are held back by
                         // the guards only, not by a box.
                         const bool opensWindow =
                             command->name == u"popup"_s || command->name == u"search"_s;
                         commands.enqueue(line, opensWindow ? PendingCommands::Wait::UntilStarted
                                                            : PendingCommands::Wait::UntilIdle);
                         *reply = u"accepted"_s;
                     });
    switch (instance.tryAcquire()) {
    case platform::SingleInstance::Acquired::Yes:
        break;
    case platform::SingleInstance::Acquired::AlreadyRunning:
        messages.information(u"Hanapotはすでに起動しています。"_s);
        return Done;
    case platform::SingleInstance::Acquired::Failed:
        std::fprintf(stderr, "Hanapot: %s\n", qUtf8Printable(instance.errorString()));
        messages.error(instance.errorString());
        return Failed;
    }
    // Which desktop the backends work with: the first thing to know of a report from a user.
    const platform::Session session =
        platform::classifySession(platform::currentSessionEnvironment());
    qInfo("Hanapot: session %s, Qt platform %s", qUtf8Printable(platform::describeSession(session)),
          qUtf8Printable(QGuiApplication::platformName()));
    // The session's end or Ctrl+C: Quit, as soon as the program can act on it.
    platform::UnixSignals signals_;
    QObject::connect(&signals_, &platform::UnixSignals::terminationRequested, &commands,
                     [&commands] { commands.enqueue(u"quit"_s); });

    using Kind = TDataPaths::AppDirChoice::Kind;
    const auto choice = TDataPaths::chooseAppDir(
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
    std::unique_ptr<QSystemTrayIcon> tray = showTrayIcon();
    const auto paths = TDataPaths::fromAppDir(
        choice.appDir, QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    const StartupKeys startup = readStartupKeys(IniFile(paths.SettingsFile));
    // For tests: the program dies on the spot (no save, no clean-up) at a chosen step of a genre
    // rename or delete, the way a power cut or a kill would stop it.
    if (const QString step = qEnvironmentVariable("HANAPOT_TEST_KILL_AT_GENRE_STEP");
        !step.isEmpty())
        setGenreStepHook([step](GenreStep reached) {
            if (genreStepName(reached) == step)
                std::raise(SIGKILL);
        });
    // An import that a kill or a power cut stopped halfway is finished or undone before anything
    // is read, so that what is loaded is one whole collection.
    if (!readOnly) {
        using Outcome = ImportRecovery::Outcome;
        const ImportRecovery recovered = recoverInterruptedImport(paths);
        if (recovered.outcome == Outcome::Failed)
            messages.warning(recovered.message());
        else if (recovered.outcome != Outcome::Nothing)
            messages.information(recovered.message());
    }
    // A genre rename or delete that the last run was stopped in the middle of is finished or
    // undone first, so that the catalogue read next names whole genres.
    if (!readOnly)
        recoverInterruptedGenreChanges(paths);
    auto data = std::make_unique<AppData>(paths, messages);
    data->setReadOnly(readOnly);
    data->load();

    const std::unique_ptr<platform::WindowLayer> layer = platform::createWindowLayer();
    platform::QtDesktopServices desktop;
    platform::XdgAutostartFolder autostart;
    const platform::PasteBackends backends = platform::createPasteBackends();
    Conductor program(std::move(data), messages,
                      ProgramPlatform{*backends.clipboard, *backends.keyInjector,
                                      *backends.windowSystem, layer.get(), &desktop, &autostart},
                      std::move(tray));
    messages.setOwner(&program.mainWindow(), [&program] { return program.windowsKeptOnTop(); });
    TfrmCreate create(program, startup.windowMinimize && !showWindow, startup.miniWindowVisible);

    // KDE on Wayland binds the hot key through its portal; elsewhere the program grabs it where
    // the display lets it, and the options dialog helps to bind it in the desktop where not.
    std::unique_ptr<platform::GlobalHotKeys> hotKeys = platform::createPortalGlobalHotKeys(session);
    if (!hotKeys)
        hotKeys = platform::createGlobalHotKeys();
    const std::unique_ptr<platform::DesktopShortcut> desktopShortcut =
        platform::createDesktopShortcut(session, hotKeys.get());
    program.setDesktopShortcut(desktopShortcut.get());
    QObject::connect(hotKeys.get(), &platform::GlobalHotKeys::activated, &program,
                     &Conductor::WMHotKey);
    // The data and the popup configuration are loaded: the hot key is registered now.
    program.setHotKeys(hotKeys.get());

    QObject::connect(&program, &Conductor::quitFinished, &app, &QCoreApplication::quit);
    // However the program ends (Quit, or the session telling it to go), the hot key is given back.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &program, &Conductor::releaseHotKey);
    QObject::connect(&create, &TfrmCreate::startupFinished, &commands,
                     &PendingCommands::markStarted);
    QObject::connect(&commands, &PendingCommands::commandReady, &program, &Conductor::runCommand);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &program,
                     [&program](QSessionManager &) { program.FormCloseQuery(); });
    return QApplication::exec();
}

} // namespace hanapot
