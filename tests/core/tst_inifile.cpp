/*
 * Tests IniFile, a reader and writer of sectioned key=value files, against real files in temporary
 * folders. Each _data slot builds rows of bytes and names that its matching slot fetches. The
 * tests check reads, the exact bytes toBytes produces after writes and erases, and what save
 * leaves on disk. They also check status and error texts for odd paths, and whether the in-memory
 * answers match a fresh parse of the same bytes. Most rows reuse test.ini in the shared m_dir, so
 * each row's writeFile replaces the previous row's file before IniFile reads it.
 */
#include "common/testfiles.h"
#include "core/inifile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;
using hanapot::IniFile;
using hanapot::test::readFile;

namespace {

// The default passed to reads. No fixture value equals it, so a result equal to it means the key
// was not found. The "empty value" row expects an empty string instead, which is how an empty
// value is told apart from a missing key.
const QString Default = u"<default>"_s;

// Opening WriteOnly truncates, so a second call with the same name replaces the earlier fixture. A
// failed open or short write stops the whole run with qFatal rather than letting a row test a
// partial file.
QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes,
                  const QString &name = u"test.ini"_s)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture");
    return path;
}

// Used to prove that a save did not touch the file, by comparing against a time set beforehand.
QDateTime modificationTime(const QString &path)
{
    QFile file(path);
    return file.fileTime(QFileDevice::FileModificationTime);
}

// Every key of every section, "section\nkey" -> its value, as a read sees them.
QMap<QString, QString> allValues(const IniFile &ini)
{
    // The map key joins section and key with a line break, which keeps pairs such as ("ab","c")
    // and ("a","bc") apart as long as neither name holds a break. Reads go through readString, so
    // the map shows values as a caller would see them after quote and blank handling.
    QMap<QString, QString> values;
    for (const QString &section : ini.sections()) {
        for (const QString &key : ini.keys(section))
            values.insert(section + u'\n' + key, ini.readString(section, key, Default));
    }
    return values;
}

// The lines of a file without their line breaks.
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    // CR LF, a lone CR and a lone LF each end one line. For example, "a\r\nb\rc" gives "a", "b",
    // "c". At the CR of "\r\n", i steps over the LF so that no empty line is added between them. A
    // final break adds no empty line, while text after the last break is kept as a line.
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.sliced(start));
    return lines;
}

// Root may write anywhere, so permission-based failures cannot be provoked under it.
bool runningAsRoot()
{
    // Checks the effective user id, the one that file permission checks use.
    return ::geteuid() == 0;
}

} // namespace

// Rows share the folder m_dir. Tests that change folder permissions or put unusual entries at the
// path create their own QTemporaryDir, so m_dir stays writable for later rows.
class TestIniFile final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void existence();
    void writeString_data();
    void writeString();
    void eraseSection_data();
    void eraseSection();
    void newFileIsCreatedWithCrLf();
    void ownFormRoundTripsByteForByte();
    void unchangedFileIsNotRewritten_data();
    void unchangedFileIsNotRewritten();
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void status_data();
    void status();
    void keys_data();
    void keys();
    void indexFollowsEveryWrite_data();
    void indexFollowsEveryWrite();
    void writeKeepsHowOtherKeysRead_data();
    void writeKeepsHowOtherKeysRead();

private:
    QTemporaryDir m_dir;
};

