// A drawing surface in pixels (y down) drawn with Cairo, with the toolkit canvas's pen,
// brush and font, its shape operations and text measurement; can be saved as PNG.
#pragma once

#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/graphics.h"

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

struct TextSize {
    int width = 0;
    int height = 0;
};
// Width and height of one line of text in the font, as a canvas would draw it.
QELVANE_PLATFORM_API TextSize measureText(const Font& font, const std::string& text);

// Shapes follow the toolkit: rectangles and ellipses span x1..x2-1 and y1..y2-1, are outlined
// with the pen and filled with the brush (unless clear); lineTo does not paint its end pixel;
// text is placed by its top-left corner and gets the brush as background when solid.
// Shapes are drawn without anti-aliasing so single pixels can be checked; text is smoothed.
class QELVANE_PLATFORM_API Canvas {
public:
    Canvas(int width, int height);  // filled white
    ~Canvas();
    Canvas(const Canvas& other);
    Canvas& operator=(const Canvas& other);
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    // Resizes; the top-left content stays, new area is white.
    void setSize(int width, int height);

    Pen pen;
    Brush brush;
    Font font;

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    PixelPoint penPos() const { return penPos_; }
    void rectangle(int x1, int y1, int x2, int y2);
    void fillRect(int x1, int y1, int x2, int y2);  // brush only
    void frameRect(int x1, int y1, int x2, int y2); // one-pixel frame in the brush colour
    void ellipse(int x1, int y1, int x2, int y2);
    // Arc of the ellipse in the box, counter-clockwise (on screen) from the ray through
    // (x3, y3) to the ray through (x4, y4).
    void arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void polyline(const std::vector<PixelPoint>& points);
    void polygon(const std::vector<PixelPoint>& points);
    void textOut(int x, int y, const std::string& text);
    int textWidth(const std::string& text) const;
    int textHeight(const std::string& text) const;

    TColor pixel(int x, int y) const;  // clWhite outside the surface
    void setPixel(int x, int y, TColor c);
    // Copies another canvas with its top-left at (x, y), clipped to this one.
    void draw(int x, int y, const Canvas& source);
    // Writes a PNG (through a temporary file renamed into place); false on failure.
    bool savePNG(const std::string& path) const;

    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    PixelPoint penPos_;
};

}  // namespace platform
