/*
 * Checks the reading and writing of the settings file through IniFile. It covers the defaults for
 * a missing file and the exact bytes of a new file against fixtures. A file the program wrote must
 * read back equal and be rewritten byte for byte. Each kind of key (integers, list indices,
 * colours, the hot key, flags) must handle bad, empty or missing text. Every test runs in a fresh
 * temporary folder made by init(). iniWith writes raw text there before opening it, and
 * readAllKeys reads with both readers. changedSettings moves every key away from its default, so a
 * key that is not written or read shows up as a mismatch.
 */
#include "common/testfiles.h"
#include "core/inifile.h"
#include "core/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::test::readFile;
using hanapot::test::writeFile;
using namespace hanapot;

namespace {

// HANAPOT_TEST_DATA is a path given at build time, and the fixtures lie under its settings folder.
QString fixture(const QString &name)
{
    return QStringLiteral(HANAPOT_TEST_DATA) + u"/settings/"_s + name;
}

// The values of new-possave-off.ini: every value differs from its default.
TSettings changedSettings()
{
    TSettings s;
    s.windowWidth = 640;
    s.windowHeight = 480;
    s.windowLeft = -20;
    s.windowTop = 35;
    s.autoPasteInterval = 500;
    s.miniWindowFormHide = 7000;
    s.windowStayOnTop = true;
    s.windowPosSave = false;
    s.autoPasteAutoPaste = false;
    s.listColorListBgColor = false;
    s.miniWindowVisible = true;
    s.autoPasteReturnKey = true;
    s.otherRegistPos = 3;
    s.autoPastePasteKey = 5;
    s.miniWindowIconMode = true;
    s.windowCloseMinimize = false;
    s.windowMinimize = true;
    s.otherTabGenreSave = false;
    s.windowAlphaBlend = true;
    s.windowAlphaBlendMain = true;
    s.windowAlphaBlendMini = false;
    s.miniWindowBigIcon = true;
    s.miniWindowAutoOpen = true;
    s.miniWindowPosFix = true;
    s.otherTabIndex = 3;
    s.dropDownGenreIndex = -1;
    s.dropDownAAGenreIndex = 7;
    s.listColorOddNumColor = 0x00FFFFFF;
    s.listColorEvenNumColor = 0xFF000005;
    s.listColorSelectColor = 0x00123456;
    s.hotKey = AltMask | 0x7B;
    s.aaFontName = u"IPAPGothic"_s;
    s.aaFontSize = 9;
    s.aaWidth = 320;
    s.aaHeight = 240;
    s.aaPreviewWidth = 800;
    s.aaPreviewHeight = 600;
    s.windowAlphaBlendValue = 85;
    s.historyMaxItem = 200;
    s.miniWindowTop = 1050;
    s.miniWindowLeft = 1900;
    return s;
}

// The main-window keys and the mini-window position are read by separate functions. A
// whole-TSettings comparison needs both, or the mini-window position would stay at its default.
TSettings readAllKeys(const IniFile &ini)
{
    TSettings s;
    readMainWindowSettings(ini, s);
    readMiniWindowPosition(ini, s);
    return s;
}

} // namespace

class TestSettings final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before each test function. emplace destroys the previous QTemporaryDir,
    // which removes its folder, and makes a new one, so no test sees another's file.
    void init();

    void missingFileGivesDefaults();
    void newFileHasFixedSectionOrder_data();
    void newFileHasFixedSectionOrder();
    void ownFileIsStableAfterReadAndWrite();
    void integerKeys_data();
    void integerKeys();
    void listIndexKeys_data();
    void listIndexKeys();
    void colourKeys_data();
    void colourKeys();
    void hotKey_data();
    void hotKey();
    void tabIndexFollowsTabGenreSave_data();
    void tabIndexFollowsTabGenreSave();
    void posSaveOffKeepsPositionsInFile();
    void startupKeys();
    void hoverPreviewKey();
    void alphaFromPercent_data();
    void alphaFromPercent();

