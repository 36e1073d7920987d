/*
 * Converts colours between TColor and the text the settings file holds, by one table of 51 named
 * values that both directions search in order. Writing gives the table name for an exact value
 * match, otherwise "$" and eight upper-case hexadecimal digits. Reading tries the names first,
 * ignoring case, then falls back to parseDelphiInteger from the ini code. A compile-time check
 * over the table keeps every value to one name, so writing and reading back gives the same value
 * and the same text.
 */
#include "colorconv.h"

#include "inifile.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace hanapot {

namespace {

struct NamedColor {
    TColor value;
    QStringView name;
};

// Colours that are written by name. No two names share a value, so a named colour always
// reads back as the same name.
constexpr std::array<NamedColor, 51> kNamedColors{{
    {0x00000000, u"clBlack"},
    {0x00000080, u"clMaroon"},
    {0x00008000, u"clGreen"},
    {0x00008080, u"clOlive"},
    {0x00800000, u"clNavy"},
    {0x00800080, u"clPurple"},
    {0x00808000, u"clTeal"},
    {0x00808080, u"clGray"},
    {0x00C0C0C0, u"clSilver"},
    {0x000000FF, u"clRed"},
    {0x0000FF00, u"clLime"},
    {0x0000FFFF, u"clYellow"},
    {0x00FF0000, u"clBlue"},
    {0x00FF00FF, u"clFuchsia"},
    {0x00FFFF00, u"clAqua"},
    {0x00FFFFFF, u"clWhite"},
    {0x00C0DCC0, u"clMoneyGreen"},
    {0x00F0CAA6, u"clSkyBlue"},
    {0x00F0FBFF, u"clCream"},
    {0x00A4A0A0, u"clMedGray"},
    {0xFF00000A, u"clActiveBorder"},
    {0xFF000002, u"clActiveCaption"},
    {0xFF00000C, u"clAppWorkSpace"},
    {0xFF000001, u"clBackground"},
    {0xFF00000F, u"clBtnFace"},
    {0xFF000014, u"clBtnHighlight"},
    {0xFF000010, u"clBtnShadow"},
    {0xFF000012, u"clBtnText"},
    {0xFF000009, u"clCaptionText"},
    {0x20000000, u"clDefault"},
    {0xFF00001B, u"clGradientActiveCaption"},
    {0xFF00001C, u"clGradientInactiveCaption"},
    {0xFF000011, u"clGrayText"},
    {0xFF00000D, u"clHighlight"},
    {0xFF00000E, u"clHighlightText"},
    {0xFF00001A, u"clHotLight"},
    {0xFF00000B, u"clInactiveBorder"},
    {0xFF000003, u"clInactiveCaption"},
    {0xFF000013, u"clInactiveCaptionText"},
    {0xFF000018, u"clInfoBk"},
    {0xFF000017, u"clInfoText"},
    {0xFF000004, u"clMenu"},
    {0xFF00001E, u"clMenuBar"},
    {0xFF00001D, u"clMenuHighlight"},
    {0xFF000007, u"clMenuText"},
    {0x1FFFFFFF, u"clNone"},
    {0xFF000000, u"clScrollBar"},
    {0xFF000015, u"cl3DDkShadow"},
    {0xFF000016, u"cl3DLight"},
    {0xFF000005, u"clWindow"},
    {0xFF000006, u"clWindowFrame"},
}};

// Compares each pair once, i against every later j, so a repeated value anywhere in the table
// fails the static_assert below and stops the build.
constexpr bool valuesAreDistinct()
{
    for (std::size_t i = 0; i < kNamedColors.size(); ++i) {
        for (std::size_t j = i + 1; j < kNamedColors.size(); ++j) {
            if (kNamedColors[i].value == kNamedColors[j].value) {
                return false;
            }
        }
    }
    return true;
}
static_assert(valuesAreDistinct(), "a colour value with two names would not round-trip");

} // namespace

QString colorToString(TColor color)
{
    for (const NamedColor &named : kNamedColors) {
        if (named.value == color) {
            return named.name.toString();
        }
    }
    // Reached only when no table value matches. The width 8 and the '0' fill keep leading zeros,
    // so 0x00123456 gives "$00123456" and 0x80000005 gives "$80000005"; toUpper only affects the
    // hexadecimal letters.
    return u"$"_s + u"%1"_s.arg(color, 8, 16, QChar(u'0')).toUpper();
}

std::optional<TColor> stringToColor(QStringView text)
{
    for (const NamedColor &named : kNamedColors) {
        // A name wins before any number is tried, so "CLRED" and "clRed" both give 0x000000FF;
        // text starting with "$" or a digit never matches, since every name starts with "cl".
        if (text.compare(named.name, Qt::CaseInsensitive) == 0) {
            return named.value;
        }
    }
    // Hexadecimal values above $7FFFFFFF (the system colours) arrive as negative integers; the
    // conversion back to unsigned keeps their bits.
    if (const std::optional<int> number = parseDelphiInteger(text)) {
        return static_cast<TColor>(*number);
    }
    return std::nullopt;
}

} // namespace hanapot
