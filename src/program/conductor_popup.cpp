// The hot key and the popup menu it opens at the pointer, and the search window.
#include "conductor.h"
#include "core/appdata.h"
#include "core/hotkey.h"
#include "core/listfile.h"
#include "core/textcodec.h"
#include "core/usermessages.h"
#include "genres/aapreviewpopup.h"
#include "genres/aastore.h"
#include "genres/aawindows.h"
#include "genres/genrewindows.h"
#include "lists/addeditdialogs.h"
#include "lists/searchresults.h"
#include "notifications.h"
#include "platform/globalhotkeys.h"
#include "platform/session.h"
#include "popup/popupmenuview.h"
#include "windows/mainwindow.h"
#include "windows/searchwindow.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// A dialog counts as open from the moment it shows until it has closed.
template <typename Dialog> bool isShowing(const QObject &owner)
{
    const QList<Dialog *> dialogs = owner.findChildren<Dialog *>();
    return std::any_of(dialogs.cbegin(), dialogs.cend(),
                       [](const Dialog *dialog) { return dialog->isVisible(); });
}

} // namespace

void Conductor::setHotKeys(platform::GlobalHotKeys *hotKeys)
{
    m_hotKeys = hotKeys;
    FHotKeyId = hotKeyAtom(HotKeyAtomName);
    if (!m_hotKeys)
        return;
    // A key another program holds leaves the program without its usual way in; no box waits for
    // an answer at the start, the menu still opens from the mini window and `hanapot --popup`,
    // but the user hears of it. No key at all is the user's choice.
    // Where the desktop has no such keys at all, the options dialog says how to bind the key in
    // the desktop instead; a notice at every start would not help.
    const TShortCut key = m_data->settings().hotKey;
    if (!m_hotKeys->registerHotKey(FHotKeyId, ShortCutToHotKey(key)) && key != 0 &&
        m_hotKeys->offered())
        m_notifications->notify(Notifications::Kind::Warning, hotKeyNotRegisteredText(key));
}

void Conductor::releaseHotKey()
{
    if (m_hotKeys)
        m_hotKeys->unregisterHotKey(FHotKeyId);
    m_hotKeys = nullptr;
}

void Conductor::setPopupMenuRunner(PopupMenuRunner runner)
{
    m_popupMenuRunner = std::move(runner);
}

namespace {

// A Wayland compositor, also under XWayland: there an X11 menu opens where XWayland last saw the
// pointer, and its keyboard grab leaves the keys with the Wayland window that has the focus.
bool onWayland()
{
    if (QGuiApplication::platformName().startsWith(u"wayland"_s))
        return true;
    return platform::classifySession(platform::currentSessionEnvironment()).kind ==
           platform::SessionKind::XWayland;
}

// Hands the window that opens meanwhile the activation token the command came with. Qt's Wayland
// plug-in gives the compositor the token in XDG_ACTIVATION_TOKEN when a window asks for the
// focus; other platforms do not read it. It is not left behind for other windows.
class ActivationTokenScope final {
public:
    explicit ActivationTokenScope(QString &token) : m_set(!token.isEmpty())
    {
        if (m_set)
            qputenv("XDG_ACTIVATION_TOKEN", std::exchange(token, {}).toLatin1());
    }
    ActivationTokenScope(const ActivationTokenScope &) = delete;
    ActivationTokenScope &operator=(const ActivationTokenScope &) = delete;
    ~ActivationTokenScope()
    {
        if (m_set)
            qunsetenv("XDG_ACTIVATION_TOKEN");
    }

private:
    bool m_set;
};

} // namespace

bool Conductor::popupAsPalette()
{
    // A menu without a parent window becomes an ordinary, decorated window on Wayland, placed
    // wherever the compositor likes.
    return onWayland() || qEnvironmentVariable("HANAPOT_POPUP_PALETTE") == u"1"_s;
}

void Conductor::closePalette()
{
    if (m_popupPalette)
        m_popupPalette->close();
}

