// The floor of bench/compare.sh: the least a resident Qt tray program does at start. It docks a
// tray icon that has a menu and grabs one global key (Shift+Ctrl+B) on the root window, and
// nothing else. What Hanapot costs above this is what its own start-up costs.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Grabs Shift+Ctrl+B on the root window, as a palette's hot key is grabbed.
bool grabOneKey()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t *c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t *)> symbols(
        xcb_key_symbols_alloc(c), xcb_key_symbols_free);
    const std::unique_ptr<xcb_keycode_t, void (*)(void *)> codes(
        xcb_key_symbols_get_keycode(symbols.get(), 'b'), std::free);
    if (!codes || *codes == XCB_NO_SYMBOL)
        return false;
    const auto modifiers = static_cast<uint16_t>(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL);
    const std::unique_ptr<xcb_generic_error_t, void (*)(void *)> error(
        xcb_request_check(c, xcb_grab_key_checked(c, 1, root, modifiers, *codes,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)),
        std::free);
    return !error;
}

QIcon icon()
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xe0, 0x60, 0x80));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 18, 18);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"TrayFloor"_s);
    QApplication::setQuitOnLastWindowClosed(false);

    QMenu menu;
    menu.addAction(u"Open"_s);
    menu.addSeparator();
    QAction *quit = menu.addAction(u"Quit"_s);
    QObject::connect(quit, &QAction::triggered, &app, &QCoreApplication::quit);

    QSystemTrayIcon tray(icon());
    tray.setToolTip(u"TrayFloor"_s);
    tray.setContextMenu(&menu);
    tray.show();

    if (!grabOneKey())
        std::fputs("trayfloor: the key could not be grabbed\n", stderr);
    return QApplication::exec();
}
