/*
 * Checks the per-window paste key rules: how a rule's pattern matches a window's instance and
 * class names, how pasteKeyForWindow picks a key from the settings, and how the PasteKeyRules
 * section of the settings file is written and read. The file tests go through IniFile with
 * writeSettings and readMainWindowSettings, often by way of roundTrip. The shipped rule table is
 * what a reader gets both when the section is missing and when it holds only Enabled. A section
 * that is absent is not created by writing defaults, but once present it is kept.
 */
#include "common/testfiles.h"
#include "core/inifile.h"
#include "core/pastekeyrules.h"
#include "core/settings.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace hanapot;

namespace {

// Paste key values as the settings and rules hold them. The tests compare these ints, not key
// names.
constexpr int CtrlV = 0;
constexpr int ShiftInsert = 1;
constexpr int AltV = 5;

// Settings written with writeSettings() and read back with readMainWindowSettings(), as a run
// that ends and the next one that starts do.
TSettings roundTrip(IniFile &ini, const TSettings &written)
{
    writeSettings(ini, written);
    TSettings read;
    // The target starts with an empty table and the Enabled flag flipped. A match with the written
    // settings therefore proves both were read from the file and not left over from construction.
    read.pasteKeyRules.clear();
    read.pasteKeyRulesEnabled = !written.pasteKeyRulesEnabled;
    readMainWindowSettings(ini, read);
    return read;
}

} // namespace

class TestPasteKeyRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classMatching_data();
    void classMatching();
    void pasteKeyForWindow_data();
    void pasteKeyForWindow();
    void fileWithoutTheSectionIsLeftAlone();
    void rulesRoundTrip();
    void removedRulesDoNotLinger();
    void damagedSection();
    void rulesTurnedOffStayOff();
};

// A pattern matches when it fits the instance name or the class name as a whole, ignoring case:
// xTERM matches through the class XTerm, but term does not match xterm. A star stands for any run
// of characters, a question mark for exactly one character, and an empty pattern matches nothing,
// not even empty names.
void TestPasteKeyRules::classMatching_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("matches");

    QTest::newRow("instance") << u"xterm"_s << u"xterm"_s << u"XTerm"_s << true;
    QTest::newRow("class, case ignored") << u"xTERM"_s << u"x"_s << u"XTerm"_s << true;
    QTest::newRow("class only") << u"gnome-terminal"_s << u"gnome-terminal-server"_s
                                << u"Gnome-terminal"_s << true;
    QTest::newRow("whole name, not a part") << u"term"_s << u"xterm"_s << u"XTerm"_s << false;
    QTest::newRow("st is not st-256color")
        << u"st"_s << u"st-256color"_s << u"st-256color"_s << false;
    QTest::newRow("star") << u"st-*"_s << u"st-256color"_s << u"st-256color"_s << true;
    QTest::newRow("star on both sides") << u"*term*"_s << u"a"_s << u"Xfce4-terminal"_s << true;
    QTest::newRow("star backtracks") << u"*-*l"_s << u"a-b-cl"_s << u""_s << true;
    QTest::newRow("question mark") << u"?term"_s << u"xterm"_s << u""_s << true;
    QTest::newRow("question mark is one character") << u"?term"_s << u"uxterm"_s << u""_s << false;
    QTest::newRow("empty pattern") << u""_s << u""_s << u""_s << false;
    QTest::newRow("other program") << u"xterm"_s << u"Navigator"_s << u"firefox"_s << false;
}

void TestPasteKeyRules::classMatching()
{
    QFETCH(QString, pattern);
    QFETCH(QString, instance);
    QFETCH(QString, className);
    QFETCH(bool, matches);
    QCOMPARE(windowClassMatches(pattern, {instance, className}), matches);
}

