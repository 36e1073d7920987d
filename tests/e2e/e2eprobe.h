#pragma once

// Reading what the probe client (tests/e2e/tools/probe_client.cpp, started with --events FILE)
// saw: the key events that reached its text box and the text after every change.

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace hanapot::e2e {

// The monotonic clock that the probe's times are read from, in milliseconds; the same in every
// process of the machine.
inline qint64 monotonicNowMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

// One line of the probe's event log: the clock's milliseconds and the event.
struct ProbeEvent final {
    qint64 ms = 0;
    QString what;
};

class ProbeLog final {
public:
    explicit ProbeLog(QString file) : m_file(std::move(file)) {}

    const QString &file() const noexcept { return m_file; }

    QList<ProbeEvent> events() const
    {
        QList<ProbeEvent> events;
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly))
            return events;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (const QString &line : lines) {
            const qsizetype blank = line.indexOf(u' ');
            if (blank > 0)
                events.append({line.left(blank).toLongLong(), line.mid(blank + 1)});
        }
        return events;
    }

    // The key events, without their times: "down Control", "up Ctrl+V", ...
    QStringList keys() const
    {
        QStringList keys;
        for (const ProbeEvent &event : events()) {
            if (!isText(event))
                keys << event.what;
        }
        return keys;
    }

    // The text box's text after its last change.
    QString text() const
    {
        QString text;
        for (const ProbeEvent &event : events()) {
            if (isText(event))
                text = event.what.mid(5);
        }
        return text;
    }

    // When the text box first held `text`.
    std::optional<qint64> timeOfText(const QString &text) const
    {
        for (const ProbeEvent &event : events()) {
            if (isText(event) && event.what.mid(5) == text)
                return event.ms;
        }
        return std::nullopt;
    }

    std::optional<qint64> timeOfLastKey() const
    {
        std::optional<qint64> last;
        for (const ProbeEvent &event : events()) {
            if (!isText(event))
                last = event.ms;
        }
        return last;
    }

private:
    static bool isText(const ProbeEvent &event) { return event.what.startsWith(u"text "); }

    QString m_file;
};

} // namespace hanapot::e2e