void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString s = u"S"_s;
    const QString k = u"k"_s;

    // Spaces and tabs around the section name, the key and the value are dropped, but the two
    // blanks inside the value are kept.
    QTest::newRow("blanks around names and value")
        << "[ \tS\t ]\r\n \t k\t = \t a  b \t\r\n"_ba << s << k << u"a  b"_s;
    // The value's leading and trailing characters survive as U+3000, so trimming covers only ASCII
    // blanks.
    QTest::newRow("ideographic space is no blank")
        << "[S]\r\nk=\x81\x40x\x81\x40\r\n"_ba << s << k << u"\u3000x\u3000"_s;
    QTest::newRow("empty value") << "[S]\r\nk=\r\n"_ba << s << k << QString();
    QTest::newRow("double quotes") << "[S]\r\nk=\" a \"\r\n"_ba << s << k << u" a "_s;
    QTest::newRow("single quotes") << "[S]\r\nk='a'\r\n"_ba << s << k << u"a"_s;
    QTest::newRow("quotes inside blanks") << "[S]\r\nk=  \"a\"  \r\n"_ba << s << k << u"a"_s;
    // Only the outermost matching pair of quotes is removed, one time.
    QTest::newRow("only one pair") << "[S]\r\nk=\"\"a\"\"\r\n"_ba << s << k << u"\"a\""_s;
    // Quotes are removed only when the first and last characters are the same kind of quote.
    QTest::newRow("different quotes kept") << "[S]\r\nk=\"a'\r\n"_ba << s << k << u"\"a'"_s;
    QTest::newRow("lone quote kept") << "[S]\r\nk=\"\r\n"_ba << s << k << u"\""_s;
    QTest::newRow("first = splits") << "[S]\r\nk = a=b\r\n"_ba << s << k << u"a=b"_s;
    // Section and key names are compared without regard to ASCII case.
    QTest::newRow("ASCII case ignored")
        << "[window]\r\nstayontop=1\r\n"_ba << u"WINDOW"_s << u"StayOnTop"_s << u"1"_s;
    QTest::newRow("full-width letters keep their case")
        << "[\x82\x60]\r\nk=1\r\n"_ba << u"ａ"_s << k << Default;
    // Among keys that differ only in case, the first in the file is the one that is read.
    QTest::newRow("first duplicate key wins") << "[S]\r\nk=1\r\nK=2\r\n"_ba << s << k << u"1"_s;
    // The second header [s] matches S, so its keys are ignored and k is not found.
    QTest::newRow("first duplicate section wins")
        << "[S]\r\na=1\r\n[s]\r\nk=2\r\n"_ba << s << k << Default;
    // Header parsing ends at the first ']', and anything after it on the line is ignored, as the
    // next row shows.
    QTest::newRow("header ends at first ]") << "[S]x]\r\nk=1\r\n"_ba << s << k << u"1"_s;
    QTest::newRow("text after the header") << "[S] ;note\r\nk=1\r\n"_ba << s << k << u"1"_s;
    QTest::newRow("indented header") << "  [S]\r\nk=1\r\n"_ba << s << k << u"1"_s;
    // A header with no ']' still opens section S, with the surrounding blanks trimmed.
    QTest::newRow("header without ]") << "[ S \r\nk=1\r\n"_ba << s << k << u"1"_s;
    // Keys before the first header belong to no section.
    QTest::newRow("key before any section") << "k=1\r\n[S]\r\n"_ba << s << k << Default;
    // A line whose first non-blank character is ';' is a comment, so ";k" is not a key.
    QTest::newRow("comment") << "[S]\r\n;k=1\r\n"_ba << s << u";k"_s << Default;
    QTest::newRow("indented comment") << "[S]\r\n  ;k=1\r\n"_ba << s << u";k"_s << Default;
    // A line with no '=' is skipped, and the key defined after it is still found.
    QTest::newRow("line without =") << "[S]\r\nk\r\nk=2\r\n"_ba << s << k << u"2"_s;
    QTest::newRow("LF") << "[S]\nj=1\nk=2\n"_ba << s << k << u"2"_s;
    QTest::newRow("CR") << "[S]\rj=1\rk=2"_ba << s << k << u"2"_s;
    QTest::newRow("mixed line ends") << "[A]\r\n[S]\nj=1\rk=2\r\n"_ba << s << k << u"2"_s;
    QTest::newRow("missing section") << "[T]\r\nk=1\r\n"_ba << s << k << Default;
    QTest::newRow("missing file contents") << QByteArray() << s << k << Default;
    // ゾ is 83 5D, ゼ 83 5B and ソ 83 5C: none of their second bytes ends or opens a header.
    QTest::newRow("code page 932 trail bytes")
        << "[\x83\x5d\x83\x5b]\r\n\x83\x5d=\x83\x5c\r\n"_ba << u"ゾゼ"_s << u"ゾ"_s << u"ソ"_s;
    QTest::newRow("UTF-8 file") << "[S]\r\nk=(\xe3\x81\xa5\xef\xbd\xa1\xe2\x97\x95)\r\n"_ba << s
                                << k << u"(づ｡◕)"_s;
    // A 3000-byte value is cut to 2047 characters.
    QTest::newRow("long value capped")
        << "[S]\r\nk=" + QByteArray(3000, 'x') << s << k << QString(2047, u'x');
    // The quotes are stripped before the cap is applied: 2049 bytes including the quotes still
    // give all 2047 x's.
    QTest::newRow("cap counts after the quotes")
        << "[S]\r\nk=\"" + QByteArray(2047, 'x') + "\"" << s << k << QString(2047, u'x');
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // Construction reads the file, so the file must be written before the IniFile is built.
    const IniFile ini(writeFile(m_dir, file));
    QCOMPARE(ini.readString(section, key, Default), expected);
}

