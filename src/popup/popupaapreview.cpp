/*
 * Shows an AA picture beside the highlighted menu row and creates its window on first use. The
 * picture hides when the options disable it, when the entry is no AA title, when its file gives
 * nothing, or when check finds the highlight gone.
 */
#include "popup/popupaapreview.h"

#include "genres/aastore.h"

namespace hanapot {

PopupAAPreview::PopupAAPreview(QWidget *parent) : m_parent(parent) {}

PopupAAPreview::~PopupAAPreview() = default;

void PopupAAPreview::setOptions(AAHoverPreviewOptions options)
{
    m_options = std::move(options);
    if (!m_options.enabled)
        hide();
}

void PopupAAPreview::highlight(const PopupCommand &command, const QRect &anchor,
                               StillHighlighted still)
{
    if (!m_options.enabled || command.action != PopupAction::AA) {
        hide();
        return;
    }
    // The file is read again on each highlight.
    const std::optional<QString> text =
        readAAPicture(m_options.paths, command.aaGenre, command.aaTitle);
    if (!text) {
        hide();
        return;
    }
    if (!m_window)
        m_window = std::make_unique<AAPreviewPopup>(m_parent);
    m_window->setPictureFont(m_options.font);
    // check later calls this to learn whether the highlight is still there.
    m_still = std::move(still);
    m_window->showPicture(*text, anchor, command.aaTitle);
}

void PopupAAPreview::check()
{
    if (m_still && !m_still())
        hide();
}

void PopupAAPreview::hide()
{
    // Clearing it makes check do nothing until the next picture is shown.
    m_still = nullptr;
    if (m_window)
        m_window->hide();
}

} // namespace hanapot
