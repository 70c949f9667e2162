/*
 * Compares texts by decoding both from UTF-8 into wide strings under a C.UTF-8 locale and lowering
 * each character; without that locale it falls back to strcasecmp, and with an undecodable text to
 * byte equality.
 */
#include "TextMatch.h"

#include <cwchar>
#include <locale.h>
#include <optional>
#include <strings.h>
#include <wctype.h>

namespace cordlet {

namespace {

locale_t utf8Locale()
{
    // Created once for the process; null when the system lacks C.UTF-8.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return locale;
}

// The text's characters folded to lower case; nullopt when it is not valid UTF-8.
std::optional<std::wstring> folded(const std::string& text, locale_t locale)
{
    // mbsrtowcs decodes by the thread's locale, so it is switched for this call and restored
    // before returning.
    const locale_t previous = uselocale(locale);
    std::mbstate_t state{};
    const char* source = text.c_str();
    // This first pass, with no destination, only counts the characters, giving size_t(-1) on an
    // invalid sequence.
    const std::size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
    std::optional<std::wstring> wide;
    if (length != static_cast<std::size_t>(-1)) {
        wide.emplace(length, L'\0');
        source = text.c_str();
        state = std::mbstate_t{};
        std::mbsrtowcs(wide->data(), &source, length, &state);
        for (auto& c : *wide)
            c = wchar_t(towlower_l(wint_t(c), locale));
    }
    uselocale(previous);
    return wide;
}

} // namespace

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    const locale_t locale = utf8Locale();
    if (!locale)
        return strcasecmp(a.c_str(), b.c_str()) == 0;
    const auto foldedA = folded(a, locale);
    const auto foldedB = folded(b, locale);
    if (!foldedA || !foldedB)
        return a == b;
    return *foldedA == *foldedB;
}

} // namespace cordlet
