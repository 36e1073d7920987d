#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace hanapot::platform {

// Turns SIGTERM, SIGINT and SIGHUP into a signal of the event loop, so that a program asked to
// end by the session or the user saves everything as Quit does. Only one may exist.
class UnixSignals final : public QObject {
    Q_OBJECT
public:
    explicit UnixSignals(QObject *parent = nullptr);
    ~UnixSignals() override;

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace hanapot::platform