OpenWindows Conductor::openWindows() const
{
    OpenWindows windows;
    // The dialogs are the main window's children while they are open.
    const TfrmMain &main = *m_main;
    windows.frmAdd = isShowing<TfrmAdd>(main);
    windows.frmEdit = isShowing<TfrmEdit>(main);
    windows.frmOption = optionsDialogShowing();
    windows.frmGenre = isShowing<TfrmGenre>(main);
    windows.frmAAAdd = isShowing<TfrmAAAdd>(main);
    windows.frmAAPreview = isShowing<TfrmAAPreview>(main);
    windows.frmAAGenre = isShowing<TfrmAAGenre>(main);
    return windows;
}

void Conductor::WMHotKey(int id)
{
    if (id != FHotKeyId)
        return;
    openPopupMenu(PopupOpener::HotKey, QCursor::pos());
}

void Conductor::popupCommand()
{
    openPopupMenu(PopupOpener::HotKey, QCursor::pos());
}

bool Conductor::openPopupMenu(PopupOpener opener, const QPoint &at)
{
    PopupRequest request;
    request.opener = opener;
    request.hotKeyId = FHotKeyId;
    request.FHotKeyId = FHotKeyId;
    request.FPopupShowing = FPopupShowing;
    request.FHoldOpen = FHoldOpen;
    request.windows = openWindows();
    const PopupDecision decision = decidePopup(request);
    if (!decision.opens())
        return false;
    // A paste on its way sends its keys through the event loop: a menu up now would hold the
    // keyboard and take them.
    if (m_paste->isBusy()) {
        qInfo("Hanapot: the popup menu was asked for while a paste was on its way; not opened");
        return false;
    }

    FHoldOpen = decision.holdOpenWhileShown;
    // The window the user is in now is where the chosen entry goes, whatever takes the focus
    // while the menu is up.
    m_paste->rememberTarget();
    PopupMenuModel menu = buildPopupMenu(*m_data);
    m_popupPoint = at;

    FPopupShowing = true;
    std::optional<PopupCommand> chosen;
    const AAHoverPreviewOptions preview =
        aaHoverPreviewOptions(m_data->settings(), m_data->paths());
    if (m_popupMenuRunner) {
        chosen = m_popupMenuRunner(menu, at);
    } else if (popupAsPalette()) {
        if (!m_popupPalette)
            m_popupPalette = std::make_unique<PopupPalette>();
        m_popupPalette->setAAPreview(preview);
        // A Wayland client knows no position on the desktop (XWayland's is stale): the
        // compositor places the window.
        const ActivationTokenScope token(m_activationToken);
        chosen = m_popupPalette->exec(menu, onWayland() ? QPoint() : at);
    } else {
        PopupMenuView view(m_main.get());
        view.setAAPreview(preview);
        chosen = view.exec(menu, at);
    }
    FPopupShowing = false;
    FHoldOpen = decision.holdOpenAfter;

    if (chosen)
        runPopupCommand(*chosen);
    else
        m_paste->forgetTarget();
    // The palette shows the entries of `menu`, which ends here.
    closePalette();
    return true;
}

// What the chosen entry does, once the menu has closed.
void Conductor::runPopupCommand(const PopupCommand &command)
{
    const PopupCommandSteps steps =
        popupCommandSteps(command, m_data->settings().autoPasteAutoPaste, m_data->paths());
    // Only the clipboard needs the palette still in front; a window that opens now must not open
    // behind it.
    if (command.action != PopupAction::Text && command.action != PopupAction::AA)
        closePalette();
    // The search window takes over the menu's target: its choice goes there.
    if (steps.openSearch) {
        showSearchWindow(m_popupPoint);
        return;
    }
    std::optional<QString> text = steps.clipboardText;
    if (command.action == PopupAction::AA) {
        text = readPopupAAEntry(steps);
    }
    if (!text) {
        m_paste->forgetTarget();
        if (steps.openOptions)
            btnPopupMenuEventGenreEditClick(m_popupPoint);
        if (steps.quit)
            sbQuit1Click();
        return;
    }
    const auto history =
        steps.addToHistory ? PasteEngine::History::Record : PasteEngine::History::Leave;
    if (steps.paste) {
        pasteAndReport(*text, history);
    } else {
        m_paste->copy(*text, history);
        m_paste->forgetTarget();
    }
}

