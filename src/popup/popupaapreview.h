#pragma once

#include "genres/aapreviewpopup.h"
#include "popup/popupmenu.h"

#include <QRect>
#include <functional>
#include <memory>

class QWidget;

namespace hanapot {

// The picture of the AA title highlighted in the hot-key menu, beside the menu. The entry's file
// is read only as its title is highlighted, never as the menu opens.
class PopupAAPreview final {
public:
    // Tells, later, whether the highlight that showed a picture is still where it was.
    using StillHighlighted = std::function<bool()>;

    // `parent` is the window the preview belongs to (nullptr for none); it owns this object, or
    // outlives it.
    explicit PopupAAPreview(QWidget *parent = nullptr);
    PopupAAPreview(const PopupAAPreview &) = delete;
    PopupAAPreview &operator=(const PopupAAPreview &) = delete;
    ~PopupAAPreview();

    void setOptions(AAHoverPreviewOptions options);
    bool enabled() const noexcept { return m_options.enabled; }

    // The highlight moved to the entry of `command`: an AA title shows its picture beside `anchor`
    // (the menu's width at the row's height, on the desktop), anything else shows nothing.
    void highlight(const PopupCommand &command, const QRect &anchor, StillHighlighted still);
    // Hides the picture once the highlight that showed it has gone.
    void check();
    void hide();

    // The window, once it was first shown; nullptr before.
    AAPreviewPopup *window() const { return m_window.get(); }

private:
    QWidget *m_parent;
    AAHoverPreviewOptions m_options;
    std::unique_ptr<AAPreviewPopup> m_window;
    StillHighlighted m_still;
};

} // namespace hanapot
