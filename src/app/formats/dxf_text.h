// Text in DXF files: the codepage a file declares ($DWGCODEPAGE up to R2004, UTF-8 from
// R2007 on) and the \U+XXXX escapes of characters the codepage lacks, to and from the UTF-8
// that drawings hold.
#pragma once

#include <string>

namespace app {

// The iconv name of a file's text encoding from its $ACADVER and $DWGCODEPAGE (either may be
// empty): "UTF-8" from AC1021 (R2007) on; otherwise the declared codepage, CP1252 when none
// is given. Empty when the declared codepage is not one iconv knows.
std::string dxfEncoding(const std::string& acadver, const std::string& dwgCodepage);

// Raw text of a file in the encoding to UTF-8; \U+XXXX escapes are decoded, and bytes that
// are not text in the encoding become U+FFFD.
std::string dxfTextToUtf8(const std::string& raw, const std::string& encoding);
// UTF-8 to text in the encoding; a character the encoding lacks is written \U+XXXX.
std::string utf8ToDxfText(const std::string& utf8, const std::string& encoding);

}  // namespace app
