#include "qtclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace hanapot::platform {

void QtClipboard::setText(const QString &text, bool alsoPrimary)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Plain Unicode text: X11 programs ask for UTF-8, so characters that code page 932 lacks
    // arrive intact.
    clipboard->setText(text, QClipboard::Clipboard);
    // Reading back costs nothing while we own the clipboard; anything else means another
    // program holds it.
    if (clipboard->text(QClipboard::Clipboard) != text)
        qWarning("Hanapot: could not put the text on the clipboard");
    if (alsoPrimary && clipboard->supportsSelection()) {
        clipboard->setText(text, QClipboard::Selection);
        if (clipboard->text(QClipboard::Selection) != text)
            qWarning("Hanapot: could not make the text the primary selection");
    }
}

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

bool QtClipboard::hasText() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr && data->hasText();
}

std::optional<quint64> QtClipboard::fetchCount() const
{
    return std::nullopt;
}

} // namespace hanapot::platform