// def is 7, the same default that readInteger is called with. Every row expected to fail expects
// that value.
void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    const int def = 7;
    QTest::newRow("decimal") << "250"_ba << 250;
    QTest::newRow("negative") << "-12"_ba << -12;
    QTest::newRow("plus sign") << "+5"_ba << 5;
    QTest::newRow("0x") << "0x20"_ba << 32;
    QTest::newRow("0X") << "0X1f"_ba << 31;
    QTest::newRow("dollar") << "$FF"_ba << 255;
    QTest::newRow("sign before hex") << "-$10"_ba << -16;
    // Hex is taken as a 32-bit pattern, so eight F's give -1 instead of failing.
    QTest::newRow("32-bit pattern") << "$FFFFFFFF"_ba << -1;
    // Leading zeros do not count toward the 32 bits: nine hex digits still give 16.
    QTest::newRow("leading zeros") << "$000000010"_ba << 16;
    QTest::newRow("quoted, blanks") << "  \"42\" "_ba << 42;
    QTest::newRow("int max") << "2147483647"_ba << std::numeric_limits<int>::max();
    QTest::newRow("int min") << "-2147483648"_ba << std::numeric_limits<int>::min();
    // Decimal text is range-checked as an int, so one past the int maximum falls back to the
    // default.
    QTest::newRow("above int") << "2147483648"_ba << def;
    QTest::newRow("below int") << "-2147483649"_ba << def;
    QTest::newRow("more than 32 bits") << "$100000000"_ba << def;
    QTest::newRow("letters") << "abc"_ba << def;
    QTest::newRow("empty") << ""_ba << def;
    QTest::newRow("sign alone") << "-"_ba << def;
    QTest::newRow("prefix alone") << "0x"_ba << def;
    QTest::newRow("dollar alone") << "$"_ba << def;
    QTest::newRow("trailing text") << "12a"_ba << def;
    QTest::newRow("inner blank") << "1 2"_ba << def;
    QTest::newRow("bad hex digit") << "0x1G"_ba << def;
    QTest::newRow("double sign") << "--1"_ba << def;
    // Only ASCII digits are accepted.
    QTest::newRow("full-width digits") << "\x82\x50\x82\x51"_ba << def;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    const IniFile ini(writeFile(m_dir, "[S]\r\nk=" + value + "\r\n"));
    QCOMPARE(ini.readInteger(u"S", u"k", 7), expected);
    // A key that is missing also gives the default.
    QCOMPARE(ini.readInteger(u"S", u"missing", 7), 7);
}

// As the rows show, any integer that is not zero reads as true and zero reads as false. Text that
// is not a number, including the words true and false, gives the default.
void TestIniFile::readBool_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");

    QTest::newRow("1") << "1"_ba << false << true;
    QTest::newRow("0") << "0"_ba << true << false;
    QTest::newRow("any other number") << "-2"_ba << false << true;
    QTest::newRow("hex zero") << "$0"_ba << true << false;
    QTest::newRow("word true, default false") << "true"_ba << false << false;
    QTest::newRow("word false, default true") << "false"_ba << true << true;
    QTest::newRow("empty, default true") << ""_ba << true << true;
}

void TestIniFile::readBool()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, def);
    QFETCH(bool, expected);

    const IniFile ini(writeFile(m_dir, "[S]\r\nk=" + value + "\r\n"));
    QCOMPARE(ini.readBool(u"S", u"k", def), expected);
}

void TestIniFile::existence()
{
    // Count= gives Item a key with an empty value. Empty has only a comment, and k comes before
    // any header.
    const IniFile ini(writeFile(m_dir, "k=1\r\n[Item]\r\nCount=\r\n[Empty]\r\n;x=1\r\n"_ba));
    QVERIFY(ini.sectionExists(u"item"));
    QVERIFY(ini.sectionExists(u"Empty"));
    // Section names are compared whole: Item does not match AAItem.
    QVERIFY(!ini.sectionExists(u"AAItem"));
    QVERIFY(ini.keyExists(u"ITEM", u"count"));
    QVERIFY(!ini.keyExists(u"Empty", u";x"));
    // The k before the first header is not counted as a key of Item.
    QVERIFY(!ini.keyExists(u"Item", u"k"));
}

