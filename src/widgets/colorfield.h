#pragma once

#include "core/colorconv.h"

#include <QFrame>

class QLabel;

namespace hanapot {

// A colour field: a panel filled with a colour value and captioned with what it colours. It looks
// pressed in while the mouse button is down on it; a click, or Space or Enter while it has the
// keyboard, asks for a new colour (`clicked`). The value is kept as stored, so a system colour
// stays a system colour until the user picks another.
class ColorField final : public QFrame {
    Q_OBJECT
public:
    explicit ColorField(const QString &caption, QWidget *parent = nullptr);

    TColor color() const noexcept { return m_color; }
    void setColor(TColor color);
    // The colour the panel shows: a system colour resolved to the desktop's palette.
    QColor shownColor() const;
    // The caption's colour (the selection field's caption is drawn like selected text).
    void setCaptionColor(const QColor &color);
    bool isPressedIn() const { return frameShadow() == QFrame::Sunken; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fill();

    QLabel *m_caption = nullptr;
    TColor m_color = 0;
};

} // namespace hanapot