private:
    // Writes `text` as a settings file in a fresh folder and opens it.
    IniFile iniWith(const QByteArray &text);

    std::optional<QTemporaryDir> m_dir;
};

void TestSettings::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

// The file name is fixed, so a second call in one test overwrites the first file. qFatal is used
// because QVERIFY can only return from a function returning void.
IniFile TestSettings::iniWith(const QByteArray &text)
{
    const QString path = m_dir->filePath(u"Hanapot.ini"_s);
    if (!writeFile(path, text))
        qFatal("cannot write the fixture");
    return IniFile(path);
}

// pmFavorite and pmHistory are set on both sides because the readers leave them as they are. Every
// other key must come back at its default.
void TestSettings::missingFileGivesDefaults()
{
    const IniFile ini(m_dir->filePath(u"Hanapot.ini"_s));
    // Start from other values: reading must set every key, not only the ones the file holds.
    TSettings s = changedSettings();
    s.otherTabGenreSave = true;
    s.pmFavorite = true;
    s.pmHistory = true;
    readMainWindowSettings(ini, s);
    readMiniWindowPosition(ini, s);

    TSettings expected;
    expected.pmFavorite = true; // stored elsewhere, left alone
    expected.pmHistory = true;
    QCOMPARE(s, expected);
    QCOMPARE(s.hotKey, TShortCut{0x6042});
    QCOMPARE(s.aaFontName, u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"_s);
    QCOMPARE(readStartupKeys(ini), StartupKeys{});
}

void TestSettings::newFileHasFixedSectionOrder_data()
{
    QTest::addColumn<bool>("posSave");
    QTest::addColumn<QString>("expected");

    // With position saving on, the position keys open the file, so MiniWindow comes second.
    QTest::newRow("PosSave on, defaults") << true << u"new-possave-on.ini"_s;
    // Position saving is off here, so the fixture also fixes where the position keys go when they
    // are not written from the settings.
    QTest::newRow("PosSave off, every value changed") << false << u"new-possave-off.ini"_s;
}

// save returns nullopt when it succeeds. The bytes are compared with the fixture as a whole, so
// section order, key order and CRLF line ends are all fixed.
void TestSettings::newFileHasFixedSectionOrder()
{
    QFETCH(bool, posSave);
    QFETCH(QString, expected);

    const QString path = m_dir->filePath(u"Hanapot.ini"_s);
    IniFile ini(path);
    writeSettings(ini, posSave ? TSettings{} : changedSettings());
    QCOMPARE(ini.save(), std::nullopt);

    QCOMPARE(readFile(path), readFile(fixture(expected)));
}

// Position saving and tab saving are both turned on, so the positions and TabIndex are written
// from the settings. Otherwise the file keeps old positions and the tab index reads as 0, and the
// reread settings would differ from these.
void TestSettings::ownFileIsStableAfterReadAndWrite()
{
    TSettings original = changedSettings();
    original.windowPosSave = true;
    original.otherTabGenreSave = true;
    original.hotKey = 0; // no hot key: written as an empty text
    original.aaFontName = u"\uFF2D\uFF33 \u660E\u671D"_s;

    const QString path = m_dir->filePath(u"Hanapot.ini"_s);
    {
        IniFile ini(path);
        writeSettings(ini, original);
        QCOMPARE(ini.save(), std::nullopt);
    }
    // The bytes of the first write are kept so that the second write, made from the reread
    // settings, can be compared with them exactly.
    const QByteArray written = readFile(path);
    QVERIFY(written.contains("HotKey=\r\n"));

    IniFile ini(path);
    const TSettings reread = readAllKeys(ini);
    QCOMPARE(reread, original);
    writeSettings(ini, reread);
    QCOMPARE(ini.save(), std::nullopt);
    QCOMPARE(readFile(path), written);
}

// Left accepts decimal, negative, 0x and $ hexadecimal numbers. Text that is not a number, or
// empty text, falls back to 200.
void TestSettings::integerKeys_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << "350"_ba << 350;
    QTest::newRow("negative") << "-40"_ba << -40;
    QTest::newRow("0x hexadecimal") << "0x20"_ba << 32;
    QTest::newRow("$ hexadecimal") << "$20"_ba << 32;
    QTest::newRow("no number") << "abc"_ba << 200;
    QTest::newRow("empty") << ""_ba << 200;
}

