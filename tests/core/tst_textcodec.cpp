/*
 * Tests the codec that reads and writes text files. decodeText picks code page 932 or UTF-8 for a
 * byte array and returns the text with that encoding. encodeText writes text back in a given
 * encoding, falls back to UTF-8 when the text needs it, and reports the encoding it used through
 * an optional out parameter. Most tests decode, check the text and encoding, then encode again and
 * expect the original bytes, so decoding and encoding must be exact inverses. Each _data function
 * supplies the rows for the slot of the same name without the suffix.
 */
#include "core/textcodec.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using hanapot::TextEncoding;

class TestTextCodec final : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodesAndEncodes_data();
    void decodesAndEncodes();
    void trailByteIsNotABackslash();
    void bytesOfNoCharacterRoundTrip_data();
    void bytesOfNoCharacterRoundTrip();
    void everyWindowsCodeDecodes_data();
    void everyWindowsCodeDecodes();
    void undecodableBytesInUtf8_data();
    void undecodableBytesInUtf8();
    void textOutsideCp932IsWrittenAsUtf8();
    void utf8FileStaysUtf8();
    void byteOrderMarkIsKept();
};

void TestTextCodec::decodesAndEncodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");

    // The backslash and tilde bytes must decode to the same ASCII characters and encode back to
    // the same single bytes.
    QTest::newRow("ascii") << "(^_^) ~\\"_ba << u"(^_^) ~\\"_s << TextEncoding::Cp932;
    // Each pair here has a trail byte in the ASCII range (5C, 5D), so the decoder has to consume
    // two-byte pairs rather than single bytes.
    QTest::newRow("kana and kanji")
        << "\x83\x5c\x95\x5c\x83\x5d"_ba << u"ソ表ゾ"_s << TextEncoding::Cp932;
    QTest::newRow("half-width katakana") << "\xb6\xc5"_ba << u"ｶﾅ"_s << TextEncoding::Cp932;
    QTest::newRow("kaomoji") << "(\x81\x4c\x81\x45\x83\xd6\x81\x45\x81\x4d)"_ba << u"(´・ω・｀)"_s
                             << TextEncoding::Cp932;
    QTest::newRow("utf-8") << "(\xe3\x81\xa5\xef\xbd\xa1\xe2\x97\x95)"_ba << u"(づ｡◕)"_s
                           << TextEncoding::Utf8;
    // Empty input gives an empty string, and the expected encoding is Cp932, not UTF-8.
    QTest::newRow("empty") << QByteArray() << QString() << TextEncoding::Cp932;
}

void TestTextCodec::decodesAndEncodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);

    const hanapot::DecodedText decoded = hanapot::decodeText(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    // Encoding with the encoding that decoding reported must reproduce the input byte for byte.
    QCOMPARE(hanapot::encodeText(decoded.text, decoded.encoding), bytes);
}

void TestTextCodec::trailByteIsNotABackslash()
{
    // "ソ" is 83 5C: a byte-wise search would find a backslash in it.
    const QString text = hanapot::decodeCp932("\x83\x5c"_ba);
    // A size of 1 shows that the two bytes became one character and the 5C was not read on its
    // own.
    QCOMPARE(text.size(), 1);
    QVERIFY(!text.contains(u'\\'));
}

// Each row holds bytes that form no character, yet the decoded text must still carry them so that
// writing restores them exactly.
void TestTextCodec::bytesOfNoCharacterRoundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("lone lead byte at the end") << "abc\x83"_ba;
    QTest::newRow("lead byte before a line break") << "\x83\r\n\x83\x5c"_ba;
    QTest::newRow("bytes undefined in code page 932") << "\x80\xa0\xfd\xfe\xff"_ba;
    // Both lead bytes are 81, but their trail bytes (7F, 20) do not complete a pair with it.
    QTest::newRow("lead byte with a bad trail") << "\x81\x7f\x81\x20"_ba;
    // The whole input is also valid UTF-8, so this row only requires that whichever encoding
    // decodeText picks, encodeText returns the same bytes.
    QTest::newRow("shift-jis that is also valid utf-8") << "\xe3\x81\x83\x5c"_ba;
}

