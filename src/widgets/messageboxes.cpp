/*
 * Maps the UserMessages icons to QMessageBox icons and shows every box through `run`. `run`
 * executes a modal QMessageBox on the stack, parented by boxParent and kept on top when
 * keepsBoxAbove says so. `show` offers only Ok. `ask` and `askDefaultNo` offer Yes and No and
 * differ only in the default button. Any result other than Yes, including closing the box, counts
 * as No.
 */
#include "messageboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace hanapot {
namespace {

QMessageBox::Icon boxIcon(UserMessages::Icon icon)
{
    switch (icon) {
    case UserMessages::Icon::Information:
        return QMessageBox::Information;
    case UserMessages::Icon::Warning:
        return QMessageBox::Warning;
    case UserMessages::Icon::Error:
        return QMessageBox::Critical;
    case UserMessages::Icon::Question:
        break;
    }
    // Question falls out of the switch. Returning after the switch also covers a value outside the
    // enum.
    return QMessageBox::Question;
}

QMessageBox::StandardButton run(QMessageBox::Icon icon, const QString &text, const QString &caption,
                                QMessageBox::StandardButtons buttons, QWidget *parent,
                                bool keepAbove,
                                QMessageBox::StandardButton defaultButton = QMessageBox::Yes)
{
    QMessageBox box(icon, caption, text, buttons, parent);
    // A new box gets its layer with its first showing; nothing is recreated.
    if (keepAbove)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The default is set only when it is among the buttons. `show` passes only Ok, so the Yes
    // default is skipped there.
    if (buttons.testFlag(defaultButton))
        box.setDefaultButton(defaultButton);
    // exec blocks until the box is answered and returns the chosen standard button's value.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QWidget *MessageBoxes::boxParent() const
{
    // An open modal dialog comes first, so the box stacks above it rather than behind it.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // A hidden owner yields nullptr, and the box opens without a parent.
    return m_owner && m_owner->isVisible() ? m_owner : nullptr;
}

bool MessageBoxes::keepsBoxAbove() const
{
    // An empty function counts as not kept above.
    return m_ownerKeptAbove && m_ownerKeptAbove();
}

void MessageBoxes::show(Icon icon, const QString &text, const QString &caption)
{
    run(boxIcon(icon), text, caption, QMessageBox::Ok, boxParent(), keepsBoxAbove());
}

UserMessages::Answer MessageBoxes::ask(Icon icon, const QString &text, const QString &caption)
{
    const QMessageBox::StandardButton answer =
        run(boxIcon(icon), text, caption, QMessageBox::Yes | QMessageBox::No, boxParent(),
            keepsBoxAbove());
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

UserMessages::Answer MessageBoxes::askDefaultNo(Icon icon, const QString &text,
                                                const QString &caption)
{
    const QMessageBox::StandardButton answer =
        run(boxIcon(icon), text, caption, QMessageBox::Yes | QMessageBox::No, boxParent(),
            keepsBoxAbove(), QMessageBox::No);
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace hanapot
