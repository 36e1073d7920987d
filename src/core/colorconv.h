#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace hanapot {

// A colour as the settings file stores it: $00BBGGRR for a plain colour; a top byte of $80 or
// $FF names a system colour by its low byte. Drawing code resolves system colours to the
// palette; nothing here depends on the GUI.
using TColor = quint32;

// The colour's name when it is one of the named colours, otherwise "$" and 8 upper-case
// hexadecimal digits. Only exact values get a name: $80000005 stays a number although clWindow
// ($FF000005) means the same system colour.
QString colorToString(TColor color);

// A colour name (case ignored) or a number (decimal with sign, "$" or "0x" hexadecimal).
// nullopt for any other text.
std::optional<TColor> stringToColor(QStringView text);

} // namespace hanapot
