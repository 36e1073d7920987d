/*
 * Puts the fake autostart folder inside its own temporary folder but does not create it.
 */
#include "fakeautostartfolder.h"

using namespace Qt::Literals::StringLiterals;

namespace hanapot::platform {

FakeAutostartFolder::FakeAutostartFolder() : m_path(m_root.path() + u"/autostart"_s) {}

} // namespace hanapot::platform
