// The canvas: shapes land on the pixels the toolkit would paint; text is measured and drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/canvas.h"

using namespace platform;

namespace {
// Pixels of the colour within the box [x1, x2) x [y1, y2).
int count(const Canvas& c, TColor col, int x1, int y1, int x2, int y2) {
    int n = 0;
    // The upper bounds are left out, so neighbouring boxes share no pixel.
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) n += c.pixel(x, y) == col;
    return n;
}
int countAll(const Canvas& c, TColor col) { return count(c, col, 0, 0, c.width(), c.height()); }
}  // namespace

// The corners may come in either order, and the painted box runs from l to r - 1 and from t to b -
// 1. For 10,10 to 20,15 it is 10 by 5: 26 outline pixels around 8 * 3 = 24 inside.
TEST(Canvas, RectangleSpansToOneBeforeItsSecondCorner) {
    struct Case { int width; int x1, y1, x2, y2; };
    for (const Case& k : std::vector<Case>{{1, 10, 10, 20, 15}, {1, 20, 15, 10, 10}, {1, 3, 4, 40, 30}}) {
        Canvas c(50, 40);
        c.pen = {clBlack, k.width, PenStyle::Solid};
        c.brush = {clRed, BrushStyle::Solid};
        c.rectangle(k.x1, k.y1, k.x2, k.y2);
        int l = std::min(k.x1, k.x2), r = std::max(k.x1, k.x2), t = std::min(k.y1, k.y2), b = std::max(k.y1, k.y2);
        int w = r - l, h = b - t;
        // Each of the four corners belongs to two sides, hence the 4 taken off.
        EXPECT_EQ(countAll(c, clBlack), 2 * w + 2 * h - 4);  // the outline
        EXPECT_EQ(countAll(c, clRed), (w - 2) * (h - 2));  // the inside
        EXPECT_EQ(c.pixel(l, t), clBlack);
        EXPECT_EQ(c.pixel(r - 1, b - 1), clBlack);
        EXPECT_EQ(c.pixel(r, b - 1), clWhite);
        EXPECT_EQ(c.pixel(l, b), clWhite);
    }
}

TEST(Canvas, WidePensAndClearBrushes) {
    Canvas c(60, 60);
    c.pen = {clBlue, 3, PenStyle::Solid};
    // A clear brush leaves the inside as it was, so white pixels there show where the pen stops.
    c.brush.style = BrushStyle::Clear;
    c.rectangle(10, 10, 50, 50);
    // The pen straddles the outline: columns 9..11 at mid height, nothing inside.
    for (int x : {9, 10, 11}) EXPECT_EQ(c.pixel(x, 30), clBlue) << x;
    EXPECT_EQ(c.pixel(12, 30), clWhite);
    EXPECT_EQ(c.pixel(30, 30), clWhite);
    EXPECT_EQ(c.pixel(8, 30), clWhite);
}

TEST(Canvas, LinesLeaveOutTheirEndPixel) {
    struct Case { int x1, y1, x2, y2; int pixels; };
    // The count is the longer of the two distances, one pixel for each step along that axis
    // without the last. From (9,1) to (1,5) they are 8 and 4, so 8 pixels.
    for (const Case& k : std::vector<Case>{{2, 5, 12, 5, 10}, {5, 2, 5, 9, 7}, {0, 0, 8, 8, 8}, {9, 1, 1, 5, 8}}) {
        Canvas c(20, 20);
        c.moveTo(k.x1, k.y1);
        c.lineTo(k.x2, k.y2);
        EXPECT_EQ(countAll(c, clBlack), k.pixels);
        EXPECT_EQ(c.pixel(k.x1, k.y1), clBlack);
        EXPECT_EQ(c.pixel(k.x2, k.y2), clWhite);
        // The pen still moves to the unpainted end, so a following lineTo starts there and paints
        // it.
        EXPECT_EQ(c.penPos().x, k.x2);
    }
    Canvas d(40, 3);
    d.pen.style = PenStyle::Dash;
    d.moveTo(0, 1);
    d.lineTo(40, 1);
    int dark = countAll(d, clBlack);
    // The lengths of dashes and gaps are left open; there must only be some of each.
    EXPECT_GT(dark, 0);
    EXPECT_LT(dark, 40);
}

TEST(Canvas, FillRectPaintsExactlyItsBox) {
    Canvas c(30, 30);
    c.brush = {clPurple, BrushStyle::Solid};
    c.fillRect(5, 6, 15, 20);
    EXPECT_EQ(countAll(c, clPurple), 10 * 14);
    // The same count as over the whole canvas, so nothing was painted outside the box.
    EXPECT_EQ(count(c, clPurple, 5, 6, 15, 20), 10 * 14);
    c.brush.style = BrushStyle::Clear;
    c.fillRect(0, 0, 30, 30);
    // The 140 pixels from before remain, because a clear brush fills nothing.
    EXPECT_EQ(countAll(c, clPurple), 140);
}