void TestIniFile::writeString_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // The line is rewritten in place, and the file's own spelling of the section and key names is
    // kept, not the caller's.
    QTest::newRow("replaced in place, file's spelling kept")
        << "[window]\r\nstayontop=0\r\nWidth=5\r\n"_ba << u"Window"_s << u"StayOnTop"_s << u"1"_s
        << "[window]\r\nstayontop=1\r\nWidth=5\r\n"_ba;
    // A replaced line is written as name=value with no blanks or quotes, using the file's spelling
    // "k" rather than the caller's "K".
    QTest::newRow("replaced line loses blanks and quotes")
        << "[S]\r\n  k = \"old\" \r\nj=1\r\n"_ba << u"S"_s << u"K"_s << u"new"_s
        << "[S]\r\nk=new\r\nj=1\r\n"_ba;
    // Only the first of two duplicate keys is changed, matching the one that reads return.
    QTest::newRow("first duplicate replaced")
        << "[S]\r\nk=1\r\nk=2\r\n"_ba << u"S"_s << u"k"_s << u"3"_s << "[S]\r\nk=3\r\nk=2\r\n"_ba;
    // The written line ends in CR LF even though it ended in a lone CR, while the lines not
    // written keep their LF.
    QTest::newRow("written line gets CR LF, others keep LF")
        << "; \x81\x40\n[S]\nk=1\rj=2\n"_ba << u"S"_s << u"k"_s << u"3"_s
        << "; \x81\x40\n[S]\nk=3\r\nj=2\n"_ba;
    // Writing the value a key already has leaves the bytes unchanged, so writeString also sees
    // isModified as false.
    QTest::newRow("same value leaves the line alone")
        << "[S]\nk=1\n"_ba << u"S"_s << u"k"_s << u"1"_s << "[S]\nk=1\n"_ba;
    // A last line with no break gets CR LF when it is replaced.
    QTest::newRow("last line without break replaced")
        << "[S]\r\nk=1"_ba << u"S"_s << u"k"_s << u"2"_s << "[S]\r\nk=2\r\n"_ba;
    // A new key goes after the section's last non-blank line, which here is a comment. The empty
    // line and the line of only blanks stay before the next header.
    QTest::newRow("new key before the blank lines")
        << "[A]\r\na=1\r\n; note\r\n\r\n \t\r\n[B]\r\nb=1\r\n"_ba << u"a"_s << u"New"_s << u"2"_s
        << "[A]\r\na=1\r\n; note\r\nNew=2\r\n\r\n \t\r\n[B]\r\nb=1\r\n"_ba;
    // In a section with no keys, the new key goes right after the header.
    QTest::newRow("new key in an empty section")
        << "[A]\r\n\r\n[B]\r\n"_ba << u"A"_s << u"n"_s << u"2"_s << "[A]\r\nn=2\r\n\r\n[B]\r\n"_ba;
    QTest::newRow("new key in the first duplicate section")
        << "[A]\r\n[B]\r\n[A]\r\n"_ba << u"A"_s << u"n"_s << u"2"_s
        << "[A]\r\nn=2\r\n[B]\r\n[A]\r\n"_ba;
    QTest::newRow("new key after a line without break")
        << "[A]\r\na=1"_ba << u"A"_s << u"n"_s << u"2"_s << "[A]\r\na=1\r\nn=2\r\n"_ba;
    // The key before the first header does not count, so S gets its own k.
    QTest::newRow("key before any section is not the section's")
        << "k=1\r\n[S]\r\n"_ba << u"S"_s << u"k"_s << u"2"_s << "k=1\r\n[S]\r\nk=2\r\n"_ba;
    // A new section is added at the end of the file, with no blank line before its header.
    QTest::newRow("new section at the end, no blank line")
        << "[A]\r\na=1\r\n"_ba << u"B"_s << u"b"_s << u"2"_s << "[A]\r\na=1\r\n[B]\r\nb=2\r\n"_ba;
    QTest::newRow("new section after a line without break")
        << "[A]\r\na=1"_ba << u"B"_s << u"b"_s << u"2"_s << "[A]\r\na=1\r\n[B]\r\nb=2\r\n"_ba;
    // Trailing blank lines are kept with their LF endings, and the new section comes after them.
    QTest::newRow("new section after trailing blank lines")
        << "[A]\n\n"_ba << u"B"_s << u"b"_s << u"2"_s << "[A]\n\n[B]\r\nb=2\r\n"_ba;
    QTest::newRow("empty file") << QByteArray() << u"Window"_s << u"Width"_s << u"250"_s
                                << "[Window]\r\nWidth=250\r\n"_ba;
    // The value is written as given. Reading it back trims the blanks but finds no matching quote
    // pair, which gives value.trimmed(), as writeString checks.
    QTest::newRow("value verbatim")
        << "[S]\r\n"_ba << u"S"_s << u"k"_s << u" \"q\" ;x"_s << "[S]\r\nk= \"q\" ;x\r\n"_ba;
    QTest::newRow("code page 932 names")
        << "[\x83\x5d]\r\n\x83\x5d=1\r\n"_ba << u"ゾ"_s << u"ゾ"_s << u"ソ表"_s
        << "[\x83\x5d]\r\n\x83\x5d=\x83\x5c\x95\x5c\r\n"_ba;
    // In code page 932, ゾ ends in byte 0x5D, the same byte as ']'. The header must still be
    // written and found again by the read-back in writeString.
    QTest::newRow("new section with a trail byte 5D")
        << "[A]\r\n"_ba << u"ゾ"_s << u"k"_s << u"1"_s << "[A]\r\n[\x83\x5d]\r\nk=1\r\n"_ba;
}

void TestIniFile::writeString()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    IniFile ini(writeFile(m_dir, before));
    ini.writeString(section, key, value);
    QCOMPARE(ini.toBytes(), after);
    // The file counts as modified exactly when the bytes differ, so writing a value that is
    // already there does not count.
    QCOMPARE(ini.isModified(), after != before);
    // What is held must read as the file will on the next start.
    QCOMPARE(ini.readString(section, key, Default), value.trimmed());
}