void TestSettings::integerKeys()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    const IniFile ini = iniWith("[Window]\r\nLeft=" + value + "\r\n");
    QCOMPARE(readAllKeys(ini).windowLeft, expected);
}

void TestSettings::listIndexKeys_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("registPos");
    QTest::addColumn<int>("pasteKey");

    // Each is an index into a drop-down list of the options dialog: one that names no entry
    // would show an empty box there, and a new item would be put nowhere.
    QTest::newRow("the last entries") << "3"_ba << 3 << 3;
    // RegistPos accepts 0..3 and PasteKey accepts 0..5, so 5 is valid only for the paste key. Any
    // value outside a key's range, including -1, reads as 0.
    QTest::newRow("past the last position, the last paste key") << "5"_ba << 0 << 5;
    QTest::newRow("past the end") << "6"_ba << 0 << 0;
    QTest::newRow("negative") << "-1"_ba << 0 << 0;
}

void TestSettings::listIndexKeys()
{
    QFETCH(QByteArray, value);
    QFETCH(int, registPos);
    QFETCH(int, pasteKey);

    // Both keys get the same text in one file, so each row checks the two ranges side by side.
    const TSettings s = readAllKeys(
        iniWith("[Other]\r\nRegistPos=" + value + "\r\n[AutoPaste]\r\nPasteKey=" + value + "\r\n"));
    QCOMPARE(s.otherRegistPos, registPos);
    QCOMPARE(s.autoPastePasteKey, pasteKey);
}

// Names are read ignoring case, and numbers as $ hexadecimal or decimal. A value with a name is
// written back by that name, such as 255 as clRed and CLWINDOW as clWindow. The $80000005 row
// stays a number. An unknown name or empty text gives this key's default, $80000005. clWindow
// reads as 0xFF000005, a different value from $80000005.
void TestSettings::colourKeys_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<TColor>("expected");
    QTest::addColumn<QByteArray>("writtenBack");

    QTest::newRow("system colour number stays a number")
        << "$80000005"_ba << TColor{0x80000005} << "$80000005"_ba;
    QTest::newRow("name in other case") << "CLWINDOW"_ba << TColor{0xFF000005} << "clWindow"_ba;
    QTest::newRow("white as a number is written by name")
        << "$00FFFFFF"_ba << TColor{0x00FFFFFF} << "clWhite"_ba;
    QTest::newRow("decimal") << "255"_ba << TColor{0x000000FF} << "clRed"_ba;
    QTest::newRow("unknown name gives the default")
        << "clPink"_ba << TColor{0x80000005} << "$80000005"_ba;
    QTest::newRow("empty gives the default") << ""_ba << TColor{0x80000005} << "$80000005"_ba;
}

void TestSettings::colourKeys()
{
    QFETCH(QByteArray, value);
    QFETCH(TColor, expected);
    QFETCH(QByteArray, writtenBack);

    IniFile ini = iniWith("[ListColor]\r\nEvenNumColor=" + value + "\r\n");
    const TSettings s = readAllKeys(ini);
    QCOMPARE(s.listColorEvenNumColor, expected);
    // The key's neighbours are unaffected by the bad value.
    QCOMPARE(s.listColorOddNumColor, TColor{0x00FFE4DF});
    QCOMPARE(s.listColorSelectColor, TColor{0x00F25A00});

    writeSettings(ini, s);
    // The surrounding CRLF pairs make the check match the whole line, not a longer value that
    // merely contains the expected text.
    const QByteArray line = "\r\nEvenNumColor=" + writtenBack + "\r\n";
    QVERIFY2(ini.toBytes().contains(line), ini.toBytes().constData());
}

