// DXF text encodings with iconv.
#include "app/formats/dxf_text.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace app {
namespace {

// Turns the text bytes of a drawing file into UTF-8 and back. dxfEncoding picks an iconv name
// meant for dxfTextToUtf8 and utf8ToDxfText, which both take an empty name as CP1252. Both run
// through convert and differ in what they do with a sequence iconv refuses: reading puts U+FFFD,
// writing puts a \U+XXXX escape. Reading then makes a second pass with decodeEscapes, once the
// bytes are UTF-8. Nothing is kept between calls.
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Asks iconv by opening a converter to UTF-8; it is closed at once, or each lookup would leak a
// descriptor.
bool known(const std::string& name) {
    const iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

// U+00E9 takes two bytes: 0xC0 | 3 and 0x80 | 0x29 give C3 A9. Surrogates and values past 0x10FFFF
// have no UTF-8 form and become U+FFFD.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return void(out += kReplacement);
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point of the UTF-8 sequence at s[i] and its length (1 and U+FFFD when broken).
unsigned long decodeUtf8(const std::string& s, size_t i, size_t& len) {
    const auto b = static_cast<unsigned char>(s[i]);
    len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return len = 1, 0xFFFD;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    unsigned long cp = len == 1 ? b : b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 2) return len = 1, 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
    }
    return cp;
}

// Converts through iconv; fallback(in, left, out) handles a sequence iconv refuses and gives
// how many input bytes it consumed.
template <class Fallback>
std::string convert(const std::string& from, const std::string& text, const std::string& to, Fallback fallback) {
    const iconv_t cd = iconv_open(to.c_str(), from.c_str());
    // With no converter for the pair the text comes back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    char buf[256];
    char* in = const_cast<char*>(text.data());
    size_t left = text.size();
    while (left > 0) {
        char* o = buf;
        size_t room = sizeof buf;
        const size_t r = iconv(cd, &in, &left, &o, &room);
        out.append(buf, static_cast<size_t>(o - buf));
        // E2BIG only means buf is full: its bytes are already in out, and the next round goes on
        // from in. Other errors leave in at the refused sequence, which fallback must step over by
        // at least one byte or the loop would not end.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            const size_t used = fallback(text, static_cast<size_t>(in - text.data()), out);
            in += used;
            left -= used;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A stateful encoding may still owe a closing sequence, which this last call writes out.
    char* o = buf;
    size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &o, &room);
    out.append(buf, static_cast<size_t>(o - buf));
    iconv_close(cd);
    return out;
}

// \U+XXXX escapes in UTF-8 text, decoded.
std::string decodeEscapes(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escape is seven characters, so i + 7 must fit before the later ones are read. A
        // malformed one is copied as it stands.
        if (s[i] == '\\' && i + 7 <= s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+') {
            bool hex = true;
            for (size_t k = i + 3; k < i + 7; ++k) hex = hex && std::isxdigit(static_cast<unsigned char>(s[k]));
            if (hex) {
                appendUtf8(out, std::strtoul(s.substr(i + 3, 4).c_str(), nullptr, 16));
                // Six here and one from the loop step pass the whole escape.
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

std::string dxfEncoding(const std::string& acadver, const std::string& dwgCodepage) {
    const std::string v = upper(acadver);
    // Comparing as strings works because the size is fixed at six: AC1018 sorts before AC1021,
    // AC1032 after it.
    if (v.size() == 6 && v.rfind("AC", 0) == 0 && v >= "AC1021") return "UTF-8";
    const std::string cp = upper(dwgCodepage);
    if (cp.empty()) return "CP1252";
    std::string name = cp;
    // ANSI_1252 becomes CP1252, DOS850 becomes CP850 and ISO8859-1 becomes ISO-8859-1. Other names
    // go to iconv as declared, in upper case.
    if (cp.rfind("ANSI_", 0) == 0) name = "CP" + cp.substr(5);
    else if (cp.rfind("DOS", 0) == 0) name = "CP" + cp.substr(3);
    else if (cp.rfind("ISO8859-", 0) == 0) name = "ISO-8859-" + cp.substr(8);
    else if (cp == "UTF8" || cp == "UTF-8") name = "UTF-8";
    return known(name) ? name : std::string();
}

std::string dxfTextToUtf8(const std::string& raw, const std::string& encoding) {
    const std::string text = convert(encoding.empty() ? "CP1252" : encoding, raw, "UTF-8",
                                     [](const std::string&, size_t, std::string& out) {
                                         out += kReplacement;
                                         return size_t{1};
                                     });
    return decodeEscapes(text);
}

std::string utf8ToDxfText(const std::string& utf8, const std::string& encoding) {
    return convert("UTF-8", utf8, encoding.empty() ? "CP1252" : encoding,
                   [](const std::string& s, size_t at, std::string& out) {
                       size_t len = 1;
                       const unsigned long cp = decodeUtf8(s, at, len);
                       char esc[16];
                       // The escape has room for four hex digits, so a character above U+FFFF is
                       // written as \U+FFFD.
                       std::snprintf(esc, sizeof esc, "\\U+%04lX", cp > 0xFFFF ? 0xFFFDUL : cp);
                       out += esc;
                       return len;
                   });
}

}  // namespace app
