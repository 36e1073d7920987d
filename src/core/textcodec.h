#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace hanapot {

// How the text of a file is stored on disk. The program's own files are code page 932
// (Shift-JIS); a file whose text cannot be said in code page 932 is kept as UTF-8 instead of
// losing characters, and a file that arrives as UTF-8 stays UTF-8.
enum class TextEncoding { Cp932, Utf8 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Cp932;
};

// The one encoding a file is read in: UTF-8 when its bytes hold non-ASCII text that is valid
// UTF-8 as a whole, code page 932 otherwise.
TextEncoding detectEncoding(QByteArrayView bytes);

// Decodes the bytes of a file in the encoding detectEncoding() gives. A byte that belongs to no
// character becomes the lone surrogate U+DC00 + byte, so that encodeText() in code page 932 gives
// the very same byte back. Every code page 932 code that Windows decodes is decoded, also the
// second and third codes of a character; encodeText() writes such a character with the code
// Windows prefers.
DecodedText decodeText(QByteArrayView bytes);

// Decodes bytes in the given encoding (code page 932 with the escapes above; UTF-8 must be valid).
QString decodeAs(QByteArrayView bytes, TextEncoding encoding);

// Decodes code page 932 bytes alone (the escapes above apply). `exact`, when given, tells whether
// encoding the text gives these very bytes back (false when they hold a byte of no character or a
// character's second code).
QString decodeCp932(QByteArrayView bytes, bool *exact = nullptr);

// The text as the user sees it: each escaped byte becomes U+FFFD.
QString withEscapedBytesReplaced(QString text);

// Encodes text for a file. With `preferred` == Utf8 the text is written as UTF-8. With Cp932 it is
// written as code page 932 when every character has a code page 932 form, and as UTF-8 otherwise.
// UTF-8 output is always valid UTF-8: an escaped byte (which has no UTF-8 form) is written as
// U+FFFD, so the file reads back as UTF-8 with the replacement character where the byte was.
// `used`, when given, receives the encoding that was written.
QByteArray encodeText(QStringView text, TextEncoding preferred, TextEncoding *used = nullptr);

// The most bytes one UTF-16 unit of text takes in either encoding.
inline constexpr qsizetype MaxEncodedUnitBytes = 3;

// Writes `text` in exactly `encoding` to `out`, which has room for text.size() *
// MaxEncodedUnitBytes bytes. The number of bytes written, or -1 when some character has no code
// page 932 form.
qsizetype encodeTo(char *out, QStringView text, TextEncoding encoding);

// Appends `text` in exactly `encoding`. Returns false, appending nothing, when some character has
// no code page 932 form.
bool appendEncoded(QByteArray &out, QStringView text, TextEncoding encoding);

// True when every character of `text` has a code page 932 form (escaped raw bytes count as such).
bool isCp932Encodable(QStringView text);

// True when the character is one that decodeText() made of a byte that belongs to no character.
constexpr bool isEscapedByte(char16_t c) noexcept
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

} // namespace hanapot
