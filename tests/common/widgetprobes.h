#pragma once

// What the widget tests do to windows as a user would: drag in an item list, and ask which
// controls a screen reader could not name.

#include "widgets/itemlistview.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QTest>

namespace hanapot::test {

// The controls a user works with, on screen in `top`, that a screen reader names to the user
// by their accessible name: nothing else tells what they are for.
inline QStringList unnamedControls(QWidget &top)
{
    QStringList unnamed;
    const QList<QWidget *> children = top.findChildren<QWidget *>();
    for (QWidget *w : children) {
        if (!w->isVisibleTo(&top) || qobject_cast<QScrollBar *>(w))
            continue;
        const bool control = qobject_cast<QAbstractButton *>(w) ||
                             qobject_cast<QAbstractItemView *>(w) || qobject_cast<QComboBox *>(w) ||
                             qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                             qobject_cast<QTabBar *>(w) || qobject_cast<QAbstractSlider *>(w) ||
                             qobject_cast<QAbstractSpinBox *>(w);
        if (!control)
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(QString::fromLatin1(w->metaObject()->className()) + u' ' +
                           w->objectName());
    }
    return unnamed;
}

// The left button pressed at `from` in the list is moved to `to` while held (one move), then
// released there. `release` false leaves the button held (the drag still going).
inline void dragInList(ItemListView &view, QPoint from, QPoint to, bool release = true)
{
    QWidget *viewport = view.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    if (release)
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

} // namespace hanapot::test
