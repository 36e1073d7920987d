/*
 * Builds the note that goes under the options a Wayland desktop keeps from working. Any session
 * other than Wayland or XWayland gets an empty string. Otherwise the result is a common warning
 * followed by advice for the recognised compositor, or by general advice.
 */
#include "windows/optionnotes.h"

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

QString stayOnTopNote(const platform::Session &session)
{
    using platform::Desktop;
    // sway ignores the X11 "above" state too, so a window of XWayland is no better off.
    if (session.kind != platform::SessionKind::Wayland &&
        session.kind != platform::SessionKind::XWayland)
        return {};
    const QString note = u"※このデスクトップではウィンドウを常に手前に表示できません。"_s;
    switch (session.desktop) {
    case Desktop::Sway:
        return note + u"swayの設定ファイルに「for_window [app_id=\"hanapot\"] sticky enable, "
                      u"floating enable」を加えてください。"_s;
    case Desktop::Hyprland:
        return note + u"Hyprlandの設定ファイルに「windowrulev2 = float, class:^(hanapot)$」と"
                      u"「windowrulev2 = pin, class:^(hanapot)$」を加えてください。"_s;
    case Desktop::Kde:
        return note + u"KDEのウィンドウルールで「常に手前に表示」を設定してください。"_s;
    case Desktop::Gnome:
        return note + u"GNOMEではウィンドウメニューの「常に最前面」を使ってください。"_s;
    case Desktop::Unknown:
        break;
    }
    // Desktop::Unknown breaks out of the switch and ends up here; each other named case has
    // already returned its own advice.
    return note + u"デスクトップのウィンドウの設定で手前に表示してください。"_s;
}

} // namespace hanapot