// The AA entry's whole picture with CR LF line breaks; nothing, after the error box, when its
// file cannot be read.
std::optional<QString> Conductor::readPopupAAEntry(const PopupCommandSteps &steps)
{
    if (steps.aaEntryFile) {
        AAEntryText entry = readAAEntry(*steps.aaEntryFile);
        // What leaves the program is text: a byte that belongs to no character goes as U+FFFD.
        if (entry.status == ListLoadResult::Status::Ok)
            return withEscapedBytesReplaced(std::move(entry.text));
    }
    const QString file = steps.aaEntryFile.value_or(m_data->paths().AADir + steps.aaEntryName);
    closePalette();
    const bool held = FHoldOpen;
    FHoldOpen = true;
    m_messages.error(u"%1 を開けません"_s.arg(QDir::toNativeSeparators(file)));
    FHoldOpen = held;
    return std::nullopt;
}

void Conductor::searchCommand()
{
    if (m_searchWindow != nullptr && m_searchWindow->isVisible()) {
        m_searchWindow->activateWindow();
        return;
    }
    if (m_paste->isBusy() || FPopupShowing)
        return;
    // The window the user is in now is where the choice goes, as with the popup menu.
    m_paste->rememberTarget();
    showSearchWindow(QCursor::pos());
}

void Conductor::showSearchWindow(const QPoint &at)
{
    if (m_searchWindow == nullptr) {
        auto *window = new TfrmSearch(m_data->settings(), m_main.get());
        connect(window, &TfrmSearch::chosen, this, [this](const SearchEntry &entry) {
            FPopupShowing = false;
            const QPointer<Conductor> alive(this);
            useSearchEntry(entry);
            // The paste waits with the event loop running: the program may have ended meanwhile.
            if (alive)
                closeSearchWindow();
        });
        connect(window, &TfrmSearch::cancelled, this, [this] {
            FPopupShowing = false;
            m_paste->forgetTarget();
        });
        m_searchWindow = window;
    }
    // While it is open, the hot key and --popup leave it alone, as they do an open menu.
    FPopupShowing = true;
    const ActivationTokenScope token(m_activationToken);
    m_searchWindow->open(searchIndex(), at);
}

void Conductor::closeSearchWindow()
{
    if (m_searchWindow != nullptr)
        m_searchWindow->closeAfterChoice();
}

SearchIndex Conductor::searchIndex()
{
    return m_searchIndex.current(*m_data);
}

void Conductor::useSearchEntry(const SearchEntry &entry)
{
    if (entry.source != SearchSource::AA) {
        pasteAndReport(entry.text, entry.source == SearchSource::History
                                       ? PasteEngine::History::Leave
                                       : PasteEngine::History::Record);
        return;
    }
    std::optional<QString> text;
    if (const auto path = aaEntryPath(m_data->paths(), entry.genre, entry.text)) {
        AAEntryText read = readAAEntry(*path);
        // What leaves the program is text: a byte that belongs to no character goes as U+FFFD.
        if (read.status == ListLoadResult::Status::Ok)
            text = withEscapedBytesReplaced(std::move(read.text));
    }
    if (!text) {
        closeSearchWindow();
        FHoldOpen = true;
        ShowLoadError(m_messages, entry.text + u".txt"_s);
        FHoldOpen = false;
        return;
    }
    pasteAndReport(*text, PasteEngine::History::Leave);
}

void Conductor::pasteAndReport(const QString &text, PasteEngine::History history)
{
    const QPointer<Conductor> alive(this);
    const PasteOutcome outcome = m_paste->autoPaste(text, history);
    // The paste waits with the event loop running: the program may have ended meanwhile.
    if (!alive)
        return;
    // Where no keys can be sent the text waiting on the clipboard is how the program works
    // there, not a fault.
    const auto kind = outcome == PasteOutcome::KeysUnavailable ? Notifications::Kind::Information
                                                               : Notifications::Kind::Warning;
    if (const std::optional<QString> failed = pasteFailedText(outcome))
        m_notifications->notify(kind, *failed);
}

} // namespace hanapot