// The hot key text is read ignoring case and modifier order, with ^ for Ctrl. It is written back
// in one fixed form, such as Shift+Ctrl+B. Text naming no key, or empty text, gives 0, which is
// written as an empty value. A missing key gives the same default as a missing file.
void TestSettings::hotKey_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QByteArray>("writtenBack");

    QTest::newRow("lower case, other order")
        << "[HotKey]\r\nHotKey=ctrl+shift+b\r\n"_ba << 0x6042 << "Shift+Ctrl+B"_ba;
    QTest::newRow("caret") << "[HotKey]\r\nHotKey=^F5\r\n"_ba << 0x4074 << "Ctrl+F5"_ba;
    QTest::newRow("names no key") << "[HotKey]\r\nHotKey=Shift+Ctrl+Q!\r\n"_ba << 0 << ""_ba;
    QTest::newRow("empty") << "[HotKey]\r\nHotKey=\r\n"_ba << 0 << ""_ba;
    QTest::newRow("missing key") << "[HotKey]\r\n"_ba << 0x6042 << "Shift+Ctrl+B"_ba;
}

void TestSettings::hotKey()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected);
    QFETCH(QByteArray, writtenBack);

    IniFile ini = iniWith(file);
    const TSettings s = readAllKeys(ini);
    QCOMPARE(int{s.hotKey}, expected);

    writeSettings(ini, s);
    const QByteArray line = "\r\nHotKey=" + writtenBack + "\r\n";
    QVERIFY2(ini.toBytes().contains(line), ini.toBytes().constData());
}

// TabIndex is restored only while TabGenreSave is on, and otherwise the first tab, 0, is used. A
// missing TabGenreSave counts as on, and a missing TabIndex reads as 1.
void TestSettings::tabIndexFollowsTabGenreSave_data()
{
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<int>("expected");

    QTest::newRow("restored") << "TabGenreSave=1\r\nTabIndex=3\r\n"_ba << 3;
    QTest::newRow("not restored: first tab") << "TabGenreSave=0\r\nTabIndex=3\r\n"_ba << 0;
    QTest::newRow("TabGenreSave defaults to on") << "TabIndex=2\r\n"_ba << 2;
    QTest::newRow("TabIndex defaults to kaomoji") << "TabGenreSave=1\r\n"_ba << 1;
    QTest::newRow("TabGenreSave off, no TabIndex") << "TabGenreSave=0\r\n"_ba << 0;
}

void TestSettings::tabIndexFollowsTabGenreSave()
{
    QFETCH(QByteArray, other);
    QFETCH(int, expected);

    TSettings s;
    s.otherTabIndex = 2;
    readMainWindowSettings(iniWith("[Other]\r\n" + other), s);
    QCOMPARE(s.otherTabIndex, expected);
}

