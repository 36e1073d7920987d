/*
 * Resolves the XDG autostart folder from XDG_CONFIG_HOME and HOME, leaving the fallback rules to
 * autostart::folderFor.
 */
#include "autostartfolder.h"

#include "core/autostart.h"

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {

QString XdgAutostartFolder::path() const
{
    return autostart::folderFor(qEnvironmentVariable("XDG_CONFIG_HOME"),
                                qEnvironmentVariable("HOME"));
}

} // namespace hanapot::platform