TEST(Canvas, EllipsesAndPolygonsStayInTheirBox) {
    Canvas c(50, 50);
    c.brush = {clGray, BrushStyle::Solid};
    // The second corner is left out here as well: the box covers columns 10 to 40 and rows 10 to
    // 30.
    c.ellipse(10, 10, 41, 31);
    EXPECT_EQ(c.pixel(25, 20), clGray);   // centre filled
    EXPECT_EQ(c.pixel(11, 11), clWhite);  // box corner outside the curve
    EXPECT_EQ(c.pixel(10, 20), clBlack);  // leftmost point on the outline
    // This line and the next count the four strips around the box, where no outline pixel may
    // fall.
    EXPECT_EQ(count(c, clBlack, 0, 0, 50, 10) + count(c, clBlack, 0, 31, 50, 50), 0);
    EXPECT_EQ(count(c, clBlack, 0, 0, 10, 50) + count(c, clBlack, 41, 0, 50, 50), 0);

    Canvas p(40, 40);
    p.brush = {clRed, BrushStyle::Solid};
    // Only the three corners are given; the side from the last back to the first is added by
    // polygon.
    p.polygon({{5, 5}, {35, 5}, {20, 30}});
    EXPECT_EQ(p.pixel(20, 10), clRed);
    EXPECT_EQ(p.pixel(5, 5), clBlack);
    EXPECT_EQ(p.pixel(20, 30), clBlack);  // a closed outline paints every corner
    EXPECT_EQ(p.pixel(5, 30), clWhite);
}

TEST(Canvas, ArcRunsCounterClockwiseOnTheScreen) {
    Canvas c(41, 41);
    // From the right (3 o'clock) to the top (12 o'clock), counter-clockwise: the upper right quarter.
    c.arc(0, 0, 41, 41, 40, 20, 20, 0);
    // The checks below leave a few rows and columns free beside the centre lines, since the arc's
    // two ends lie on them.
    EXPECT_GT(count(c, clBlack, 21, 0, 41, 20), 10);
    EXPECT_EQ(count(c, clBlack, 0, 22, 41, 41), 0);
    EXPECT_EQ(count(c, clBlack, 0, 0, 18, 41), 0);
}

TEST(Canvas, TextIsMeasuredAndDrawnInsideItsBox) {
    Canvas c(200, 40);
    c.font.size = 10;
    int w1 = c.textWidth("Profile"), w2 = c.textWidth("Profile: 36 (Eq)");
    EXPECT_GT(w1, 0);
    EXPECT_GT(w2, w1);
    int h = c.textHeight("Xg");
    // At least as high as the font, since a line of text must have room for its glyphs.
    EXPECT_GE(h, c.font.pixelHeight());
    Font bigger = c.font;
    bigger.size = 20;
    EXPECT_GT(measureText(bigger, "Profile").width, w1);
    // Without a background fill, the pixels that are not white come from the glyphs alone.
    c.brush.style = BrushStyle::Clear;
    c.font.color = clBlack;
    c.textOut(20, 10, "Profile");
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            // Anything but white counts, so the softened edges of the glyphs are included.
            bool dark = c.pixel(x, y) != clWhite;
            // One column beyond the measured width is allowed on the right.
            bool in = x >= 20 && x < 20 + w1 + 1 && y >= 10 && y < 10 + h;
            (in ? inside : outside) += dark;
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
    c.brush = {clYellow, BrushStyle::Solid};  // a solid brush paints the text's background
    c.textOut(100, 10, "A");
    EXPECT_GT(count(c, clYellow, 100, 10, 100 + c.textWidth("A"), 10 + h), 0);
}

TEST(Canvas, SizeCopyAndPng) {
    Canvas c(20, 10);
    c.setPixel(3, 4, clGreen);
    // Taken before the resize: the copy must own its pixels and keep its width of 20.
    Canvas copy = c;
    c.setSize(30, 5);  // the top-left stays
    EXPECT_EQ(c.pixel(3, 4), clGreen);
    EXPECT_EQ(c.pixel(25, 2), clWhite);
    EXPECT_EQ(copy.pixel(3, 4), clGreen);
    EXPECT_EQ(copy.width(), 20);
    Canvas big(50, 50);
    big.draw(10, 10, copy);
    // The copy is placed at (10,10), so its pixel (3,4) lands on (13,14).
    EXPECT_EQ(big.pixel(13, 14), clGreen);
    std::string path = std::filesystem::temp_directory_path() / "qelvane-canvas-test.png";
    ASSERT_TRUE(c.savePNG(path));
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach through the PNG signature and the start of the header chunk to the end of
    // width and height.
    std::string head(24, '\0');
    in.read(head.data(), 24);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    // PNG stores numbers with the high byte first. The casts keep a byte above 127 from turning
    // negative before the shift.
    auto be32 = [&](int at) { return (unsigned char)head[at] << 24 | (unsigned char)head[at + 1] << 16 | (unsigned char)head[at + 2] << 8 | (unsigned char)head[at + 3]; };
    EXPECT_EQ(be32(16), 30);
    EXPECT_EQ(be32(20), 5);
    std::filesystem::remove(path);
    // A file that cannot be opened is reported by the result, not by an exception.
    EXPECT_FALSE(c.savePNG("/nonexistent-folder/x.png"));
}

// A surface Cairo cannot make is an error, not a canvas that writes through nothing.
TEST(Canvas, ASizeCairoCannotMakeIsAnError) {
    // Cairo's image surfaces go up to 32767 pixels a side, so 32768 below is the first size that
    // fails.
    EXPECT_THROW(Canvas(40000, 10), std::runtime_error);
    Canvas c(10, 10);
    EXPECT_THROW(c.setSize(10, 32768), std::runtime_error);
    // This holds only if setSize keeps the old surface until the new one has been made.
    EXPECT_EQ(c.height(), 10);  // the canvas is as it was
    c.setPixel(2, 2, clBlack);
    EXPECT_EQ(c.pixel(2, 2), clBlack);
}