// changedSettings has position saving off. The positions already in the file, 5, 6, 7 and 8, stay
// in place, with the other keys written after them. readMiniWindowPosition still reads them from
// the file.
void TestSettings::posSaveOffKeepsPositionsInFile()
{
    const QByteArray positions = "[Window]\r\nLeft=5\r\nTop=6\r\n"
                                 "[MiniWindow]\r\nTop=7\r\nLeft=8\r\n"_ba;
    IniFile ini = iniWith(positions);
    writeSettings(ini, changedSettings());
    const QByteArray bytes = ini.toBytes();
    QVERIFY2(bytes.startsWith("[Window]\r\nLeft=5\r\nTop=6\r\nWidth=640\r\n"), bytes.constData());
    QVERIFY2(bytes.contains("[MiniWindow]\r\nTop=7\r\nLeft=8\r\nFormHide=7000\r\n"),
             bytes.constData());

    TSettings s;
    readMiniWindowPosition(ini, s);
    QCOMPARE(s.miniWindowTop, 7);
    QCOMPARE(s.miniWindowLeft, 8);

    // Switched on again, the current positions replace them where they stand.
    TSettings on = changedSettings();
    on.windowPosSave = true;
    // With saving on again, the current positions overwrite the old ones in place, so Left still
    // follows the [Window] header directly.
    writeSettings(ini, on);
    const TSettings reread = readAllKeys(ini);
    QCOMPARE(reread.windowLeft, on.windowLeft);
    QCOMPARE(reread.windowTop, on.windowTop);
    QCOMPARE(reread.miniWindowTop, on.miniWindowTop);
    QCOMPARE(reread.miniWindowLeft, on.miniWindowLeft);
    QVERIFY2(ini.toBytes().startsWith("[Window]\r\nLeft=-20\r\nTop=35\r\nWidth=640\r\n"),
             ini.toBytes().constData());
}

void TestSettings::startupKeys()
{
    // The first field follows Window.Minimize and the second MiniWindow.Visible. $1 counts as a
    // number, and Minimize=x reads as off.
    QCOMPARE(readStartupKeys(iniWith("[Window]\r\nMinimize=1\r\n")), (StartupKeys{true, false}));
    QCOMPARE(readStartupKeys(iniWith("[MiniWindow]\r\nVisible=$1\r\n[Window]\r\nMinimize=x\r\n")),
             (StartupKeys{false, true}));
}

// AA.HoverPreview is on by default and stays out of a file until the user turns it off; from then
// on the file says which way it is.
void TestSettings::hoverPreviewKey()
{
    // A file without HoverPreview reads as on, and writing that default does not add the key.
    IniFile ini = iniWith("[AA]\r\nFontSize=12\r\n");
    TSettings s = readAllKeys(ini);
    QVERIFY(s.aaHoverPreview);
    writeSettings(ini, s);
    QVERIFY(!ini.keyExists(u"AA", u"HoverPreview"));

    // Once turned off, the key is written as 0. Turned on again, it stays in the file as 1.
    s.aaHoverPreview = false;
    writeSettings(ini, s);
    QCOMPARE(ini.readString(u"AA", u"HoverPreview", {}), u"0"_s);
    QVERIFY(!readAllKeys(ini).aaHoverPreview);

    s.aaHoverPreview = true;
    writeSettings(ini, s);
    QCOMPARE(ini.readString(u"AA", u"HoverPreview", {}), u"1"_s);
}

// The alpha is percent times 255 / 100, rounded half to even. For example, 10 gives 25.5 and then
// 26, 30 gives 76.5 and then 76, and 50 gives 127.5 and then 128. Input is not clamped, so 150
// gives 382.5 and then 382.
void TestSettings::alphaFromPercent_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("alpha");

    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1: 2.55 up") << 1 << 3;
    QTest::newRow("2: 5.1 down") << 2 << 5;
    QTest::newRow("10: tie to even, up") << 10 << 26;
    QTest::newRow("30: tie to even, down") << 30 << 76;
    QTest::newRow("50: tie to even, up") << 50 << 128;
    QTest::newRow("60") << 60 << 153;
    QTest::newRow("70: tie to even, down") << 70 << 178;
    QTest::newRow("90: tie to even, up") << 90 << 230;
    QTest::newRow("100") << 100 << 255;
    QTest::newRow("out of range is used unchanged") << 150 << 382;
}

void TestSettings::alphaFromPercent()
{
    QFETCH(int, percent);
    QFETCH(int, alpha);

    QCOMPARE(hanapot::alphaFromPercent(percent), alpha);
}

// These tests need no application object at all, unlike the other test files, which create a
// non-GUI one.
QTEST_APPLESS_MAIN(TestSettings)

#include "tst_settings.moc"
