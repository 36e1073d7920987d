// GNOME's custom shortcuts through gsettings, against a stand-in gsettings on PATH that records
// its arguments and keeps the list of shortcuts in a file.
#include "core/desktopkeys.h"
#include "platform/desktopshortcut.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::platform::GnomeDesktopShortcut;
using hanapot::platform::ShortcutRequest;
using hanapot::platform::ShortcutResult;

// Each test runs GnomeDesktopShortcut against the fake gsettings and checks both the calls it made
// and the file holding the list.
class TestDesktopShortcut final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void registersTheEntryAndKeepsTheOthers_data();
    void registersTheEntryAndKeepsTheOthers();
    void anUnreadableListIsNotRewritten();
    void aFailureIsReportedWithGsettingsText();
    void stringArrays();

private:
    QString file(const QString &name) const { return m_dir->filePath(name); }
    void writeFile(const QString &name, const QByteArray &content) const;
    QByteArray readFile(const QString &name) const;
    // Every call of the stand-in, one line each, its arguments separated by tabs.
    QStringList calls() const;
    // What the registration answered: nothing when it never answered.
    std::optional<ShortcutResult> registerPopup();

    // A fresh directory for every test, so each one starts with no calls, list or fail file.
    std::unique_ptr<QTemporaryDir> m_dir;
    // PATH as it was before init, restored in cleanup.
    QByteArray m_path;
};

namespace {

const QString Prefix = u"/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/"_s;
const QString Ours = Prefix + u"hanapot-popup/"_s;
// The schema and path pair a relocatable custom-keybinding entry is set through.
const QString Entry = u"org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:"_s + Ours;
// Schema and key separated by a tab, as they appear in a line of the calls file.
const QString ListArgs = u"org.gnome.settings-daemon.plugins.media-keys\tcustom-keybindings"_s;

// A stand-in for gsettings: answers "get" from the file "list", keeps what "set" gives the list
// there, and fails with the text of the file "fail" when it exists.
constexpr char Script[] = R"(#!/bin/sh
dir=$(dirname "$0")
printf '%s\t' "$@" >> "$dir/calls"; echo >> "$dir/calls"
if [ -e "$dir/fail" ]; then cat "$dir/fail" >&2; exit 1; fi
case "$1:$3" in
  get:custom-keybindings) cat "$dir/list" ;;
  set:custom-keybindings) printf '%s\n' "$4" > "$dir/list" ;;
esac
)";

} // namespace

