#pragma once

#include "popup/popupmenu.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QListView;

namespace hanapot {

class AAPreviewPopup;
class PopupAAPreview;
class PopupListView;
struct AAHoverPreviewOptions;

// The popup menu as a window of the program's own, for desktops where a menu cannot open by
// itself at the pointer (Wayland: a menu without a parent window becomes an ordinary, decorated
// window placed anywhere).
//
// It shows the same entries as PopupMenuView, from the same model: the top level in one column,
// and a submenu, once opened, in a second column beside it within the same window; a submenu's
// rows are made only as they scroll into sight. It answers to the keys of a menu: Up and Down
// (wrapping, passing over separators and disabled entries), Home, End, PageUp, PageDown; Enter
// chooses, or opens the submenu of the entry; Right opens the submenu and moves the keyboard into
// it, Left or Escape go back from it; Escape on the top level closes the window; a letter moves
// to the next entry whose caption starts with it, and on the top level the accelerators of the
// fixed entries choose them. The pointer highlights, a click chooses. Turning to another window
// closes it without a choice.
//
// A choice leaves the window on screen and with the keyboard, so that the program can still act
// as the window in front (some desktops let only that window set the clipboard); the caller
// closes it with close() once done.
class PopupPalette final : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<PopupCommand>)>;

    explicit PopupPalette(QWidget *parent = nullptr);
    PopupPalette(const PopupPalette &) = delete;
    PopupPalette &operator=(const PopupPalette &) = delete;
    ~PopupPalette() override;

    // The window's title, which stays the same so that users can write rules for it in their
    // compositor: "Hanapot ポップアップメニュー".
    static QString title();

    // Shows `menu` with its top-left corner at `at` (kept on the screen), or centred on the screen
    // when `at` is null, and returns once an entry was chosen (the window still on screen) or the
    // window closed without a choice (already hidden). `menu` must outlive the window on screen.
    std::optional<PopupCommand> exec(PopupMenuModel &menu, const QPoint &at);
    // The same without waiting: `done` is called once, with the choice or nothing. A palette that
    // is still open is closed first, and its `done` gets nothing.
    void open(PopupMenuModel &menu, const QPoint &at, Done done);

    // The columns shown: the top level, then the open submenu, if any.
    QListView *column(int index) const;
    int columnCount() const;
    // Whether the window waits for a choice (shown, nothing chosen yet).
    bool isChoosing() const noexcept { return m_state == State::Choosing; }

    // While an AA title is highlighted, its picture shows beside the window (when `options` say
    // so; off until set).
    void setAAPreview(const AAHoverPreviewOptions &options);
    // The window of that picture, once it was first shown; nullptr before.
    AAPreviewPopup *aaPreview() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum class State { Closed, Choosing, Chosen };
    class TopLevelModel;

    bool handleKey(int column, QKeyEvent *event);
    void stepTopLevel(int step);
    void jumpToLetter(int column, const QString &letter);
    bool chooseAccelerator(const QString &letter);
    // Enter or a click on a top-level row: its submenu, or its command.
    void activateTopLevel(int row);
    void openSubmenu(int row);
    void closeSubmenu();
    void choose(const PopupCommand &command);
    void cancel();
    void finish(std::optional<PopupCommand> command);
    void forgetMenu();
    void fitToColumns();
    QRect room() const;

    std::unique_ptr<PopupAAPreview> m_preview;
    TopLevelModel *m_topModel = nullptr;
    QListView *m_top = nullptr;
    PopupListView *m_submenu = nullptr;
    int m_submenuRow = -1; // the top-level row whose submenu is open
    QHBoxLayout *m_layout = nullptr;
    State m_state = State::Closed;
    bool m_wasActive = false; // has had the keyboard since it opened
    QPoint m_at;
    Done m_done;
};

} // namespace hanapot
