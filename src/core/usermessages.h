#pragma once

#include <QString>

namespace hanapot {

// Every message box of the program goes through this interface, so that the rules that decide
// what to tell the user live in the logic and tests can answer the boxes. The caption is
// "Hanapot" unless a caller gives another.
class UserMessages {
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Answer { Ok, Yes, No };

    UserMessages() = default;
    UserMessages(const UserMessages &) = delete;
    UserMessages &operator=(const UserMessages &) = delete;
    virtual ~UserMessages() = default;

    // An OK box with the given icon.
    virtual void show(Icon icon, const QString &text, const QString &caption) = 0;
    // A question with Yes and No and the given icon; only Yes proceeds.
    virtual Answer ask(Icon icon, const QString &text, const QString &caption) = 0;
    // The same question with No as the default button, for a step that replaces what the user
    // keeps: Enter alone does not take it.
    virtual Answer askDefaultNo(Icon icon, const QString &text, const QString &caption) = 0;
    // A question with the question icon.
    Answer ask(const QString &text, const QString &caption)
    {
        return ask(Icon::Question, text, caption);
    }

    void information(const QString &text) { show(Icon::Information, text, caption()); }
    void warning(const QString &text) { show(Icon::Warning, text, caption()); }
    // An error the program could not avoid (a file that cannot be read or written). The text gets
    // a closing full stop, as every such error box has.
    void error(const QString &text) { show(Icon::Error, withFullStop(text), caption()); }
    bool confirm(const QString &text) { return ask(text, caption()) == Answer::Yes; }
    bool confirmDefaultNo(const QString &text)
    {
        return askDefaultNo(Icon::Question, text, caption()) == Answer::Yes;
    }

    static QString caption() { return QStringLiteral("Hanapot"); }
    // Appends "." unless the text already ends with a character that sorts at or before it.
    static QString withFullStop(const QString &text);
};

} // namespace hanapot