// Under the shipped rules, every terminal listed gets Shift+Insert, and any other program keeps
// the configured paste key (AltV here). That key also applies when the rules are off or the window
// class is unknown. The first matching rule wins, so a leading *term* rule with CtrlV beats the
// shipped xterm rule. A rule's key is returned as stored, even 99.
void TestPasteKeyRules::pasteKeyForWindow_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<PasteKeyRule>>("rules");
    QTest::addColumn<QString>("instance"); // "-": the class is unknown
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("expected");

    const QList<PasteKeyRule> shipped = shippedPasteKeyRules();
    // The classes these terminals give their windows.
    const QList<std::pair<QString, QString>> terminals{
        {u"xterm"_s, u"XTerm"_s},
        {u"urxvt"_s, u"URxvt"_s},
        {u"st-256color"_s, u"st-256color"_s},
        {u"gnome-terminal-server"_s, u"Gnome-terminal"_s},
        {u"konsole"_s, u"konsole"_s},
        {u"xfce4-terminal"_s, u"Xfce4-terminal"_s},
        {u"tilix"_s, u"Tilix"_s},
        {u"terminator"_s, u"Terminator"_s},
        {u"Alacritty"_s, u"Alacritty"_s},
        {u"kitty"_s, u"kitty"_s},
        // On Wayland a window has its application id in place of both names.
        {u"foot"_s, u"foot"_s},
        {u"org.wezfurlong.wezterm"_s, u"org.wezfurlong.wezterm"_s},
        {u"org.gnome.Console"_s, u"org.gnome.Console"_s},
        {u"org.gnome.Terminal"_s, u"org.gnome.Terminal"_s},
        {u"org.kde.konsole"_s, u"org.kde.konsole"_s},
        {u"org.gnome.Ptyxis"_s, u"org.gnome.Ptyxis"_s},
    };
    // Row names are built from the class name, so each class in the list must differ.
    for (const auto &[instance, className] : terminals) {
        QTest::addRow("shipped: %s", qPrintable(className))
            << true << shipped << instance << className << ShiftInsert;
    }
    QTest::newRow("shipped: other programs keep the paste key")
        << true << shipped << u"Navigator"_s << u"firefox"_s << AltV;
    QTest::newRow("not in use: a terminal keeps the paste key")
        << false << shipped << u"xterm"_s << u"XTerm"_s << AltV;
    QTest::newRow("unknown class keeps the paste key")
        << true << shipped << u"-"_s << u""_s << AltV;
    QTest::newRow("the first rule that matches")
        << true << (QList<PasteKeyRule>{{u"*term*"_s, CtrlV}} + shipped) << u"xterm"_s << u"XTerm"_s
        << CtrlV;
    QTest::newRow("a rule may name no paste key")
        << true << QList<PasteKeyRule>{{u"xterm"_s, 99}} << u"xterm"_s << u"XTerm"_s << 99;
}

void TestPasteKeyRules::pasteKeyForWindow()
{
    QFETCH(bool, enabled);
    QFETCH(QList<PasteKeyRule>, rules);
    QFETCH(QString, instance);
    QFETCH(QString, className);
    QFETCH(int, expected);

    TSettings settings;
    settings.autoPastePasteKey = AltV;
    settings.pasteKeyRulesEnabled = enabled;
    settings.pasteKeyRules = rules;
    // The instance "-" stands for a window whose class could not be found, which is passed on as
    // nullopt.
    const std::optional<WindowClass> windowClass =
        instance == u"-"_s ? std::nullopt : std::optional(WindowClass{instance, className});
    QCOMPARE(hanapot::pasteKeyForWindow(settings, windowClass), expected);
}

// The reader starts with the rules off. A file lacking the section must still turn them on with
// the shipped table. Writing these values back must add neither the PasteKeyRules section nor the
// Search section.
void TestPasteKeyRules::fileWithoutTheSectionIsLeftAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hanapot.ini"_s);
    const QByteArray before = "[Window]\r\nWidth=300\r\n"_ba;
    QVERIFY(test::writeFile(path, before));

    IniFile ini(path);
    TSettings read;
    read.pasteKeyRulesEnabled = false;
    readMainWindowSettings(ini, read);
    // A terminal pastes out of the box: no program the shipped rules name pastes on Ctrl+V.
    QCOMPARE(read.pasteKeyRulesEnabled, true);
    QCOMPARE(read.pasteKeyRules, shippedPasteKeyRules());

    writeSettings(ini, read);
    QVERIFY(!ini.toBytes().contains("PasteKeyRules"));
    // Nor the search's section.
    QVERIFY(!ini.toBytes().contains("[Search]"));
}

