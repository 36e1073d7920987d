// A program that shows the hot-key menu and nothing else, for the end-to-end tests of the menu on
// a real display: it opens the menu with its top-left corner at X, Y of the screen, without any
// window of its own, as the resident program does when another application has the focus, and
// prints what was chosen once the menu has closed:
//
//   popupmenu_probe X Y
//
// It prints "open" once the menu is on screen with the keyboard and the pointer, then one of
//
//   chosen: text <text> | chosen: aa <genre> / <title> | chosen: edit | chosen: quit |
//   chosen: nothing
//
// The menu: "a&b", -, 笑 (3 kaomoji), 大 (1,000 lines "行0" to "行999", shown as a list), -,
// the edit entry, -, the quit entry.

#include "core/datapaths.h"
#include "core/listfile.h"
#include "popup/popupmenu.h"
#include "popup/popupmenuview.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: popupmenu_probe X Y\n");
        return 2;
    }
    QTemporaryDir dir;
    hanapot::PopupMenuInput input;
    input.paths = hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s);
    QDir().mkpath(input.paths.FaceMarkDir);
    QStringList many;
    for (int i = 0; i < 1000; ++i)
        many.append(u"行"_s + QString::number(i));
    if (hanapot::saveListFile(*input.paths.kaomojiFile(u"笑"_s),
                              {{u"(^o^)"_s, u"(&_&)"_s, u"(*´∀`)"_s}}) ||
        hanapot::saveListFile(*input.paths.kaomojiFile(u"大"_s), {many})) {
        std::fprintf(stderr, "cannot write the genre files\n");
        return 2;
    }
    input.popupItems = {u"a&b"_s};
    input.config.genres = {u"笑"_s, u"大"_s};
    hanapot::PopupMenuModel menu = hanapot::buildPopupMenu(input);

    hanapot::PopupMenuView view;
    // Runs once the menu's event loop does: the menu has been shown and has taken its grabs.
    QMetaObject::invokeMethod(
        &app,
        [] {
            std::printf("open\n");
            std::fflush(stdout);
        },
        Qt::QueuedConnection);
    const std::optional<hanapot::PopupCommand> chosen =
        view.exec(menu, QPoint(args.at(1).toInt(), args.at(2).toInt()));
    QString said = u"nothing"_s;
    if (chosen) {
        switch (chosen->action) {
        case hanapot::PopupAction::Text:
            said = u"text "_s + chosen->text;
            break;
        case hanapot::PopupAction::AA:
            said = u"aa "_s + chosen->aaGenre + u" / "_s + chosen->aaTitle;
            break;
        case hanapot::PopupAction::Edit:
            said = u"edit"_s;
            break;
        case hanapot::PopupAction::Quit:
            said = u"quit"_s;
            break;
        case hanapot::PopupAction::Search:
            said = u"search"_s;
            break;
        case hanapot::PopupAction::None:
            said = u"none"_s;
            break;
        }
    }
    std::printf("chosen: %s\n", said.toUtf8().constData());
    return 0;
}
