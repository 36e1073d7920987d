#pragma once

#include <QString>

namespace hanapot {

// Fills a new user data folder (`appDir`, ending in "/") with the starter data installed with the
// program (`starterDir`: Data/ and GenreList.ini). An existing Data folder belongs to the user and
// is left alone, as is an existing GenreList.ini.
//
// The copy is made beside the data in a staging folder and moved in whole, the Data folder last,
// so that a start stopped halfway (a kill, a full disk) leaves no half-filled Data folder that
// would pass for the user's own; the next start clears what it left and seeds again. Without any
// starter data the empty folders are made instead. False, with `error` saying why, when the starter
// data was not copied.
bool seedDataFolder(const QString &starterDir, const QString &appDir, QString *error = nullptr);

} // namespace hanapot
