#pragma once

// The program over a small portable installation in a temporary folder, with the scripted
// platform and message boxes, for the widget tests of its windows and flows.

#include "common/fakemessages.h"
#include "core/appdata.h"
#include "paste/pasteengine.h"
#include "platform/fake/fakepasteplatform.h"
#include "platform/fake/fakewindowlayer.h"
#include "program/conductor.h"
#include "program/notifications.h"
#include "windows/mainwindow.h"
#include "windows/miniwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace hanapot::test {

using namespace Qt::Literals::StringLiterals;

// Keeps what the program would have shown in the tray's messages.
class RecordedNotifications final : public Notifications {
public:
    struct Notified {
        Kind kind;
        QString text;
        friend bool operator==(const Notified &, const Notified &) = default;
    };
    explicit RecordedNotifications(QList<Notified> &into) : m_into(into) {}
    void notify(Kind kind, const QString &text) override { m_into.append({kind, text}); }

private:
    QList<Notified> &m_into;
};

// A warning in the tray with `text`; none when the text is empty.
inline QList<RecordedNotifications::Notified> trayWarning(const QString &text)
{
    if (text.isEmpty())
        return {};
    return {{Notifications::Kind::Warning, text}};
}

// The program over a small portable installation: favourites f1, f2; one genre 喜 with kaomoji
// k1, k2, k3; history h1.
struct Fixture {
    // `settings` is the content of hanapot.ini; none when empty. `seed`, when given, adds to
    // or replaces the files before they are loaded.
    explicit Fixture(const QByteArray &settings = {},
                     const std::function<void(const Fixture &)> &seed = {})
    {
        if (!settings.isEmpty())
            write(u"hanapot.ini"_s, settings);
        for (const QString &sub : {u"Data/FaceMark"_s, u"Data/Other"_s, u"Data/AA"_s})
            QDir().mkpath(dir.filePath(sub));
        write(u"GenreList.ini"_s, "[FMItem]\r\nCount=0\r\n0=\x8a\xec\r\n"_ba);
        write(u"Data/FaceMark/喜.txt"_s, "k1\r\nk2\r\nk3\r\n"_ba);
        write(u"Data/Other/お気に入り.txt"_s, "f1\r\nf2\r\n"_ba);
        write(u"Data/Other/履歴.txt"_s, "h1\r\n"_ba);
        write(u"Data/Other/ポップアップメニュー.txt"_s, ""_ba);
        if (seed)
            seed(*this);
        auto loaded = std::make_unique<AppData>(
            hanapot::TDataPaths::fromAppDir(dir.path(), u"hanapot"_s), messages);
        loaded->load();
        data = loaded.get();
        program = std::make_unique<Conductor>(std::move(loaded), messages,
                                              ProgramPlatform{platform.clipboard(),
                                                              platform.keyInjector(),
                                                              platform.windowSystem(), &layer});
        program->setNotifications(std::make_unique<RecordedNotifications>(notified));
        window = &program->mainWindow();
        paste = &program->pasteEngine();
    }
    void write(const QString &rel, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(rel));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray read(const QString &rel) const
    {
        QFile f(dir.filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void showTab(int tab) const { window->pcMain->setCurrentIndex(tab); }

    QTemporaryDir dir;
    FakeMessages messages;
    hanapot::platform::FakeWindowLayer layer;
    hanapot::platform::FakePastePlatform platform;
    AppData *data = nullptr;
    // The tray's messages, in order.
    QList<RecordedNotifications::Notified> notified;
    std::unique_ptr<Conductor> program;
    TfrmMain *window = nullptr;
    TfrmIcon *mini() const { return &program->miniWindow(); }
    hanapot::PasteEngine *paste = nullptr;
};

// Runs `step` on the modal dialog of type D once it is open.
template <typename D> void onModal(const std::function<void(D &)> &step)
{
    QTimer::singleShot(0, [step] {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        step(*dialog);
    });
}

} // namespace hanapot::test
