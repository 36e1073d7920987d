/*
 * Turns an AutoPaste.PasteKey value into the key-down and key-up events the key injector sends.
 * Each modifier is pressed before the key it modifies and let go of after it. It also tells which
 * values make a program paste PRIMARY, so that the paste engine can put the text there as well.
 */
#include "pastekeys.h"

#include "core/settings.h"

namespace hanapot {

// The settings reader keeps AutoPaste.PasteKey within these.
static_assert(static_cast<int>(PasteKey::AltV) + 1 == PasteKeyCount);

using platform::KeyStroke;
namespace vk = platform::vk;

QList<KeyStroke> pasteKeyStrokes(int pasteKey, bool returnKey)
{
    constexpr bool Extended = true;
    QList<KeyStroke> keys;
    // The switch has no default, so a value matching no case leaves `keys` empty, and only the
    // Enter strokes, if asked for, are returned.
    switch (static_cast<PasteKey>(pasteKey)) {
    case PasteKey::CtrlV:
        // The modifiers go down first and come up last, in reverse order, so the target sees one
        // chord. ShiftAltInsert nests vk::Menu inside Shift in the same way.
        keys = {KeyStroke::down(vk::Control), KeyStroke::down(vk::V), KeyStroke::up(vk::V),
                KeyStroke::up(vk::Control)};
        break;
    case PasteKey::ShiftInsert:
        keys = {KeyStroke::down(vk::Shift), KeyStroke::down(vk::Insert, Extended),
                KeyStroke::up(vk::Insert, Extended), KeyStroke::up(vk::Shift)};
        break;
    case PasteKey::F9:
        keys = {KeyStroke::down(vk::F9), KeyStroke::up(vk::F9)};
        break;
    case PasteKey::ShiftF9:
        keys = {KeyStroke::down(vk::Shift), KeyStroke::down(vk::F9), KeyStroke::up(vk::F9),
                KeyStroke::up(vk::Shift)};
        break;
    case PasteKey::ShiftAltInsert:
        keys = {KeyStroke::down(vk::Shift),
                KeyStroke::down(vk::Menu),
                KeyStroke::down(vk::Insert, Extended),
                KeyStroke::up(vk::Insert, Extended),
                KeyStroke::up(vk::Menu),
                KeyStroke::up(vk::Shift)};
        break;
    case PasteKey::AltV:
        keys = {KeyStroke::down(vk::Menu), KeyStroke::down(vk::V), KeyStroke::up(vk::V),
                KeyStroke::up(vk::Menu)};
        break;
    }
    // Enter is appended only after every modifier is up, so it arrives as a plain Enter. For
    // example, CtrlV with `returnKey` gives six events, with Enter down and Enter up last.
    if (returnKey)
        keys << returnKeyStrokes();
    return keys;
}

QList<KeyStroke> returnKeyStrokes()
{
    return {KeyStroke::down(vk::Return), KeyStroke::up(vk::Return)};
}

bool pasteKeyReadsPrimary(int pasteKey)
{
    const auto key = static_cast<PasteKey>(pasteKey);
    // Only the two Insert variants count, so F9, Shift+F9, Ctrl+V and Alt+V never put the text on
    // PRIMARY.
    return key == PasteKey::ShiftInsert || key == PasteKey::ShiftAltInsert;
}

} // namespace hanapot
