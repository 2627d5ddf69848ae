// Colours, fonts, pens and brushes of the toolkit model. A colour is 0x00BBGGRR (red in the
// low byte) as the toolkit's colour references are; there are no system colours: the
// window, face and text colours are concrete values.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using TColor = uint32_t;

constexpr TColor RGB(unsigned r, unsigned g, unsigned b) { return (r & 255) | (g & 255) << 8 | (b & 255) << 16; }
constexpr unsigned redOf(TColor c) { return c & 255; }
constexpr unsigned greenOf(TColor c) { return (c >> 8) & 255; }
constexpr unsigned blueOf(TColor c) { return (c >> 16) & 255; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
// The desktop colours of a plain Windows theme.
constexpr TColor clWindow = 0xFFFFFF;
constexpr TColor clWindowText = 0x000000;
constexpr TColor clBtnFace = 0xF0F0F0;
constexpr TColor clBtnShadow = 0xA0A0A0;
constexpr TColor clGrayText = 0x6D6D6D;
constexpr TColor clActiveCaption = 0xD1B499;

struct Font {
    std::string name = "Tahoma";
    int size = 8;  // points; pixels = size * 96 / 72
    TColor color = clWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int pixelHeight() const { return (size * 96 + 36) / 72; }
};

enum class PenStyle { Solid, Dash, Dot, Clear };
struct Pen {
    TColor color = clBlack;
    int width = 1;
    PenStyle style = PenStyle::Solid;
};

enum class BrushStyle { Solid, Clear };
struct Brush {
    TColor color = clWhite;
    BrushStyle style = BrushStyle::Solid;
};

struct PixelPoint {
    int x = 0;
    int y = 0;
};

}  // namespace platform
