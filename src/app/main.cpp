#include "core/appdata.h"
#include "core/datapaths.h"
#include "core/inifile.h"
#include "paste/pasteengine.h"
#include "platform/pastebackends.h"
#include "platform/singleinstance.h"
#include "platform/unixsignals.h"
#include "platform/windowlayer.h"
#include "windows/mainwindow.h"
#include "windows/messageboxes.h"
#include "windows/startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSessionManager>
#include <QStandardPaths>
#include <cstdio>
#include <exception>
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

// The command line: --help, and the commands for a running copy. These need no display. Returns
// the exit code when the invocation is finished here, or nothing when the program is to start
// (`showWindow` then says whether --show asked for the main window).
std::optional<int> handleCommandLine(int argc, char *argv[], bool &showWindow)
{
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName(u"Hanapot"_s);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Hanapot: a resident palette of kaomoji and ASCII art.\n"
        "Without options it starts in the notification area; started a second time it only says "
        "that it is already running."_s);
    parser.addHelpOption();
    const QCommandLineOption show(u"show"_s, u"Show the main window of the running Hanapot."_s);
    const QCommandLineOption quit(u"quit"_s, u"Save everything and end the running Hanapot."_s);
    parser.addOption(show);
    parser.addOption(quit);
    parser.process(core);

    showWindow = parser.isSet(show);
    if (!parser.isSet(quit) && !parser.isSet(show))
        return std::nullopt;
    const QString command = parser.isSet(quit) ? u"quit"_s : u"show"_s;
    if (hanapot::platform::SingleInstance::send(QString::fromLatin1(InstanceName), command))
        return 0;
    if (parser.isSet(quit)) {
        std::fputs("Hanapot is not running.\n", stderr);
        return 1;
    }
    return std::nullopt; // --show with no copy running: start one, with its main window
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

    hanapot::platform::SingleInstance instance(QString::fromLatin1(InstanceName));
    if (!instance.tryAcquire()) {
        hanapot::MessageBoxes().information(u"Hanapotはすでに起動しています。"_s);
        return 0;
    }

    const QString appDir = hanapot::TDataPaths::chooseAppDir(
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/hanapot"_s);
    if (appDir != QDir(QCoreApplication::applicationDirPath()).absolutePath() + u'/')
        seedUserData(appDir);
    const auto paths = hanapot::TDataPaths::fromAppDir(
        appDir, QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    hanapot::MessageBoxes messages;
    const hanapot::StartupKeys startup =
        hanapot::readStartupKeys(hanapot::IniFile(paths.SettingsFile));
    hanapot::AppData data(paths, messages);
    data.load();
    hanapot::TfrmMain main(data, messages);
    const std::unique_ptr<hanapot::platform::WindowLayer> layer =
        hanapot::platform::createWindowLayer();
    main.setWindowLayer(layer.get());
    messages.setOwner(&main, [&main] { return main.windowsKeptOnTop(); });
    hanapot::TfrmCreate create(main, startup.windowMinimize && !showWindow,
                               startup.miniWindowVisible);

    const hanapot::platform::PasteBackends backends = hanapot::platform::createPasteBackends();
    hanapot::PasteEngine paste(*backends.clipboard, *backends.keyInjector, *backends.windowSystem,
                               data.settings(),
                               [&main](const QString &text) { main.AddToHistory(text); });
    paste.setProgramWindows(&main);
    main.setPasteEngine(&paste);

    QObject::connect(&main, &hanapot::TfrmMain::quitFinished, &app, &QCoreApplication::quit);
    QObject::connect(&instance, &hanapot::platform::SingleInstance::commandReceived, &main,
                     [&main](const QString &command, QString *reply) {
                         if (command == u"show"_s) {
                             main.mnuHanapotOpenClick();
                             *reply = u"ok"_s;
                         } else if (command == u"quit"_s) {
                             main.sbQuit1Click();
                             *reply = u"ok"_s;
                         }
                     });
    hanapot::platform::UnixSignals signals_;
    QObject::connect(&signals_, &hanapot::platform::UnixSignals::terminationRequested, &main,
                     [&main] { main.sbQuit1Click(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main,
                     [&main](QSessionManager &) { main.FormCloseQuery(); });
    return QApplication::exec();
}