void TestIniFile::eraseSection_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The erase removes the header and every line after it, including comments and blank lines, up
    // to the next header.
    QTest::newRow("header, keys and blank lines up to the next header")
        << "[A]\r\na=1\r\n;c\r\n\r\n[B]\r\nb=1\r\n"_ba
        << "[B]\r\nb=1\r\n"_ba;
    // Every section that matches, ignoring case and surrounding blanks, is removed: here both [A]
    // and [ a ].
    QTest::newRow("every section of the name") << "[A]\r\na=1\r\n[B]\r\n[ a ]\r\na=2\r\n"_ba
                                               << "[B]\r\n"_ba;
    QTest::newRow("lines before the first section stay") << "x=1\n[A]\na=1"_ba
                                                         << "x=1\n"_ba;
    // Erasing a section that does not exist leaves the bytes as they were and does not mark the
    // file modified.
    QTest::newRow("missing section") << "[B]\nb=1"_ba
                                     << "[B]\nb=1"_ba;
}

void TestIniFile::eraseSection()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);

    IniFile ini(writeFile(m_dir, before));
    ini.eraseSection(u"A");
    QCOMPARE(ini.toBytes(), after);
    QCOMPARE(ini.isModified(), after != before);
    QVERIFY(!ini.sectionExists(u"A"));
}

void TestIniFile::newFileIsCreatedWithCrLf()
{
    const QString path = m_dir.filePath(u"new.ini"_s);
    // The path does not exist yet. Building the IniFile does not mark it modified, and it creates
    // no file on disk, since save has not run.
    IniFile ini(path);
    QVERIFY(!ini.isModified());
    ini.writeInteger(u"Window", u"Width", 250);
    ini.writeBool(u"Window", u"StayOnTop", false);
    ini.writeString(u"AA", u"FontName", u"ＭＳ Ｐゴシック"_s);
    // Window already exists, so PosSave joins it after StayOnTop, ahead of the later section AA.
    // Booleans are written as 0 and 1.
    ini.writeBool(u"Window", u"PosSave", true);
    // A successful save returns no error and clears the modified flag.
    QCOMPARE(ini.save(), std::nullopt);
    QVERIFY(!ini.isModified());

    QCOMPARE(readFile(path), "[Window]\r\nWidth=250\r\nStayOnTop=0\r\nPosSave=1\r\n"
                             "[AA]\r\nFontName=\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62"
                             "\x83\x4e\r\n"_ba);
    const IniFile reread(path);
    QCOMPARE(reread.readString(u"aa", u"fontname", Default), u"ＭＳ Ｐゴシック"_s);
}

void TestIniFile::ownFormRoundTripsByteForByte()
{
    // The file is already in the form that IniFile writes: CR LF endings, no blanks and no quotes.
    // Writing its own values back must give the same bytes.
    const QByteArray bytes = "[Window]\r\nWidth=250\r\nStayOnTop=1\r\n"
                             "[HotKey]\r\nHotKey=Shift+Ctrl+B\r\n"
                             "[List]\r\nCount=1\r\n0=\x83\x5c\r\n1=\x83\x5d\r\n"_ba;
    const QString path = writeFile(m_dir, bytes);
    IniFile ini(path);
    // Names in another case, and the last section erased and written anew.
    ini.writeString(u"WINDOW", u"stayontop", u"1"_s);
    ini.writeInteger(u"window", u"WIDTH", 250);
    ini.writeString(u"HotKey", u"HotKey", u"Shift+Ctrl+B"_s);
    // List is the last section, so adding it again at the end puts it back where it was.
    ini.eraseSection(u"List");
    ini.writeInteger(u"List", u"Count", 1);
    ini.writeString(u"List", u"0", u"ソ"_s);
    ini.writeString(u"List", u"1", u"ゾ"_s);
    QCOMPARE(ini.toBytes(), bytes);
    QCOMPARE(ini.save(), std::nullopt);
    QCOMPARE(readFile(path), bytes);
}

void TestIniFile::unchangedFileIsNotRewritten_data()
{
    QTest::addColumn<bool>("writeSameValues");
    QTest::newRow("only read") << false;
    QTest::newRow("same values written") << true;
}

void TestIniFile::unchangedFileIsNotRewritten()
{
    QFETCH(bool, writeSameValues);

    // The S section uses LF endings and T uses CR LF. Both must survive unchanged.
    const QByteArray bytes = "[S]\nk=1\n[T]\r\nt=2\r\n"_ba;
    const QString path = writeFile(m_dir, bytes);
    // A time a year in the past, so any rewrite would visibly move it. The QFile is scoped so that
    // it is closed before its permissions are changed.
    const QDateTime old = QDateTime::currentDateTimeUtc().addYears(-1);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // The file becomes read-only. A save that tried to write would then fail, or under root would
    // move the time, and both are checked below.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));

    IniFile ini(path);
    QCOMPARE(ini.readInteger(u"S", u"k", 0), 1);
    if (writeSameValues) {
        ini.writeString(u"s", u"K", u"1"_s);
        ini.eraseSection(u"T");
        ini.writeString(u"T", u"t", u"2"_s);
    }
    const std::optional<QString> error = ini.save();
    // Write permission is restored before the checks, so a failed check does not leave an
    // unwritable file behind for later rows.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    QCOMPARE(error, std::nullopt);
    QVERIFY(!ini.isModified());
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(modificationTime(path), old);
}

