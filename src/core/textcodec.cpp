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

// The code page 932 tables, built once from the C library's converter. Only sequences that
// survive a round trip are kept: code page 932 maps some characters from two places (the NEC and
// IBM copies of the extension kanji), and such a second copy is treated like any undecodable
// byte pair so that it is written back exactly as it was read.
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

        auto learn = [&](const char *bytes, size_t len) -> char16_t {
            char out[8];
            size_t outLen = 0;
            if (!toUtf16.convert(bytes, len, out, sizeof out, &outLen) || outLen != 2)
                return Invalid;
            const auto c = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                 (static_cast<unsigned char>(out[1]) << 8));
            char back[8];
            size_t backLen = 0;
            if (!fromUtf16.convert(out, 2, back, sizeof back, &backLen) || backLen != len ||
                std::char_traits<char>::compare(back, bytes, len) != 0)
                return Invalid;
            return c;
        };

        for (int b = 0; b < 256; ++b) {
            if (isLeadByte(static_cast<unsigned char>(b)))
                continue;
            const char byte = static_cast<char>(b);
            const char16_t c = learn(&byte, 1);
            single[static_cast<size_t>(b)] = c;
            if (c != Invalid)
                encode[c] = static_cast<quint16>(b);
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const char16_t c = learn(bytes, 2);
                pair[static_cast<size_t>(lead)][static_cast<size_t>(trail)] = c;
                if (c != Invalid && encode[c] == 0)
                    encode[c] = static_cast<quint16>((lead << 8) | trail);
            }
        }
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

QByteArray encodeUtf8(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (isEscapedByte(c)) {
            out.append(static_cast<char>(c - 0xDC00));
            continue;
        }
        char32_t cp = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            cp = 0xFFFD; // a broken pair has no UTF-8 form
        }
        if (cp < 0x80) {
            out.append(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.append(static_cast<char>(0xC0 | (cp >> 6)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.append(static_cast<char>(0xE0 | (cp >> 12)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.append(static_cast<char>(0xF0 | (cp >> 18)));
            out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace

QString decodeCp932(QByteArrayView bytes)
{
    const Cp932Tables &t = tables();
    QString out;
    out.resize(bytes.size());
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    qsizetype len = 0;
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
                dst[len++] = c;
                ++i;
                continue;
            }
        }
        const char16_t c = t.single[b];
        dst[len++] = c != Invalid ? c : escapeByte(b);
    }
    out.truncate(len);
    return out;
}

DecodedText decodeText(QByteArrayView bytes)
{
    if (hasNonAscii(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return {std::move(text), TextEncoding::Utf8};
    }
    return {decodeCp932(bytes), TextEncoding::Cp932};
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

QByteArray encodeText(QStringView text, TextEncoding preferred, TextEncoding *used)
{
    if (preferred == TextEncoding::Utf8 || !isCp932Encodable(text)) {
        if (used)
            *used = TextEncoding::Utf8;
        return encodeUtf8(text);
    }
    if (used)
        *used = TextEncoding::Cp932;
    const Cp932Tables &t = tables();
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (isEscapedByte(c)) {
            out.append(static_cast<char>(c - 0xDC00));
            continue;
        }
        const quint16 code = c == 0 ? 0 : t.encode[c];
        if (code > 0xFF)
            out.append(static_cast<char>(code >> 8));
        out.append(static_cast<char>(code & 0xFF));
    }
    return out;
}

} // namespace hanapot
