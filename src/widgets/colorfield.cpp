/*
 * A raised panel filled with a stored colour value, which looks pressed in while the left button
 * is held on it. The frame shadow is the pressed state: a left press on an enabled field sinks it,
 * a left release raises it again, and `clicked` is emitted only when the release lands inside the
 * panel. Space, Return and Enter emit `clicked` directly. Disabling the field raises it, so a
 * press in progress then ends without a click.
 */
#include "colorfield.h"

#include "widgets/colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace hanapot {

ColorField::ColorField(const QString &caption, QWidget *parent)
    : QFrame(parent), m_caption(new QLabel(caption, this))
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(caption);
    setMinimumSize(72, 24);
    m_caption->setAlignment(Qt::AlignCenter);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_caption);
    // Fills the panel once here so that it shows the initial value before any setColor.
    fill();
}

void ColorField::setColor(TColor color)
{
    m_color = color;
    fill();
}

QColor ColorField::shownColor() const
{
    return toQColor(m_color, palette());
}

void ColorField::setCaptionColor(const QColor &color)
{
    QPalette p = m_caption->palette();
    p.setColor(QPalette::WindowText, color);
    m_caption->setPalette(p);
}

void ColorField::fill()
{
    QPalette p = palette();
    // System colours are resolved against the parent's palette; a field without a parent uses a
    // default-constructed QPalette.
    p.setColor(QPalette::Window,
               toQColor(m_color, parentWidget() ? parentWidget()->palette() : QPalette()));
    setPalette(p);
}

void ColorField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        setFrameShadow(QFrame::Sunken);
    QFrame::mousePressEvent(event);
}

void ColorField::mouseReleaseEvent(QMouseEvent *event)
{
    // A release of another button, or a left release after a press that did not sink the panel, is
    // left to QFrame.
    if (event->button() != Qt::LeftButton || !isPressedIn()) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    setFrameShadow(QFrame::Raised);
    // Releasing after dragging off the panel raises it without a click. For example, a release at
    // x = -5 lies outside rect(), so nothing is emitted.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ColorField::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT clicked();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}

void ColorField::changeEvent(QEvent *event)
{
    // The base handler runs first. Raising the panel on disable makes isPressedIn false, so a
    // release arriving later cannot emit `clicked`.
    QFrame::changeEvent(event);
    // A disabled field still shows its colour; it only stops reacting.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setFrameShadow(QFrame::Raised);
}

} // namespace hanapot
