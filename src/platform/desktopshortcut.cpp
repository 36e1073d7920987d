// Registering the program's shortcut with the desktop: GNOME's custom shortcuts through
// gsettings.
#include "platform/desktopshortcut.h"

#include "core/desktopkeys.h"
#include "platform/portal/portalglobalhotkeys.h"
#include "platform/session.h"

#include <QProcess>

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {
namespace {

// gsettings answers at once; a command that hangs (a broken session bus) must not hold the
// options dialog for long.
constexpr int GsettingsTimeout = 10000;

// The message handed to `done` when gsettings could not be started, did not finish in time, or
// failed without error text of its own.
QString unableToRun()
{
    return u"gsettings を実行できませんでした。"_s;
}

} // namespace

// Reads the printed form of a string array. For example, "@as []" gives an empty list, and
// "['/a/', "b"]" gives /a/ and b. Any other shape, an unclosed quote, or text between items gives
// nullopt, so the caller never works from a half-read list.
std::optional<QStringList> parseStringArray(const QString &text)
{
    QStringView rest = QStringView(text).trimmed();
    // The type annotation is dropped before the brackets are checked, so this form reads the same
    // as a bare array.
    if (rest.startsWith(u"@as"))
        rest = rest.mid(3).trimmed();
    if (!rest.startsWith(u'[') || !rest.endsWith(u']'))
        return std::nullopt;
    rest = rest.mid(1, rest.size() - 2).trimmed();
    QStringList strings;
    while (!rest.isEmpty()) {
        const QChar quote = rest.front();
        if (quote != u'\'' && quote != u'"')
            return std::nullopt;
        QString string;
        qsizetype i = 1;
        for (; i < rest.size() && rest[i] != quote; ++i) {
            // A backslash takes the next character as it is, so an escaped quote does not end the
            // string.
            if (rest[i] == u'\\' && i + 1 < rest.size())
                ++i;
            string += rest[i];
        }
        // The end was reached with no closing quote.
        if (i == rest.size())
            return std::nullopt;
        strings << string;
        rest = rest.mid(i + 1).trimmed();
        // Items must be separated by a comma. A trailing comma before "]" is accepted, because the
        // loop then ends on an empty rest.
        if (rest.startsWith(u','))
            rest = rest.mid(1).trimmed();
        else if (!rest.isEmpty())
            return std::nullopt;
    }
    return strings;
}

// Quotes a value in the single-quoted form that parseStringArray reads. Backslashes are doubled
// before quotes are escaped; otherwise the backslash added before each quote would be doubled too.
// For example, it's becomes 'it\'s'.
QString formatString(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', u"\\\\"_s);
    escaped.replace(u'\'', u"\\'"_s);
    return u'\'' + escaped + u'\'';
}

QString formatStringArray(const QStringList &strings)
{
    // An empty list is written in the same annotated form that parseStringArray accepts.
    if (strings.isEmpty())
        return u"@as []"_s;
    QStringList formatted;
    for (const QString &string : strings)
        formatted << formatString(string);
    return u'[' + formatted.join(u", "_s) + u']';
}

GnomeDesktopShortcut::GnomeDesktopShortcut(QString program) : m_program(std::move(program)) {}

// The same id always gives the same path, so registering an id again rewrites its entry instead of
// adding a new one.
QString GnomeDesktopShortcut::entryPath(const QString &id)
{
    return QString::fromUtf16(PathPrefix) + u"hanapot-"_s + id + u'/';
}

// Runs gsettings synchronously and returns its standard output, or returns nullopt with `error`
// set to a message for the user. The start and the finish may each take up to GsettingsTimeout.
std::optional<QString> GnomeDesktopShortcut::run(const QStringList &arguments, QString &error) const
{
    QProcess gsettings;
    gsettings.start(m_program, arguments);
    if (!gsettings.waitForStarted(GsettingsTimeout)) {
        qWarning("Hanapot: %s could not be started: %s", qUtf8Printable(m_program),
                 qUtf8Printable(gsettings.errorString()));
        error = unableToRun();
        return std::nullopt;
    }
    if (!gsettings.waitForFinished(GsettingsTimeout)) {
        // A command that hangs is killed and waited for before the QProcess goes out of scope.
        gsettings.kill();
        gsettings.waitForFinished(GsettingsTimeout);
        error = unableToRun();
        return std::nullopt;
    }
    if (gsettings.exitStatus() != QProcess::NormalExit || gsettings.exitCode() != 0) {
        const QString message = QString::fromLocal8Bit(gsettings.readAllStandardError()).trimmed();
        qWarning("Hanapot: gsettings %s failed: %s", qUtf8Printable(arguments.join(u' ')),
                 qUtf8Printable(message));
        // gsettings' own error text is passed on when it gave one; otherwise the generic message
        // is used.
        error = message.isEmpty() ? unableToRun() : message;
        return std::nullopt;
    }
    return QString::fromUtf8(gsettings.readAllStandardOutput());
}

// Writes the entry's three keys, then adds the entry's path to the shared list if it is not there
// yet. `done` is called once on every path: at the first failure or at the end.
void GnomeDesktopShortcut::registerShortcut(const ShortcutRequest &request, Done done)
{
    // A key that GNOME's syntax cannot express gives an empty binding and stops before anything is
    // written.
    const QString binding = desktopKeys(KeySyntax::Gnome, request.key);
    if (binding.isEmpty()) {
        done({false, u"このキーはデスクトップに登録できません。"_s});
        return;
    }
    const QString listSchema = QString::fromUtf16(ListSchema);
    const QString listKey = QString::fromUtf16(ListKey);
    const QString path = entryPath(request.id);
    const QString entry = QString::fromUtf16(EntrySchema) + u':' + path;

    QString error;
    // The list is read before anything is written, so a failed read leaves the settings untouched.
    const std::optional<QString> listed = run({u"get"_s, listSchema, listKey}, error);
    if (!listed) {
        done({false, error});
        return;
    }
    const std::optional<QStringList> paths = parseStringArray(*listed);
    if (!paths) {
        // A list we cannot read is not rewritten: the user's other shortcuts would go.
        qWarning("Hanapot: the custom shortcuts of GNOME read as %s", qUtf8Printable(*listed));
        done({false, u"デスクトップのショートカットの一覧を読めませんでした。"_s});
        return;
    }
    // The entry is whole before the list names it, so the desktop never binds half of it.
    const QList<std::pair<QString, QString>> values = {
        // Everyone's shortcuts share one list in GNOME's settings: ours names the program.
        {u"name"_s, u"Hanapot: "_s + request.description},
        {u"command"_s, request.command},
        {u"binding"_s, binding},
    };
    for (const auto &[key, value] : values) {
        if (!run({u"set"_s, entry, key, formatString(value)}, error)) {
            done({false, error});
            return;
        }
    }
    // Registering the same id again finds its path already listed, so the list is neither
    // rewritten nor given a duplicate.
    if (!paths->contains(path) &&
        !run({u"set"_s, listSchema, listKey, formatStringArray(*paths + QStringList{path})},
             error)) {
        done({false, error});
        return;
    }
    done({true, {}});
}

std::unique_ptr<GlobalHotKeys> createPortalGlobalHotKeys(const Session &session)
{
    // Only KDE under Wayland gets the portal's global shortcuts, and only when the portal offers
    // them.
    if (session.kind != SessionKind::Wayland || session.desktop != Desktop::Kde ||
        !PortalGlobalHotKeys::available())
        return nullptr;
    return std::make_unique<PortalGlobalHotKeys>();
}

// Returns the gsettings route for GNOME under Wayland or XWayland, or else the portal route when
// `hotKeys` is the portal implementation. Otherwise it returns nothing, and any session that is
// neither Wayland nor XWayland always gets nothing.
std::unique_ptr<DesktopShortcut> createDesktopShortcut(const Session &session,
                                                       GlobalHotKeys *hotKeys)
{
    if (session.kind != SessionKind::Wayland && session.kind != SessionKind::XWayland)
        return nullptr;
    if (session.desktop == Desktop::Gnome)
        return std::make_unique<GnomeDesktopShortcut>();
    // qobject_cast gives null for a null pointer or for any other GlobalHotKeys implementation.
    if (auto *portal = qobject_cast<PortalGlobalHotKeys *>(hotKeys))
        return std::make_unique<PortalDesktopShortcut>(*portal);
    return nullptr;
}

} // namespace hanapot::platform
