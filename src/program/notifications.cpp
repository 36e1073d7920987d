#include "notifications.h"

#include "core/usermessages.h"
#include "platform/desktopnotifications.h"

#include <QSystemTrayIcon>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {
namespace {

// Long enough to be read; the desktop may keep it longer.
constexpr int ShownForMs = 10000;

} // namespace

void TrayNotifications::notify(Kind kind, const QString &text)
{
    // Without a tray (GNOME without its extension, a compositor without a bar) the icon claims
    // to be shown but its messages go nowhere: the desktop's notification service takes them,
    // and the log where there is none.
    if (!m_tray.isVisible() || !QSystemTrayIcon::isSystemTrayAvailable() ||
        !QSystemTrayIcon::supportsMessages()) {
        if (!platform::showDesktopNotification(UserMessages::caption(), UserMessages::caption(),
                                               text, kind == Kind::Warning))
            qInfo("Hanapot: %s", qPrintable(text));
        return;
    }
    m_tray.showMessage(UserMessages::caption(), text,
                       kind == Kind::Warning ? QSystemTrayIcon::Warning
                                             : QSystemTrayIcon::Information,
                       ShownForMs);
}

QString hotKeyNotRegisteredText(TShortCut key)
{
    return u"ホットキー「%1」を登録できませんでした。\n"
           u"設定で別のキーを選ぶか、デスクトップのキー設定で「hanapot --popup」を割り当ててくだ"
           u"さい。"_s.arg(shortCutToText(key));
}

std::optional<QString> pasteFailedText(PasteOutcome outcome)
{
    // In every failure the text reached the clipboard before the paste was tried.
    const QString kept = u"\nテキストはクリップボードにあります。"_s;
    switch (outcome) {
    case PasteOutcome::NoTarget:
        return u"貼り付け先のウィンドウが見つかりませんでした。"_s + kept;
    case PasteOutcome::ActivationFailed:
        return u"貼り付け先のウィンドウに切り替えられませんでした。"_s + kept;
    case PasteOutcome::FocusLost:
        return u"貼り付けの途中で別のウィンドウに切り替わったため、貼り付けを中止しました。"_s +
               kept;
    case PasteOutcome::KeysFailed:
        return u"貼り付けのキーを送れませんでした。"_s + kept;
    case PasteOutcome::KeysUnavailable:
        return u"クリップボードにコピーしました。Ctrl+V で貼り付けてください。"_s;
    // Refused while another paste was on its way, or stopped because the program is ending: the
    // user asked for neither to go on. The rest went as asked.
    case PasteOutcome::Busy:
    case PasteOutcome::Interrupted:
    case PasteOutcome::Pasted:
    case PasteOutcome::CopiedOnly:
        break;
    }
    return std::nullopt;
}

} // namespace hanapot