// The two rows make save fail differently: the folder refuses new entries, or the file itself
// refuses writes. Each row uses its own file name.
void TestIniFile::failedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("readOnlyDirectory");
    QTest::addColumn<bool>("readOnlyFile");

    QTest::newRow("read-only folder") << u"a.ini"_s << true << false;
    QTest::newRow("read-only file") << u"b.ini"_s << false << true;
}

void TestIniFile::failedSaveKeepsOldFile()
{
    QFETCH(QString, fileName);
    QFETCH(bool, readOnlyDirectory);
    QFETCH(bool, readOnlyFile);
    if ((readOnlyDirectory || readOnlyFile) && runningAsRoot())
        QSKIP("permissions do not hold for root");

    // A folder of its own, so the shared m_dir is never made read-only.
    QTemporaryDir dir;
    const QByteArray bytes = "[Window]\r\nWidth=250\r\n"_ba;
    const QString path = writeFile(dir, bytes, fileName);
    const auto fullAccess =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (readOnlyDirectory)
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    if (readOnlyFile)
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));

    IniFile ini(path);
    ini.writeInteger(u"Window", u"Width", 300);
    const std::optional<QString> error = ini.save();
    // Full access is restored before any check, so that the QTemporaryDir can still delete the
    // folder if a check fails.
    QFile::setPermissions(dir.path(), fullAccess);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The error text names the path. The file keeps its old bytes and stays modified. The folder
    // holds exactly one file, including hidden ones, so no temporary file is left behind.
    QCOMPARE(error, path + u" に書き込めません"_s);
    QVERIFY(ini.isModified());
    QCOMPARE(readFile(path), bytes);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestIniFile::status_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<IniFile::Status>("status");

    // A readable file, empty or not, is Read. An absent path, an absent folder or a link to
    // nothing is Missing. A folder, a FIFO or a link to a device is Unreadable.
    QTest::newRow("file") << u"file"_s << IniFile::Status::Read;
    QTest::newRow("empty file") << u"empty"_s << IniFile::Status::Read;
    QTest::newRow("missing") << u"missing"_s << IniFile::Status::Missing;
    QTest::newRow("missing folder") << u"missing folder"_s << IniFile::Status::Missing;
    QTest::newRow("link to nothing") << u"dangling"_s << IniFile::Status::Missing;
    QTest::newRow("folder") << u"folder"_s << IniFile::Status::Unreadable;
    // Neither may block the read or feed it without end.
    QTest::newRow("FIFO") << u"fifo"_s << IniFile::Status::Unreadable;
    QTest::newRow("link to an endless device") << u"device"_s << IniFile::Status::Unreadable;
}

void TestIniFile::status()
{
    QFETCH(QString, setup);
    QFETCH(IniFile::Status, status);

    QTemporaryDir dir;
    // Each setup puts a different kind of entry, or none, at x.ini in a fresh folder.
    QString path = dir.filePath(u"x.ini"_s);
    if (setup == u"file")
        writeFile(dir, "[S]\r\nk=1\r\n"_ba, u"x.ini"_s);
    else if (setup == u"empty")
        writeFile(dir, {}, u"x.ini"_s);
    else if (setup == u"missing folder")
        path = dir.filePath(u"no/x.ini"_s);
    else if (setup == u"dangling")
        QVERIFY(QFile::link(dir.filePath(u"nothing"_s), path));
    else if (setup == u"folder")
        QVERIFY(QDir().mkpath(path + u"/inside"_s));
    else if (setup == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (setup == u"device")
        QVERIFY(QFile::link(u"/dev/zero"_s, path));

    IniFile ini(path);
    QCOMPARE(ini.status(), status);
    QCOMPARE(ini.readString(u"S", u"k", Default), setup == u"file" ? u"1"_s : Default);
    // readError is filled only when the status is Unreadable.
    QCOMPARE(ini.readError().isEmpty(), status != IniFile::Status::Unreadable);

    ini.writeString(u"S", u"k", u"2"_s);
    const std::optional<QString> error = ini.save();
    // The save result for a path whose folder is missing is not checked.
    if (setup == u"missing folder")
        return;
    if (status != IniFile::Status::Unreadable) {
        QCOMPARE(error, std::nullopt);
        // Save succeeds for Read and Missing, and a fresh IniFile reads the new value.
        QCOMPARE(IniFile(path).readString(u"S", u"k", Default), u"2"_s);
        return;
    }
    // What could not be read is never replaced.
    QCOMPARE(error, path + u" を開けません"_s);
    const QFileInfo after(path);
    QCOMPARE(after.isDir(), setup == u"folder");
    QCOMPARE(after.isSymLink(), setup == u"device");
    // The entry at the path keeps its kind (folder stays a folder, link stays a link), and nothing
    // else appears beside it.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs |
                            QDir::NoDotAndDotDot),
             QStringList{u"x.ini"_s});
}

