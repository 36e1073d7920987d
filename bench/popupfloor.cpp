// The floor of bench/popupkey.sh: the least a resident Qt tray program does to show a menu at a
// global key. It grabs Shift+Ctrl+B on the root window and, at each press, builds a new QMenu
// with the entries Hanapot's hot-key menu has for the same data folder, from lists it keeps in
// memory, and pops it up at the pointer. A submenu is filled as it is about to show, as a Qt
// program of any size does. What Hanapot costs above this is what its own menu costs.
//
//   bench_popupfloor GENRES PER-GENRE AA-GENRES TITLES
//       the floor over a data folder of that size (made in a temporary folder at the start);
//   bench_popupfloor --write FOLDER GENRES PER-GENRE AA-GENRES TITLES
//       writes that data folder into FOLDER, as a portable Hanapot keeps it, and ends.
#include "popup/popupmenu.h"
#include "popupdatafolder.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr auto HotKeyModifiers = static_cast<uint16_t>(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL);

xcb_keycode_t grabHotKey()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t *c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t *)> symbols(
        xcb_key_symbols_alloc(c), xcb_key_symbols_free);
    const std::unique_ptr<xcb_keycode_t, void (*)(void *)> codes(
        xcb_key_symbols_get_keycode(symbols.get(), 'b'), std::free);
    if (!codes || *codes == XCB_NO_SYMBOL)
        return 0;
    const std::unique_ptr<xcb_generic_error_t, void (*)(void *)> error(
        xcb_request_check(c, xcb_grab_key_checked(c, 1, root, HotKeyModifiers, *codes,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        std::free);
    return error ? 0 : *codes;
}

// Calls `pressed` from the event loop when the grabbed key goes down.
class HotKeyFilter final : public QAbstractNativeEventFilter {
public:
    HotKeyFilter(xcb_keycode_t code, std::function<void()> pressed)
        : m_code(code), m_pressed(std::move(pressed))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
            return false;
        const auto *key = static_cast<const xcb_key_press_event_t *>(message);
        if (key->detail == m_code && (key->state & HotKeyModifiers) == HotKeyModifiers)
            QMetaObject::invokeMethod(qApp, m_pressed, Qt::QueuedConnection);
        return false;
    }

private:
    xcb_keycode_t m_code;
    std::function<void()> m_pressed;
};

void addEntries(QMenu &menu, const std::vector<hanapot::PopupMenuEntry> &entries);

void addSubmenu(QMenu &menu, const hanapot::PopupMenuEntry &entry)
{
    QMenu *submenu = menu.addMenu(hanapot::popupMenuText(entry));
    submenu->menuAction()->setEnabled(entry.enabled);
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, &entry] {
        if (!submenu->isEmpty())
            return;
        for (int row = 0; row < hanapot::submenuCount(entry); ++row) {
            const hanapot::PopupMenuEntry line = hanapot::submenuEntry(entry, row);
            if (line.separator)
                submenu->addSeparator();
            else
                submenu->addAction(hanapot::popupMenuText(line))->setEnabled(line.enabled);
        }
    });
}

void addEntries(QMenu &menu, const std::vector<hanapot::PopupMenuEntry> &entries)
{
    for (const hanapot::PopupMenuEntry &entry : entries) {
        if (!entry.visible)
            continue;
        if (entry.hasSubmenu)
            addSubmenu(menu, entry);
        else if (entry.separator)
            menu.addSeparator();
        else
            menu.addAction(hanapot::popupMenuText(entry))->setEnabled(entry.enabled);
    }
}

QIcon icon()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setBrush(QColor(0xe0, 0x60, 0x80));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 18, 18);
    painter.end();
    return QIcon(pixmap);
}

int usage()
{
    std::fputs("usage: bench_popupfloor [--write FOLDER] GENRES PER-GENRE AA-GENRES TITLES\n",
               stderr);
    return 2;
}

// Writes the data folder, or keeps it in a temporary folder; nullptr when it could not be written.
std::unique_ptr<hanapot::bench::PopupDataFolder> dataFolder(QStringList args, const QString &at)
{
    if (args.size() != 4)
        return {};
    auto folder = std::make_unique<hanapot::bench::PopupDataFolder>(
        args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt(), args.at(3).toInt(), at);
    if (!folder->error.isEmpty()) {
        std::fprintf(stderr, "bench_popupfloor: %s\n", qPrintable(folder->error));
        return {};
    }
    return folder;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--write") == 0) {
        const QCoreApplication app(argc, argv);
        const QStringList args = QCoreApplication::arguments().mid(2);
        if (args.isEmpty())
            return usage();
        return dataFolder(args.mid(1), args.first()) ? 0 : 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto folder = dataFolder(QCoreApplication::arguments().mid(1), {});
    if (!folder)
        return usage();

    // Everything in memory: the menu's entries and every submenu's lines.
    hanapot::PopupMenuInput input{folder->popupItems, folder->favorites, folder->history,
                                  folder->config(), folder->paths};
    hanapot::PopupMenuModel model = hanapot::buildPopupMenu(input);
    hanapot::fillAllSubmenus(model);

    QSystemTrayIcon tray(icon());
    tray.show();

    const xcb_keycode_t code = grabHotKey();
    if (code == 0) {
        std::fputs("bench_popupfloor: the key could not be grabbed\n", stderr);
        return 1;
    }
    HotKeyFilter filter(code, [&model] {
        auto *menu = new QMenu;
        addEntries(*menu, model.entries);
        QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
        menu->popup(QCursor::pos());
    });
    app.installNativeEventFilter(&filter);
    return QApplication::exec();
}