void TestTextCodec::bytesOfNoCharacterRoundTrip()
{
    QFETCH(QByteArray, bytes);
    const hanapot::DecodedText decoded = hanapot::decodeText(bytes);
    QCOMPARE(hanapot::encodeText(decoded.text, decoded.encoding), bytes);
    // The text also survives being written by itself after a change elsewhere in the file.
    const QString changed = decoded.text + u"ﾟ"_s;
    // The added character sits at the end, so the first bytes.size() output bytes must match the
    // input even though the text is no longer exactly what was decoded.
    QCOMPARE(hanapot::encodeText(changed, decoded.encoding).first(bytes.size()), bytes);
}

void TestTextCodec::everyWindowsCodeDecodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("preferred"); // what encoding the character gives

    // NEC row 13 repeats characters of JIS X 0208; the IBM extensions repeat NEC row 13 and the
    // NEC-selected IBM extensions. Windows writes JIS X 0208 first, then NEC row 13, then IBM.
    QTest::newRow("NEC row 13 ≒") << "\x87\x90"_ba << u"≒"_s << "\x81\xe0"_ba;
    QTest::newRow("NEC row 13 ∩") << "\x87\x9b"_ba << u"∩"_s << "\x81\xbf"_ba;
    QTest::newRow("NEC row 13 Ⅰ") << "\x87\x54"_ba << u"Ⅰ"_s << "\x87\x54"_ba;
    // This row and the NEC row 13 Ⅰ row decode to the same character, and both must encode to 87
    // 54.
    QTest::newRow("IBM Ⅰ") << "\xfa\x4a"_ba << u"Ⅰ"_s << "\x87\x54"_ba;
    QTest::newRow("IBM ㈱") << "\xfa\x58"_ba << u"㈱"_s << "\x87\x8a"_ba;
    QTest::newRow("IBM ∵") << "\xfa\x5b"_ba << u"∵"_s << "\x81\xe6"_ba;
    QTest::newRow("IBM 纊") << "\xfa\x5c"_ba << u"纊"_s << "\xfa\x5c"_ba;
    QTest::newRow("NEC-selected IBM 纊") << "\xed\x40"_ba << u"纊"_s << "\xfa\x5c"_ba;
    QTest::newRow("NEC-selected IBM ￢") << "\xee\xf9"_ba << u"￢"_s << "\x81\xca"_ba;
    QTest::newRow("IBM ￢") << "\xfa\x54"_ba << u"￢"_s << "\x81\xca"_ba;
    QTest::newRow("full-width reverse solidus") << "\x81\x5f"_ba << u"＼"_s << "\x81\x5f"_ba;
    // A user-defined code maps to the private-use character U+E000 and back to the same code.
    QTest::newRow("user-defined area") << "\xf0\x40"_ba << u"\uE000"_s << "\xf0\x40"_ba;
}

void TestTextCodec::everyWindowsCodeDecodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, preferred);

    const hanapot::DecodedText decoded = hanapot::decodeText(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, TextEncoding::Cp932);
    // Characters reached only through a duplicate code must still count as encodable, or
    // encodeText would leave code page 932 for them.
    QVERIFY(hanapot::isCp932Encodable(text));
    QCOMPARE(hanapot::encodeText(text, TextEncoding::Cp932), preferred);
    // Decoding the preferred code gives the character back, so decoding and encoding agree on
    // every row.
    QCOMPARE(hanapot::decodeCp932(preferred), text);
}

void TestTextCodec::undecodableBytesInUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    // Only the lead byte 85 becomes U+FFFD; the following 40 is decoded again on its own as '@'.
    QTest::newRow("unassigned pair") << "x\x85\x40y"_ba << u"x\uFFFD@y"_s;
    QTest::newRow("lone lead byte") << "abc\x83"_ba << u"abc\uFFFD"_s;
    QTest::newRow("bytes of no character") << "\x80\xa0\xfd"_ba << u"\uFFFD\uFFFD\uFFFD"_s;
}

