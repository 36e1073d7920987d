/*
 * Shows the program's messages and yes/no questions as modal Qt message boxes over the parent
 * widget, turning the program's own icon kinds into Qt's.
 */
#include "messageboxes.h"

#include <QMessageBox>

namespace hanapot {

void MessageBoxes::show(Icon icon, const QString &text, const QString &caption)
{
    // Information stays the icon for any value the switch does not name.
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    switch (icon) {
    case Icon::Information:
        boxIcon = QMessageBox::Information;
        break;
    case Icon::Warning:
        boxIcon = QMessageBox::Warning;
        break;
    case Icon::Error:
        boxIcon = QMessageBox::Critical;
        break;
    case Icon::Question:
        boxIcon = QMessageBox::Question;
        break;
    }
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok, m_parent);
    box.exec();
}

UserMessages::Answer MessageBoxes::ask(const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    // Any result other than Yes is answered as No; Yes is the default button.
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace hanapot
