#pragma once

#include "platform/clipboard.h"

namespace hanapot::platform {

// The toolkit's clipboard. On X11 the program owns the selection after setText() and hands the
// text out when another program pastes, so its event loop must keep running for that.
class QtClipboard final : public Clipboard {
public:
    void setText(const QString &text, bool alsoPrimary) override;
    QString text() const override;
    bool hasText() const override;
};

} // namespace hanapot::platform
