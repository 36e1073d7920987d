#include "textcodec.h"

#include <QStringDecoder>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>

namespace hanapot {
namespace {

constexpr char16_t Invalid = 0xFFFF; // never the decoding of a code page 932 sequence

bool isLeadByte(unsigned char b) noexcept
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// iconv descriptor, closed with its owner.
class IconvHandle final {
public:
    IconvHandle(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    IconvHandle(const IconvHandle &) = delete;
    IconvHandle &operator=(const IconvHandle &) = delete;
    ~IconvHandle()
    {
        if (valid())
            iconv_close(m_cd);
    }
    bool valid() const noexcept { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts `in` whole; returns false when iconv refuses any of it.
    bool convert(const char *in, size_t inLen, char *out, size_t outCap, size_t *outLen)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *src = const_cast<char *>(in);
        char *dst = out;
        size_t srcLeft = inLen;
        size_t dstLeft = outCap;
        const size_t r = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
        if (r == static_cast<size_t>(-1) || srcLeft != 0)
            return false;
        *outLen = outCap - dstLeft;
        return true;
    }

private:
    iconv_t m_cd;
};

// The code page 932 tables, built once from the C library's converter, which decodes every code
// that Windows decodes. Some characters have two or three codes (NEC row 13, the NEC-selected IBM
// extensions and the IBM extensions repeat characters of JIS X 0208 and of each other): all of
// them decode, and encoding gives the code Windows prefers. Lists keep the bytes their items were
// read from, so an item nobody edited is written back with the code it had.
struct Cp932Tables {
    std::array<char16_t, 256> single{};
    std::array<std::array<char16_t, 256>, 256> pair{};
    std::array<quint16, 0x10000> encode{}; // 0 = no form (U+0000 is handled apart)

    Cp932Tables()
    {
        single.fill(Invalid);
        for (auto &row : pair)
            row.fill(Invalid);
        IconvHandle toUtf16("UTF-16LE", "CP932");
        IconvHandle fromUtf16("CP932", "UTF-16LE");
        if (!toUtf16.valid() || !fromUtf16.valid())
            qFatal("The C library has no code page 932 converter");

        auto decodeOne = [&](const char *bytes, size_t len) -> char16_t {
            char out[8];
            size_t outLen = 0;
            if (!toUtf16.convert(bytes, len, out, sizeof out, &outLen) || outLen != 2)
                return Invalid;
            return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                         (static_cast<unsigned char>(out[1]) << 8));
        };
        // The code the converter writes for `c`, or 0 when it has none.
        auto preferredCode = [&](char16_t c) -> quint16 {
            const char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
            char out[8];
            size_t outLen = 0;
            if (!fromUtf16.convert(in, 2, out, sizeof out, &outLen) || outLen == 0 || outLen > 2)
                return 0;
            const auto first = static_cast<unsigned char>(out[0]);
            return outLen == 1
                       ? first
                       : static_cast<quint16>((first << 8) | static_cast<unsigned char>(out[1]));
        };
        auto decodesTo = [&](quint16 code, char16_t c) {
            return code > 0xFF ? pair[code >> 8][code & 0xFF] == c : single[code] == c;
        };

        for (int b = 0; b < 256; ++b) {
            if (isLeadByte(static_cast<unsigned char>(b)))
                continue;
            const char byte = static_cast<char>(b);
            single[static_cast<size_t>(b)] = decodeOne(&byte, 1);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pair[static_cast<size_t>(lead)][static_cast<size_t>(trail)] = decodeOne(bytes, 2);
            }
        }
        // Every decoded character gets the converter's preferred code; should the converter
        // have none that decodes back to it, the first code that reads as it.
        auto learnCode = [&](char16_t c, quint16 code) {
            if (c == Invalid || c == 0 || encode[c] != 0)
                return;
            const quint16 preferred = preferredCode(c);
            encode[c] = preferred != 0 && decodesTo(preferred, c) ? preferred : code;
        };
        for (int b = 0; b < 256; ++b)
            learnCode(single[static_cast<size_t>(b)], static_cast<quint16>(b));
        for (int lead = 0x81; lead <= 0xFC; ++lead)
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                learnCode(pair[static_cast<size_t>(lead)][static_cast<size_t>(trail)],
                          static_cast<quint16>((lead << 8) | trail));
    }
};

const Cp932Tables &tables()
{
    static const auto instance = std::make_unique<Cp932Tables>();
    return *instance;
}

char16_t escapeByte(unsigned char b) noexcept
{
    return static_cast<char16_t>(0xDC00 + b);
}

bool hasNonAscii(QByteArrayView bytes) noexcept
{
    for (const char ch : bytes)
        if (static_cast<unsigned char>(ch) >= 0x80)
            return true;
    return false;
}

// The UTF-8 form of `text` at `out`, which has room for three bytes a UTF-16 unit (a pair of
// them takes four); the number of bytes written.
qsizetype utf8To(char *const out, QStringView text) noexcept
{
    const qsizetype n = text.size();
    char *p = out;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
            continue;
        }
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // A byte that read as no character, or a broken pair: UTF-8 has no form for them,
            // and raw bytes would make the whole file unreadable as UTF-8.
            cp = 0xFFFD;
        }
        if (cp < 0x800) {
            *p++ = static_cast<char>(0xC0 | (cp >> 6));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (cp >> 12));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (cp >> 18));
            *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return p - out;
}

