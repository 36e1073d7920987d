#pragma once

#include <QPoint>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace hanapot {

namespace platform {
class WindowLayer;
} // namespace platform

class AppData;
class ProgramServices;

// The mini window: a small borderless picture that stays on the desktop while the main window is
// closed. A click opens the main window beside it, pointing at it can open the main window by
// itself, the right button opens the popup menu and the left button drags it about.
class TfrmIcon final : public QWidget {
    Q_OBJECT
public:
    // The two sizes, each the size of its picture.
    static constexpr QSize SmallSize{29, 29};
    static constexpr QSize BigSize{42, 42};
    // How far from the mini window's corner the main window opens: on a click, and when the
    // pointer opens it over the small or the large picture.
    static constexpr int ClickOffset = 15;
    static constexpr int PointOffsetSmall = 15;
    static constexpr int PointOffsetBig = 21;

    TfrmIcon(AppData &appData, ProgramServices &program, QWidget *parent = nullptr);
    ~TfrmIcon() override;

    // Keeping the window above others once it has been shown goes through `layer` (not owned),
    // and so does keeping it out of the taskbar and the pager.
    void setWindowLayer(platform::WindowLayer *layer) noexcept { m_layer = layer; }

    // The large picture is the one shown.
    bool isBig() const;
    // Shows the large or the small picture and takes its size; the top-left corner stays.
    void setBig(bool big);

    // Keeps the window above other windows or not, without recreating it.
    void setStayOnTop(bool on);
    bool keptOnTop() const noexcept { return m_keptAbove; }

    // The automatic opening of the main window, 50 ms after the pointer moved over the window.
    void AutoShowTimerTimer();

    QLabel *imgIconSmall = nullptr;
    QLabel *imgIconBig = nullptr;
    QTimer AutoShowTimer;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void applyKeptAbove();
    void openMainWindow();

    AppData &m_data;
    ProgramServices &m_program;
    platform::WindowLayer *m_layer = nullptr;
    bool m_keptAbove = false;

    // The pointer's place on the screen at the last press, and the window's then.
    QPoint m_pressAt;
    QPoint m_windowAtPress;
    // The press can still end as a click: it was not taken by the popup menu.
    bool m_clickPending = false;
    // The left button moves the window: by the window manager, or, where it cannot, by us.
    enum class Drag { None, Armed, BySystem, ByHand };
    Drag m_drag = Drag::None;
};

} // namespace hanapot
