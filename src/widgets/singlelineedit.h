#pragma once

class QLineEdit;

namespace hanapot {

// Makes `edit` hold one line, as a single-line box on Windows does: text pasted, dropped or set
// with line breaks brings only its first line, inserted where the cursor was, and the rest of
// the box stays as it was. An item is one line, so a list file never gets a broken one.
void keepOneLine(QLineEdit &edit);

} // namespace hanapot
