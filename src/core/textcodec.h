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

// Decodes the bytes of a file. Bytes holding non-ASCII text that is valid UTF-8 are read as
// UTF-8; everything else as code page 932. A byte that belongs to no character (in either
// encoding) becomes the lone surrogate U+DC80 + (byte - 0x80), so that encodeText() gives the very
// same byte back: nothing the user had on disk is lost by a load and a save.
DecodedText decodeText(QByteArrayView bytes);

// Decodes code page 932 bytes alone (the escapes above apply).
QString decodeCp932(QByteArrayView bytes);

// Encodes text for a file. With `preferred` == Utf8 the text is written as UTF-8. With Cp932 it is
// written as code page 932 when every character has a code page 932 form, and as UTF-8 otherwise.
// `used`, when given, receives the encoding that was written.
QByteArray encodeText(QStringView text, TextEncoding preferred, TextEncoding *used = nullptr);

// True when every character of `text` has a code page 932 form (escaped raw bytes count as such).
bool isCp932Encodable(QStringView text);

// True when the character is one that decodeText() made of a byte that belongs to no character.
constexpr bool isEscapedByte(char16_t c) noexcept
{
    return c >= 0xDC80 && c <= 0xDCFF;
}

} // namespace hanapot
