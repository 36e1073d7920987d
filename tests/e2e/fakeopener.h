#pragma once

// A stand-in for the desktop's opener: an xdg-open first on PATH that appends its argument, one
// line each, to a file. Toolkits on a desktop without an opener of their own hand addresses to
// xdg-open, so the tests see what the program asked the desktop to open.

#include "e2e/e2esupport.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace hanapot::e2e {

class FakeOpener final {
public:
    explicit FakeOpener(IsolatedEnvironment &env)
    {
        const QString script = m_dir.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log().toUtf8() + "'\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.set(QStringLiteral("PATH"),
                m_dir.path() + u':' + env.environment().value(QStringLiteral("PATH")));
        m_ok = true;
    }
    bool isValid() const { return m_ok && m_dir.isValid(); }
    QString log() const { return m_dir.filePath(QStringLiteral("opened.txt")); }
    QStringList opened() const
    {
        QFile file(log());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits until the opener has been run `count` times in all.
    bool waitForOpened(qsizetype count, int timeoutMs = 20000) const
    {
        return waitFor([&] { return opened().size() >= count; }, timeoutMs);
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace hanapot::e2e
