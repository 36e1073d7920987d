#pragma once

#include "core/datapaths.h"

#include <QFont>
#include <QFrame>
#include <QPointer>
#include <functional>
#include <optional>

class QAbstractItemView;
class QLabel;

namespace hanapot {

struct TSettings;

// An AA title says little about its picture. This small window shows the picture of the entry the
// user points at or highlights, beside the menu or list that names it, in the AA font.
//
// It never takes the focus: a menu open beside it keeps the keyboard, and the pointer passes
// through it. A picture larger than the screen is shown from its top-left corner, cut where the
// screen ends, with its size in a line under it.
class AAPreviewPopup final : public QFrame {
    Q_OBJECT
public:
    explicit AAPreviewPopup(QWidget *parent = nullptr);

    void setPictureFont(const QFont &font);
    // Shows `text` (any line breaks) beside `anchor` (a rectangle of the desktop: the menu's
    // width at the highlighted row's height), on the side of it with room, within the available
    // area of the screen it is on, level with the anchor's top as far as the screen allows.
    // `title`, the entry's title, names the window for the desktop's tools.
    void showPicture(const QString &text, const QRect &anchor, const QString &title = {});

    QLabel *picture() const noexcept { return m_picture; }
    // Empty while the whole picture is shown.
    QLabel *note() const noexcept { return m_note; }

    // "（120 行 × 300 桁 — 左上のみ表示）"
    static QString clippedNote(int rows, int columns);

private:
    QLabel *m_picture = nullptr;
    QLabel *m_note = nullptr;
};

// What the previews of the hot-key menu and the AA tab need: whether they show at all
// (AA.HoverPreview), the AA font (AA.FontName at AA.FontSize) and where the entries live.
struct AAHoverPreviewOptions {
    bool enabled = false;
    QFont font;
    TDataPaths paths;
};
AAHoverPreviewOptions aaHoverPreviewOptions(const TSettings &settings, const TDataPaths &paths);

// The picture of the entry `title` of `aaGenre`, read now, as a text box shows it; nothing when
// the names address no file or it cannot be read.
std::optional<QString> readAAPicture(const TDataPaths &paths, const QString &aaGenre,
                                     const QString &title);

// Resting the pointer on a row of a list of AA titles shows that entry's picture beside the list
// after the usual hover delay (the moment a tooltip would come); moving to another row, leaving
// the list, scrolling, a click or a key hides it.
class AAListHoverPreview final : public QObject {
    Q_OBJECT
public:
    // The picture of a row, read when it is to be shown; nothing for none.
    using PictureOf = std::function<std::optional<QString>(int row)>;
    // The options at the moment of showing (the user may change them meanwhile).
    using Options = std::function<AAHoverPreviewOptions()>;

    // Belongs to `view`, as does the window of the picture.
    AAListHoverPreview(QAbstractItemView &view, PictureOf pictureOf, Options options);

    // The window, once it was first shown; nullptr before.
    AAPreviewPopup *window() const { return m_window.data(); }
    void hide();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showRow(int row);

    QAbstractItemView &m_view;
    QPointer<QWidget> m_viewport;
    PictureOf m_pictureOf;
    Options m_options;
    QPointer<AAPreviewPopup> m_window;
    int m_row = -1; // the row whose picture is shown
};

} // namespace hanapot
