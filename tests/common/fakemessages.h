#pragma once

#include "core/usermessages.h"

#include <QList>
#include <QString>

namespace hanapot::test {

// Records every message box and answers questions from a script (Yes when the script is empty).
class FakeMessages final : public UserMessages {
public:
    struct Shown {
        Icon icon;
        QString text;
        QString caption;
    };

    void show(Icon icon, const QString &text, const QString &caption) override
    {
        shown.append({icon, text, caption});
    }
    Answer ask(const QString &text, const QString &caption) override
    {
        shown.append({Icon::Question, text, caption});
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
};

} // namespace hanapot::test
