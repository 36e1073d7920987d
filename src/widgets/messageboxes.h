#pragma once

#include "core/usermessages.h"

#include <functional>

class QWidget;

namespace hanapot {

// Message boxes of the program, shown as modal boxes above the window they concern: the dialog
// open at the time, else the owner window while it is shown. While the owner is kept above
// other windows, so is the box, so that a question never opens hidden behind it.
class MessageBoxes final : public UserMessages {
public:
    explicit MessageBoxes(QWidget *owner = nullptr) : m_owner(owner) {}
    // `ownerKeptAbove` says whether the owner is kept above other windows now.
    void setOwner(QWidget *owner, std::function<bool()> ownerKeptAbove = {})
    {
        m_owner = owner;
        m_ownerKeptAbove = std::move(ownerKeptAbove);
    }

    void show(Icon icon, const QString &text, const QString &caption) override;
    using UserMessages::ask;
    Answer ask(Icon icon, const QString &text, const QString &caption) override;
    Answer askDefaultNo(Icon icon, const QString &text, const QString &caption) override;

    // The window a box opens over now; nullptr when there is none on screen.
    QWidget *boxParent() const;
    // Whether a box opened now is kept above other windows.
    bool keepsBoxAbove() const;

private:
    QWidget *m_owner;
    std::function<bool()> m_ownerKeptAbove;
};

} // namespace hanapot