void TestIniFile::keys_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("keys");

    // Keys come in file order, with the file's spelling.
    QTest::newRow("file order, file spelling")
        << "[S]\r\nCount=1\r\n1=b\r\n0=a\r\n"_ba << QStringList{u"Count"_s, u"1"_s, u"0"_s};
    // key repeats Key in another case, so it is listed once under its first spelling. " x " is
    // listed as x.
    QTest::newRow("each name once, the first spelling")
        << "[S]\r\nKey=1\r\nkey=2\r\n x =3\r\n"_ba << QStringList{u"Key"_s, u"x"_s};
    // Comments, blank lines, lines without '=' and an empty key name are not keys. d= with an
    // empty value is a key.
    QTest::newRow("comments and blank lines are no keys")
        << "[S]\r\n;a=1\r\n\r\nb\r\n=c\r\nd=\r\n"_ba << QStringList{u"d"_s};
    // Only the first section matching S is listed.
    QTest::newRow("first section only") << "[s]\r\na=1\r\n[S]\r\nb=1\r\n"_ba << QStringList{u"a"_s};
    QTest::newRow("missing section") << "k=1\r\n[T]\r\n"_ba << QStringList{};
}

void TestIniFile::keys()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, keys);
    QCOMPARE(IniFile(writeFile(m_dir, file)).keys(u"S"), keys);
}

void TestIniFile::indexFollowsEveryWrite_data()
{
    // Each step: "w Section Key Value" (\n in the value stands for a line break) or "e Section".
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("steps");

    // Sections are added, erased, rewritten, and written in a case ([a]) that matches an earlier
    // duplicate.
    QTest::newRow("sections added, erased and written anew")
        << "; top\r\n[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n[a]\r\nk=3\r\nm=4"_ba
        << QStringList{u"w A j 5"_s, u"w C k 6"_s, u"e B"_s,      u"w B k 7"_s, u"w A k 8"_s,
                       u"e A"_s,     u"w a m 9"_s, u"w A k 10"_s, u"w C j 11"_s};
    // The value holds line breaks, so after the write the file has extra lines y=1 and b=shadow.
    // Later writes to b, c and y must land where a fresh parse would find them.
    QTest::newRow("a multi-line value shifts the keys after it")
        << "[S]\r\na=1\r\nb=2\r\nc=3\r\n"_ba
        << QStringList{u"w S a x\\ny=1\\nb=shadow"_s,
                       u"w S c 9"_s,
                       u"w S b 8"_s,
                       u"w S y 7"_s,
                       u"w S a single"_s,
                       u"w S new 6"_s};
    QTest::newRow("a value that starts a section")
        << "[S]\r\nk=1\r\n[U]\r\nu=1\r\n"_ba << QStringList{u"w S k 1\\n[T]\\nt=2"_s,
                                                            u"w T t 3"_s,
                                                            u"w S j 4"_s,
                                                            u"w U u 5"_s,
                                                            u"e T"_s,
                                                            u"w T t 6"_s};
    // The value adds a second [S] header with k=hidden. A fresh parse ignores that duplicate
    // section, and "e S" must erase it along with the first.
    QTest::newRow("a new key whose value starts a section")
        << "[S]\r\n\r\n"_ba
        << QStringList{u"w S k v\\n[S]\\nk=hidden"_s, u"w S k 2"_s, u"w S j 3"_s, u"e S"_s,
                       u"w S k 4"_s};
    QTest::newRow("a new section named with a line break")
        << "[A]\r\na=1"_ba << QStringList{u"w X\\nY k 1"_s, u"w A a 2"_s, u"w X k 3"_s};
}

void TestIniFile::indexFollowsEveryWrite()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, steps);

    // After every step the file held in memory must answer exactly as the same file read from
    // scratch: the index kept up by the writes and the one built by a read are the same.
    const QStringList sections{u"A"_s, u"a"_s, u"B"_s, u"C"_s, u"S"_s, u"T"_s, u"U"_s, u"X"_s};
    // Names that the steps write, and names that the line breaks in values can create.
    const QStringList keyNames{u"k"_s, u"j"_s, u"m"_s, u"a"_s,   u"b"_s,  u"c"_s,
                               u"t"_s, u"u"_s, u"y"_s, u"new"_s, u"Y k"_s};
    IniFile ini(writeFile(m_dir, file, u"steps.ini"_s));
    for (const QString &step : steps) {
        const QStringList parts = step.split(u' ');
        // Line breaks in a section name become a plain LF, while those in values become CR LF. A
        // section or key name cannot hold a space, because steps are split on spaces.
        const QString section = QString(parts[1]).replace(u"\\n"_s, u"\n"_s);
        if (parts[0] == u"e") {
            ini.eraseSection(section);
        } else {
            // The value is everything from the fourth part on, joined back with spaces, so values
            // may contain spaces.
            const QString value = parts.mid(3).join(u' ').replace(u"\\n"_s, u"\r\n"_s);
            ini.writeString(section, parts[2], value);
        }
        // The bytes held in memory are parsed from scratch after every step, under a separate file
        // name, and give the answers the write must match.
        const IniFile fresh(writeFile(m_dir, ini.toBytes(), u"fresh.ini"_s));
        for (const QString &s : sections) {
            QCOMPARE(ini.sectionExists(s), fresh.sectionExists(s));
            QCOMPARE(ini.keys(s), fresh.keys(s));
            for (const QString &k : keyNames)
                QCOMPARE(ini.readString(s, k, Default), fresh.readString(s, k, Default));
        }
    }
}

