#include "usermessages.h"

namespace hanapot {

QString UserMessages::withFullStop(const QString &text)
{
    // The error box closes every sentence with a full stop, unless the text already ends with
    // punctuation that sorts at or before it (".", "!", ...).
    if (!text.isEmpty() && text.back() <= QLatin1Char('.'))
        return text;
    return text + QLatin1Char('.');
}

} // namespace hanapot
