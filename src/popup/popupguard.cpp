/*
 * Decides whether a request may open the popup menu by checking, in order, the hot key id, a menu
 * already showing and any blocking dialog. Only a hot-key request that passes all three forces
 * FHoldOpen on while the menu is shown.
 */
#include "popupguard.h"

namespace hanapot {

namespace {

bool blocksPopup(const OpenWindows &w)
{
    return w.frmAdd || w.frmEdit || w.frmOption || w.frmGenre || w.frmAAAdd || w.frmAAPreview ||
           w.frmAAGenre;
}

} // namespace

PopupDecision decidePopup(const PopupRequest &request)
{
    PopupDecision decision;
    decision.holdOpenWhileShown = request.FHoldOpen;
    decision.holdOpenAfter = request.FHoldOpen;
    const bool fromHotKey = request.opener == PopupOpener::HotKey;
    if (fromHotKey && request.hotKeyId != request.FHotKeyId)
        decision.outcome = PopupDecision::Outcome::OtherHotKey;
    else if (request.FPopupShowing)
        decision.outcome = PopupDecision::Outcome::MenuShowing;
    else if (blocksPopup(request.windows))
        decision.outcome = PopupDecision::Outcome::DialogOpen;
    else if (fromHotKey)
        decision.holdOpenWhileShown = true;
    return decision;
}

} // namespace hanapot
