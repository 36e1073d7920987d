#include "keypresstracker.h"

namespace hanapot::platform::x11 {

bool KeyPressTracker::press(std::uint8_t keycode, std::uint32_t time) noexcept
{
    // The server's clock wraps around after 49 days; the difference of two readings does not.
    const bool repeat = (keycode == m_down && time - m_lastPress <= MaxRepeatGapMs) ||
                        (keycode == m_lastReleased && time == m_lastRelease);
    m_down = keycode;
    m_lastPress = time;
    m_lastReleased = 0;
    return !repeat;
}

void KeyPressTracker::release(std::uint8_t keycode, std::uint32_t time) noexcept
{
    if (keycode == m_down)
        m_down = 0;
    m_lastReleased = keycode;
    m_lastRelease = time;
}

} // namespace hanapot::platform::x11
