#pragma once

#include <QUrl>

namespace hanapot::platform {

// Hands addresses to the desktop: a web page to the browser, a "mailto:" address to the mail
// program, a local file to the program that shows its kind.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // Asks the desktop to open `url`. Whether a program took it is not reported back: with no
    // browser or mail program the user simply sees nothing happen.
    virtual void openUrl(const QUrl &url) = 0;

protected:
    DesktopServices() = default;
    DesktopServices(const DesktopServices &) = default;
    DesktopServices &operator=(const DesktopServices &) = default;
};

// The desktop's own handlers, through the toolkit (xdg-open, or the desktop's portal).
class QtDesktopServices final : public DesktopServices {
public:
    void openUrl(const QUrl &url) override;
};

} // namespace hanapot::platform