void TestIniFile::writeKeepsHowOtherKeysRead_data()
{
    // Files with bytes that are no character, or characters in codes other than the ones the
    // program writes; a new key is written into each.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Whether the file stays in its encoding, so that every line it had keeps its bytes.
    QTest::addColumn<bool>("sameEncoding");

    // Rows with sameEncoding true require every original line to reappear byte for byte after the
    // write.
    QTest::newRow("lead byte before a character's second code")
        << "[A\nx=\xee\xee\x41"_ba << u"ソ"_s << u"Key2"_s << u"1"_s << true;
    QTest::newRow("lead byte at the end of the file")
        << "[A]\r\nx=\x81"_ba << u"A"_s << u"y"_s << u"ソ"_s << true;
    QTest::newRow("lead bytes before CR only")
        << "[A]\rx=a\x81\ry=\x9f\r[B]\rz=\xe0"_ba << u"B"_s << u"w"_s << u"表"_s << true;
    QTest::newRow("lead byte without its trail, bytes of no character")
        << "[A]\r\nx=\x85\x40\r\ny=\xfd\xa0\x80\xff\r\n"_ba << u"C"_s << u"k"_s << u"ゾ"_s << true;
    QTest::newRow("second codes") << "[A]\r\nx=\x87\x90\xed\x40\xfa\x5c\r\n"_ba << u"A"_s << u"y"_s
                                  << u"1"_s << true;
    // This value contains characters that code page 932 cannot encode, so the file's lines may
    // change bytes. Only the values read must stay the same.
    QTest::newRow("second codes, then a character code page 932 lacks")
        << "[A]\r\nx=\x87\x90\xed\x40\xfa\x5c\r\n"_ba << u"A"_s << u"y"_s << u"(づ｡◕‿‿◕｡)づ"_s
        << false;
    QTest::newRow("UTF-8 without a final line break")
        << "[A]\r\nx=\xe3\x81\x82"_ba << u"A"_s << u"y"_s << u"ｱ"_s << true;
    // Half-width kana whose code page 932 bytes are also UTF-8 ("é").
    QTest::newRow("code page 932 that reads as UTF-8")
        << "[A]\r\nx=1\r\n"_ba << u"A"_s << u"y"_s << u"ﾃｩ"_s << true;
}

void TestIniFile::writeKeepsHowOtherKeysRead()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, sameEncoding);

    const QString path = writeFile(m_dir, before);
    IniFile ini(path);
    // The values as read before the write are the baseline that every later read is compared
    // against.
    QMap<QString, QString> expected = allValues(ini);
    ini.writeString(section, key, value);
    // The written key is added to the baseline, or replaces its entry if it was already there. The
    // values in these rows have no outer blanks, so the read gives them back unchanged.
    expected.insert(section + u'\n' + key, value);
    // The values must match three times: in memory, after the save, and in a fresh read from disk.
    QCOMPARE(allValues(ini), expected);
    QCOMPARE(ini.save(), std::nullopt);
    QCOMPARE(allValues(IniFile(path)), expected);
    // The lines the write did not touch keep their bytes.
    const QList<QByteArray> after = linesOf(readFile(path));
    // Lines are compared without their breaks, so a changed line ending alone does not fail the
    // check.
    for (const QByteArray &line : linesOf(before))
        QVERIFY2(!sameEncoding || after.contains(line), line.toHex().constData());

    // The catalogue erases its sections and writes them anew from the values it read.
    IniFile again(path);
    for (const QString &s : again.sections()) {
        // Values are captured before eraseSection, because the erase removes them from the file
        // held in memory.
        QList<std::pair<QString, QString>> values;
        for (const QString &k : again.keys(s))
            values.append({k, again.readString(s, k, Default)});
        again.eraseSection(s);
        for (const auto &[k, v] : values)
            again.writeString(s, k, v);
    }
    QCOMPARE(again.save(), std::nullopt);
    // After a round of erasing and rewriting every section, every key must still read as it did
    // before.
    QCOMPARE(allValues(IniFile(path)), expected);
}

QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