bool pairsWith(const Cp932Tables &t, unsigned char lead, quint16 code) noexcept
{
    const auto first = static_cast<unsigned char>(code > 0xFF ? code >> 8 : code);
    return t.pair[lead][first] != Invalid;
}

// A code of `c` whose first byte does not make a character with `lead`, a lead byte of no
// character written just before it; `code` when `c` has none.
quint16 codeAfterLoneLead(const Cp932Tables &t, unsigned char lead, char16_t c, quint16 code)
{
    if (!pairsWith(t, lead, code))
        return code;
    for (int first = 0x81; first <= 0xFC; ++first) {
        if (!isLeadByte(static_cast<unsigned char>(first)) ||
            t.pair[lead][static_cast<size_t>(first)] != Invalid)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (t.pair[static_cast<size_t>(first)][static_cast<size_t>(trail)] == c)
                return static_cast<quint16>((first << 8) | trail);
        }
    }
    return code;
}

// The code page 932 form of `text` at `out`, which has room for two bytes a character; the
// number of bytes written, or -1 when some character has no such form.
qsizetype cp932To(char *const out, QStringView text)
{
    const Cp932Tables &t = tables();
    char *p = out;
    // A lead byte of no character just written: the next character must not start with a byte
    // that would make one with it, or the text would read back otherwise. A text decoded from
    // such bytes had the character in a code that does not (its second code, say).
    int loneLead = -1;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isEscapedByte(c)) {
            const auto byte = static_cast<unsigned char>(c - 0xDC00);
            *p++ = static_cast<char>(byte);
            loneLead = isLeadByte(byte) ? byte : -1;
            continue;
        }
        quint16 code = c == 0 ? 0 : t.encode[c];
        if (code == 0 && c != 0)
            return -1;
        if (loneLead >= 0)
            code = codeAfterLoneLead(t, static_cast<unsigned char>(loneLead), c, code);
        loneLead = -1;
        if (code > 0xFF)
            *p++ = static_cast<char>(code >> 8);
        *p++ = static_cast<char>(code & 0xFF);
    }
    return p - out;
}

// Appends nothing and returns false when some character has no code page 932 form.
bool appendCp932(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * 2);
    const qsizetype written = cp932To(out.data() + start, text);
    out.truncate(written < 0 ? start : start + written);
    return written >= 0;
}

} // namespace

QString decodeCp932(QByteArrayView bytes, bool *exact)
{
    const Cp932Tables &t = tables();
    QString out;
    out.resize(bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    qsizetype len = 0;
    bool same = true; // encoding the text gives these bytes back
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            dst[len++] = t.single[b];
            continue;
        }
        if (isLeadByte(b) && i + 1 < n) {
            const auto trail = static_cast<unsigned char>(bytes[i + 1]);
            const char16_t c = t.pair[b][trail];
            if (c != Invalid) {
                same = same && t.encode[c] == ((b << 8) | trail);
                dst[len++] = c;
                ++i;
                continue;
            }
        }
        const char16_t c = t.single[b];
        if (c != Invalid) {
            same = same && t.encode[c] == b;
            dst[len++] = c;
        } else {
            same = false;
            dst[len++] = escapeByte(b);
        }
    }
    out.truncate(len);
    if (exact)
        *exact = same;
    return out;
}

TextEncoding detectEncoding(QByteArrayView bytes)
{
    if (hasNonAscii(bytes) && bytes.isValidUtf8())
        return TextEncoding::Utf8;
    return TextEncoding::Cp932;
}

QString decodeAs(QByteArrayView bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Cp932)
        return decodeCp932(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8.decode(bytes);
}

DecodedText decodeText(QByteArrayView bytes)
{
    const TextEncoding encoding = detectEncoding(bytes);
    return {decodeAs(bytes, encoding), encoding};
}

QString withEscapedBytesReplaced(QString text)
{
    for (QChar &ch : text)
        if (isEscapedByte(ch.unicode()))
            ch = QChar(QChar::ReplacementCharacter);
    return text;
}

bool isCp932Encodable(QStringView text)
{
    const Cp932Tables &t = tables();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == 0 || isEscapedByte(c))
            continue;
        if (t.encode[c] == 0)
            return false;
    }
    return true;
}

qsizetype encodeTo(char *out, QStringView text, TextEncoding encoding)
{
    return encoding == TextEncoding::Cp932 ? cp932To(out, text) : utf8To(out, text);
}

bool appendEncoded(QByteArray &out, QStringView text, TextEncoding encoding)
{
    // Written through a pointer into room made first: a long list is millions of bytes, and
    // appending them one at a time would cost most of its save.
    const qsizetype start = out.size();
    out.resize(start + text.size() * MaxEncodedUnitBytes);
    const qsizetype written = encodeTo(out.data() + start, text, encoding);
    out.truncate(written < 0 ? start : start + written);
    return written >= 0;
}

QByteArray encodeText(QStringView text, TextEncoding preferred, TextEncoding *used)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    TextEncoding encoding = preferred;
    if (encoding == TextEncoding::Cp932 && !appendCp932(out, text))
        encoding = TextEncoding::Utf8;
    if (encoding == TextEncoding::Utf8)
        appendEncoded(out, text, encoding);
    if (used)
        *used = encoding;
    return out;
}

} // namespace hanapot
