#pragma once

#include "platform/autostartfolder.h"

#include <QTemporaryDir>

namespace hanapot::platform {

// An autostart folder inside a temporary folder of its own, which goes away with it. The folder
// itself is not made: registering makes it, as it does on a fresh account.
class FakeAutostartFolder final : public AutostartFolder {
public:
    FakeAutostartFolder();

    QString path() const override { return m_path; }
    // Points the folder elsewhere (a path that cannot be a folder, for the failures).
    void setPath(const QString &path) { m_path = path; }
    // The temporary folder that holds the autostart folder.
    QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
    QString m_path;
};

} // namespace hanapot::platform
