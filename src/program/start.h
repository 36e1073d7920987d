#pragma once

class QTranslator;

namespace hanapot {

// Qt's own texts (the buttons of a question, the font and colour dialogs, the text boxes' context
// menus) in Japanese, the language of the program's texts, whatever the desktop's language. False
// when Qt's translation is not installed: the program goes on, those texts in English.
bool installToolkitTranslation(QTranslator &translator);

// The whole program: the command line, then (unless it was a command for the running copy) the
// start, the event loop and the end. Returns the exit code.
int runProgram(int argc, char *argv[]);

} // namespace hanapot
