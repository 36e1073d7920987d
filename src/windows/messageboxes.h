#pragma once

#include "core/usermessages.h"

class QWidget;

namespace hanapot {

// Message boxes of the program, shown as modal boxes over `parent`.
class MessageBoxes final : public UserMessages {
public:
    explicit MessageBoxes(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void show(Icon icon, const QString &text, const QString &caption) override;
    Answer ask(const QString &text, const QString &caption) override;

private:
    QWidget *m_parent;
};

} // namespace hanapot
