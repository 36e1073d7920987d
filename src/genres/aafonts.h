#pragma once

namespace hanapot {

// The Windows fonts that the AA settings name (the default "ＭＳ Ｐゴシック" above all) are not
// on Linux. The settings keep their names, so that files stay as they were, and these names are
// drawn with the IPA fonts, whose glyphs have the same widths: pictures drawn for the Windows
// fonts keep their columns. A font the user picks is used as picked. Call once at start.
void installAAFontSubstitutes();

} // namespace hanapot
