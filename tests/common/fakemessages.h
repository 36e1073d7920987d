#pragma once

#include "core/usermessages.h"

#include <QList>
#include <QString>
#include <functional>

namespace hanapot::test {

// Records every message box and answers questions from a script (Yes when the script is empty).
// `whileShown`, when set, runs while each box is "open", after it was recorded: a real box runs
// the event loop there, and a test can do the same (or anything a user could do meanwhile).
class FakeMessages final : public UserMessages {
public:
    struct Shown {
        Icon icon;
        QString text;
        QString caption;
        // A question whose default button is No.
        bool defaultNo = false;
    };

    void show(Icon icon, const QString &text, const QString &caption) override
    {
        shown.append({icon, text, caption});
        if (whileShown)
            whileShown(Shown{icon, text, caption});
    }
    using UserMessages::ask;
    Answer ask(Icon icon, const QString &text, const QString &caption) override
    {
        shown.append({icon, text, caption});
        if (whileShown)
            whileShown(Shown{icon, text, caption});
        return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
    }
    Answer askDefaultNo(Icon icon, const QString &text, const QString &caption) override
    {
        shown.append({icon, text, caption, true});
        if (whileShown)
            whileShown(shown.constLast());
        return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
    }
    void setNextAnswer(Answer answer) { answers.append(answer); }
    QStringList texts() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out.append(s.text);
        return out;
    }

    QList<Shown> shown;
    QList<Answer> answers;
    std::function<void(const Shown &)> whileShown;
};

} // namespace hanapot::test