// Whole TSettings values are compared, so any other key that fails to travel through the file also
// fails this test.
void TestPasteKeyRules::rulesRoundTrip()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(u"hanapot.ini"_s));
    TSettings written;
    written.pasteKeyRulesEnabled = true;
    written.pasteKeyRules = {{u"Emacs"_s, AltV}, {u"st-*"_s, ShiftInsert}, {u"xterm"_s, CtrlV}};
    written.searchPopupMenuEntry = true; // Search.PopupMenuEntry travels the same way
    QCOMPARE(roundTrip(ini, written), written);

    // Back to the defaults: the section stays and says so.
    const TSettings defaults;
    // Unlike a file that never had the section, one that already holds it keeps it when the values
    // return to their defaults.
    QCOMPARE(roundTrip(ini, defaults), defaults);
    QVERIFY(ini.sectionExists(u"PasteKeyRules"));

    // An empty table is kept empty, not refilled with the shipped rules.
    TSettings none;
    none.pasteKeyRules.clear();
    QCOMPARE(roundTrip(ini, none).pasteKeyRules, QList<PasteKeyRule>{});
}

// A shorter table overwrites a longer one. The exact key list shows the entries for indices 1 and
// 2 from the first write are removed, and the single remaining rule is renumbered to index 0.
void TestPasteKeyRules::removedRulesDoNotLinger()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(u"hanapot.ini"_s));
    TSettings settings;
    settings.pasteKeyRules = {{u"a"_s, 1}, {u"b"_s, 2}, {u"c"_s, 3}};
    writeSettings(ini, settings);
    settings.pasteKeyRules = {{u"b"_s, 2}};
    writeSettings(ini, settings);
    QCOMPARE(ini.keys(u"PasteKeyRules"),
             (QStringList{u"Enabled"_s, u"Count"_s, u"Class0"_s, u"Key0"_s}));
    QCOMPARE(ini.readString(u"PasteKeyRules", u"Class0", {}), u"b"_s);
}

// Enabled=yes is not a number. Count is far larger than the number of entries, yet only entries
// present in the file come back. The entry with an empty class is skipped. The non-numeric key of
// xterm reads as ShiftInsert, and kitty keeps its key 4.
void TestPasteKeyRules::damagedSection()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hanapot.ini"_s);
    QVERIFY(test::writeFile(path, "[PasteKeyRules]\r\nEnabled=yes\r\nCount=999999999\r\n"
                                  "Class0=xterm\r\nKey0=x\r\nClass1=\r\nKey1=2\r\n"
                                  "Class2=kitty\r\nKey2=4\r\n"_ba));
    IniFile ini(path);
    TSettings read;
    readMainWindowSettings(ini, read);
    QCOMPARE(read.pasteKeyRulesEnabled, true); // not a number: the default
    QCOMPARE(read.pasteKeyRules, (QList<PasteKeyRule>{{u"xterm"_s, ShiftInsert}, {u"kitty"_s, 4}}));

    // Switched on by hand, without a table: the shipped rules.
    QVERIFY(test::writeFile(path, "[PasteKeyRules]\r\nEnabled=1\r\n"_ba));
    IniFile switchedOn(path);
    // The same TSettings is reused while it still holds the damaged table, so the shipped rules
    // must replace it, not merge with it.
    readMainWindowSettings(switchedOn, read);
    QCOMPARE(read.pasteKeyRulesEnabled, true);
    QCOMPARE(read.pasteKeyRules, shippedPasteKeyRules());
}

void TestPasteKeyRules::rulesTurnedOffStayOff()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"hanapot.ini"_s);
    // With the rules off, the table still comes back as the shipped rules, and Enabled is written
    // back as 0, so the choice persists.
    QVERIFY(test::writeFile(path, "[PasteKeyRules]\r\nEnabled=0\r\n"_ba));
    IniFile ini(path);
    TSettings read;
    readMainWindowSettings(ini, read);
    QCOMPARE(read.pasteKeyRulesEnabled, false);
    QCOMPARE(read.pasteKeyRules, shippedPasteKeyRules());
    // The next run reads the same choice.
    writeSettings(ini, read);
    QCOMPARE(ini.readString(u"PasteKeyRules", u"Enabled", {}), u"0"_s);
}

QTEST_GUILESS_MAIN(TestPasteKeyRules)
#include "tst_pastekeyrules.moc"
