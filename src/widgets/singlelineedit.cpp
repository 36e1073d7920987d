#include "singlelineedit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>

namespace hanapot {

void keepOneLine(QLineEdit &edit)
{
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [box = &edit](const QString &text) {
        static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
        const qsizetype firstBreak = text.indexOf(lineBreak);
        if (firstBreak < 0)
            return;
        // The box held one line before this change, so the breaks came with the text just
        // inserted, which ends at the cursor: keep what stands before its first break and what
        // followed the insertion.
        const qsizetype insertedEnd = std::max<qsizetype>(firstBreak, box->cursorPosition());
        QString kept = text.left(firstBreak) + text.mid(insertedEnd);
        kept.remove(lineBreak);
        box->setText(kept);
        box->setCursorPosition(static_cast<int>(firstBreak));
    });
}

} // namespace hanapot