// The directory goes first on PATH so the program finds this script before any real gsettings. The
// script must be executable by its owner to run.
void TestDesktopShortcut::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    writeFile(u"gsettings"_s, Script);
    QVERIFY(QFile::setPermissions(file(u"gsettings"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(m_dir->path()) + ':' + m_path);
}

// PATH is restored before the directory is removed, so no later test reaches a deleted script.
void TestDesktopShortcut::cleanup()
{
    qputenv("PATH", m_path);
    m_dir.reset();
}

// A failed QVERIFY here returns only from this helper, not from the test that called it.
void TestDesktopShortcut::writeFile(const QString &name, const QByteArray &content) const
{
    QFile out(file(name));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
}

// A missing file reads as empty, so calls() before any run gives an empty list.
QByteArray TestDesktopShortcut::readFile(const QString &name) const
{
    QFile in(file(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Each line is one call. The script ends every argument with a tab, so "get\tschema\tkey\t" comes
// back as "get\tschema\tkey".
QStringList TestDesktopShortcut::calls() const
{
    QStringList lines = QString::fromUtf8(readFile(u"calls"_s)).split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line.chop(1); // the tab after the last argument
    return lines;
}

// The result is filled only if the callback runs before registerShortcut returns, so tests that
// require a value require a synchronous answer. The path with a space checks quoting. Key 0x42
// with Shift and Control is expected below as '<Shift><Control>b'.
std::optional<ShortcutResult> TestDesktopShortcut::registerPopup()
{
    GnomeDesktopShortcut gnome;
    std::optional<ShortcutResult> result;
    gnome.registerShortcut({u"popup"_s,
                            u"ポップアップメニューを開く"_s,
                            hanapot::popupCommandLine(u"/opt/my apps/hanapot"_s),
                            {0x42, hanapot::MOD_SHIFT | hanapot::MOD_CONTROL}},
                           [&](const ShortcutResult &r) { result = r; });
    return result;
}

// "before" is the list in gsettings' text form, where "@as []" is the empty typed array.
void TestDesktopShortcut::registersTheEntryAndKeepsTheOthers_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after"); // empty: the list is not written

    QTest::newRow("another shortcut")
        << u"['%1custom0/']"_s.arg(Prefix) << u"['%1custom0/', '%2']"_s.arg(Prefix, Ours);
    QTest::newRow("none yet") << u"@as []"_s << u"['%1']"_s.arg(Ours);
    QTest::newRow("ours already listed")
        << u"['%1', '%2custom1/']"_s.arg(Ours, Prefix) << QString();
}

// The expected order is: read the list, set name, command and binding, then write the list, but
// only when our entry was missing.
void TestDesktopShortcut::registersTheEntryAndKeepsTheOthers()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    // The trailing newline matches what gsettings prints.
    writeFile(u"list"_s, before.toUtf8() + '\n');

    const auto result = registerPopup();
    QVERIFY(result);
    QVERIFY2(result->ok, qPrintable(result->error));
    QStringList expected = {
        u"get\t"_s + ListArgs,
        u"set\t%1\tname\t'Hanapot: ポップアップメニューを開く'"_s.arg(Entry),
        u"set\t%1\tcommand\t'\\'/opt/my apps/hanapot\\' --popup'"_s.arg(Entry),
        u"set\t%1\tbinding\t'<Shift><Control>b'"_s.arg(Entry),
    };
    if (!after.isEmpty())
        expected << u"set\t"_s + ListArgs + u'\t' + after;
    QCOMPARE(calls(), expected);

    // Registered again, our entry is listed once.
    QVERIFY(registerPopup().value_or(ShortcutResult{}).ok);
    const auto listed = hanapot::platform::parseStringArray(QString::fromUtf8(readFile(u"list"_s)));
    QVERIFY(listed);
    QCOMPARE(listed->count(Ours), 1);
}

void TestDesktopShortcut::anUnreadableListIsNotRewritten()
{
    // The array is never closed, so the list cannot be parsed.
    writeFile(u"list"_s, "['/a/', \n");
    const auto result = registerPopup();
    QVERIFY(result);
    QVERIFY(!result->ok);
    QVERIFY(!result->error.isEmpty());
    // Only the read happens: no entry is set and the list is left as it was.
    QCOMPARE(calls(), QStringList{u"get\t"_s + ListArgs});
}

void TestDesktopShortcut::aFailureIsReportedWithGsettingsText()
{
    // The fail file makes the script print this text and exit 1 on every call.
    writeFile(u"fail"_s, "No such schema “org.gnome.settings-daemon.plugins.media-keys”\n");
    const auto result = registerPopup();
    QVERIFY(result);
    QVERIFY(!result->ok);
    // The error is gsettings' text without its trailing newline.
    QCOMPARE(result->error, u"No such schema “org.gnome.settings-daemon.plugins.media-keys”"_s);
}

void TestDesktopShortcut::stringArrays()
{
    using hanapot::platform::formatStringArray;
    using hanapot::platform::parseStringArray;
    // A single quote, a backslash and double quotes must survive formatting and parsing.
    const QStringList odd = {u"it's"_s, u"back\\slash"_s, u"\"q\""_s};
    QCOMPARE(parseStringArray(formatStringArray(odd)), odd);
    QCOMPARE(parseStringArray(u"[\"a'b\", 'c']"_s), (QStringList{u"a'b"_s, u"c"_s}));
    QCOMPARE(parseStringArray(u"@as []"_s), QStringList());
    // Elements without a comma between them make the text unparseable, which gives nullopt rather
    // than a partial list.
    QCOMPARE(parseStringArray(u"['a' 'b']"_s), std::nullopt);
}

QTEST_GUILESS_MAIN(TestDesktopShortcut)
#include "tst_desktopshortcut.moc"