void TestTextCodec::undecodableBytesInUtf8()
{
    // Bytes that are no character have no UTF-8 form: a file that must become UTF-8 holds U+FFFD
    // for each of them, which is how they are shown, and stays valid UTF-8.
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    const hanapot::DecodedText decoded = hanapot::decodeText(bytes);
    QCOMPARE(decoded.encoding, TextEncoding::Cp932);
    QCOMPARE(hanapot::withEscapedBytesReplaced(decoded.text), shown);
    const QString withKaomoji = decoded.text + u"(◕‿◕)"_s;
    TextEncoding used = TextEncoding::Cp932;
    // The appended kaomoji cannot be written in code page 932, so encodeText switches to UTF-8 and
    // reports it through used, even though Cp932 was requested.
    const QByteArray utf8 = hanapot::encodeText(withKaomoji, TextEncoding::Cp932, &used);
    QCOMPARE(used, TextEncoding::Utf8);
    QVERIFY(utf8.isValidUtf8());
    const hanapot::DecodedText again = hanapot::decodeText(utf8);
    QCOMPARE(again.encoding, TextEncoding::Utf8);
    // After that switch, each undecodable byte is stored as U+FFFD, so reading the file back gives
    // the shown text, not the original bytes.
    QCOMPARE(again.text, QString(shown + u"(◕‿◕)"_s));
    // A second write in the reported encoding changes nothing, so repeated saves are stable.
    QCOMPARE(hanapot::encodeText(again.text, again.encoding), utf8);
}

void TestTextCodec::textOutsideCp932IsWrittenAsUtf8()
{
    const QString kaomoji = u"(づ｡◕‿‿◕｡)づ"_s;
    QVERIFY(!hanapot::isCp932Encodable(kaomoji));
    TextEncoding used = TextEncoding::Cp932;
    const QByteArray bytes = hanapot::encodeText(kaomoji, TextEncoding::Cp932, &used);
    QCOMPARE(used, TextEncoding::Utf8);
    // The fallback output equals toUtf8() exactly, with no byte order mark added.
    QCOMPARE(bytes, kaomoji.toUtf8());
    QCOMPARE(hanapot::decodeText(bytes).text, kaomoji);

    const QString emoji = u"🙂"_s;
    // A character outside the Basic Multilingual Plane, stored as a surrogate pair, also forces
    // UTF-8; here the out parameter is omitted.
    QCOMPARE(hanapot::encodeText(emoji, TextEncoding::Cp932), emoji.toUtf8());
}

void TestTextCodec::utf8FileStaysUtf8()
{
    // A file that came as UTF-8 is written as UTF-8 again, even when every character could be
    // code page 932.
    const QByteArray bytes = u"顔文字"_s.toUtf8();
    const hanapot::DecodedText decoded = hanapot::decodeText(bytes);
    QCOMPARE(decoded.encoding, TextEncoding::Utf8);
    // The appended ア is encodable in code page 932, yet the file keeps the UTF-8 encoding it was
    // read with.
    QCOMPARE(hanapot::encodeText(QString(decoded.text + u"ア"_s), decoded.encoding),
             u"顔文字ア"_s.toUtf8());
}

void TestTextCodec::byteOrderMarkIsKept()
{
    const QByteArray bytes = "\xef\xbb\xbf\xe9\xa1\x94"_ba;
    const hanapot::DecodedText decoded = hanapot::decodeText(bytes);
    // The byte order mark stays in the text as U+FEFF instead of being stripped, so writing
    // restores the three leading bytes.
    QCOMPARE(decoded.text, u"\uFEFF顔"_s);
    QCOMPARE(hanapot::encodeText(decoded.text, decoded.encoding), bytes);
}

// No application object is created, so the codec must work without one.
QTEST_APPLESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
