/*
 * Gives the window and key interfaces answers that never find, activate or identify a window and
 * never send a key, so a paste ends with its text left on the clipboard. Only previousWindow warns
 * the user why, once for each paste that asks for it.
 */
#include "nullbackends.h"

namespace hanapot::platform {

std::optional<NativeWindow> NullWindowSystem::previousWindow()
{
    qWarning("Hanapot: auto-paste is not available on this desktop; the text is on the clipboard");
    return std::nullopt;
}

std::optional<NativeWindow> NullWindowSystem::currentWindow()
{
    // Asked at every opening of the menu; the paste says why it finds nothing.
    return std::nullopt;
}

bool NullWindowSystem::canTakePaste(NativeWindow)
{
    return false;
}

bool NullWindowSystem::activate(NativeWindow, int)
{
    return false;
}

bool NullWindowSystem::isActive(NativeWindow)
{
    return false;
}

std::optional<QPoint> NullWindowSystem::pointerPosition()
{
    return std::nullopt;
}

std::optional<WindowClass> NullWindowSystem::windowClass(NativeWindow)
{
    return std::nullopt;
}

bool NullKeyInjector::send(const QList<KeyStroke> &strokes)
{
    if (!strokes.isEmpty())
        qWarning("Hanapot: synthesised keys are not available on this desktop");
    // An empty list counts as sent because there was nothing to send; any real key makes it fail
    // with none sent.
    return strokes.isEmpty();
}

bool NullKeyInjector::waitForModifiersReleased(int)
{
    // No key is ever sent from here, so it reports success without waiting.
    return true;
}

} // namespace hanapot::platform
