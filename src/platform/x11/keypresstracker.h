#pragma once

#include <cstdint>

namespace hanapot::platform::x11 {

// Tells a key that was pressed from the autorepeat of a key held down, from the key events of
// one connection in their order. Two forms of autorepeat reach a client: presses without a
// release in between (detectable autorepeat, which Qt asks for), and a release and a press with
// the same timestamp (the classic form). A release that went to another client leaves a key
// marked as down; a press of it long after the last one (more than MaxRepeatGapMs, longer than any
// autorepeat delay in use) is taken as a new press, so that such a key is not lost for good.
class KeyPressTracker final {
public:
    static constexpr std::uint32_t MaxRepeatGapMs = 2000;

    // A key went down at `time` (the server's milliseconds). True when it was pressed anew, false
    // when it repeats a key held down.
    bool press(std::uint8_t keycode, std::uint32_t time) noexcept;
    // A key came up at `time`.
    void release(std::uint8_t keycode, std::uint32_t time) noexcept;

private:
    std::uint8_t m_down = 0; // the key last pressed, while it is down; 0 for none
    std::uint32_t m_lastPress = 0;
    std::uint8_t m_lastReleased = 0;
    std::uint32_t m_lastRelease = 0;
};

} // namespace hanapot::platform::x11
