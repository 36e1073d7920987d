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
    // The toolkit does not say when another program fetches the text: nullopt.
    std::optional<quint64> fetchCount() const override;
};

} // namespace hanapot::platform
