// The Markdown-to-PDF renderer behind the `manual` command.
#include "app/formats/manual_pdf.h"
#include "platform/font_caches.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/exit_status.h"
#include "app/formats/file_io.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Draws a Markdown manual as an A4 PDF with cairo. renderManualPdf reads the source,
// renderMarkdown splits it into blocks line by line, and a Writer lays each block out. Writer
// keeps one cursor, y_, the top of the next line in points down the page; drawing moves it on, and
// ensure starts a new page when the next piece does not fit. Inline markup is stripped by
// plainInline, not styled. The PDF gathers in memory through toStream, so the output file is
// written only after cairo has finished without an error.
constexpr double kPageW = 595.276, kPageH = 841.89, kMargin = 56.0;  // A4 in points, 2 cm margins
constexpr double kTextSize = 10.5, kCodeSize = 8.5;
constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kMono = "DejaVu Sans Mono";


std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// "![alt](path)" as a whole line or cell: true with its parts.
bool imageRef(const std::string& s, std::string& alt, std::string& path) {
    const std::string t = trim(s);
    // The prefix test comes first, so t is not empty when back() is read.
    if (!startsWith(t, "![") || t.back() != ')') return false;
    const auto mid = t.find("](");
    if (mid == std::string::npos) return false;
    alt = t.substr(2, mid - 2);
    // For "![Plan](a.png)", 14 characters with mid at 6, the path is 14 - 6 - 3 = 5 characters
    // from position 8: "a.png".
    path = t.substr(mid + 2, t.size() - mid - 3);
    return true;
}

// Splits a table row on '|' (not on "\|"), without the outer bars.
std::vector<std::string> tableCells(const std::string& row) {
    std::string t = trim(row);
    if (startsWith(t, "|")) t.erase(0, 1);
    // A last bar behind a backslash belongs to the cell's text and stays.
    if (!t.empty() && t.back() == '|' && (t.size() < 2 || t[t.size() - 2] != '\\')) t.pop_back();
    std::vector<std::string> cells(1);
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size() && t[i + 1] == '|') {
            // The backslash is kept, for plainInline to remove when the cell is drawn: "| a \| b |
            // c |" gives the cells "a \| b" and "c".
            cells.back() += "\\|";
            ++i;
        } else if (t[i] == '|') {
            cells.emplace_back();
        } else {
            cells.back() += t[i];
        }
    }
    for (auto& c : cells) c = trim(c);
    return cells;
}

// True for the dashes under a table's header. An empty cell makes it false, so a header row of
// blank cells is kept as a row and Writer::table passes over it.
bool separatorRow(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) {
        return !c.empty() && c.find_first_not_of("-: ") == std::string::npos;
    });
}

struct Font {
    bool mono = false, bold = false, italic = false;
    double size = kTextSize;
};

// Lays blocks out from top to bottom on one cairo context, which it owns and destroys; hence no
// copies. Image paths are taken relative to folder_. Call finish once after the last block, or the
// last page is not emitted.
class Writer {
public:
    Writer(cairo_surface_t* surface, fs::path folder) : cr_(cairo_create(surface)), folder_(std::move(folder)) {}
    ~Writer() { cairo_destroy(cr_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    int pages() const { return pages_; }

    void heading(int level, const std::string& text) {
        const double size = level == 1 ? 20 : level == 2 ? 15 : 12.5;
        // A top heading opens a page of its own, unless the cursor is already at the top, where a
        // break would leave an empty page.
        if (level <= 1 && y_ > kMargin) newPage();
        gap(level == 1 ? 4 : 10);
        ensure(size * 1.3 + 2 * kTextSize * 1.35);  // a heading stays with its first lines
        wrapped(plainInline(text), kMargin, kPageW - 2 * kMargin, {false, true, false, size}, size * 1.3);
        gap(4);
    }

    void paragraph(const std::string& text, double indent = 0, const std::string& marker = "") {
        const double lh = kTextSize * 1.35, x = kMargin + indent;
        if (!marker.empty()) {  // right-aligned before the text, so "9." and "10." line up
            // Room for the first line is made before the marker is drawn. wrapped asks for the
            // same height again and finds it, so marker and text share a page.
            ensure(lh);
            setFont({});
            show(marker, x - 4 - advance(marker), y_, {});
        }
        wrapped(plainInline(text), x, kPageW - kMargin - x, {}, lh);
    }

    void code(const std::vector<std::string>& lines) {
        const Font f{true, false, false, kCodeSize};
        const double lh = kCodeSize * 1.35, width = kPageW - 2 * kMargin - 12;
        gap(2);
        for (const auto& line : lines) {
            // Long lines break at the width, character by character (monospace).
            setFont(f);
            std::string rest = line;
            // The body runs at least once, so an empty line in a code block still gets its grey
            // band.
            do {
                size_t n = rest.size();
                while (n > 1 && advance(prefixBytes(rest, n)) > width) n = std::max<size_t>(1, n * 9 / 10);
                // At least one byte is taken from a line that is not empty, so rest shrinks each
                // time and the loop ends.
                std::string piece = prefixBytes(rest, n);
                rest.erase(0, piece.size());
                ensure(lh);
                cairo_set_source_rgb(cr_, 0.94, 0.94, 0.94);
                cairo_rectangle(cr_, kMargin, y_, kPageW - 2 * kMargin, lh);
                cairo_fill(cr_);
                show(piece, kMargin + 6, y_, f);
                y_ += lh;
            } while (!rest.empty());
        }
        gap(4);
    }

    // An image scaled to width (and to the page's height); its alternative text when missing.
    double image(const std::string& alt, const std::string& path, double x, double width, bool draw) {
        // Cairo returns an error surface rather than null when the file cannot be read, so the
        // status tells, and the surface is destroyed either way.
        cairo_surface_t* img = cairo_image_surface_create_from_png((folder_ / path).string().c_str());
        double h = kTextSize * 1.35;
        if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
            const double w = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
            double scale = w > 0 ? width / w : 1;
            // The tighter of the two limits wins. A 1000 by 2000 image at the full width of
            // 483.276 would get a scale of 0.483 and stand 967 points high; the page's 729.89
            // points bring the scale down to 0.365.
            scale = std::min(scale, (kPageH - 2 * kMargin) / std::max(1.0, ih));
            h = ih * scale;
            if (draw) {
                // Only a block image starts at the margin and may break the page. A table cell is
                // set further in by its padding, and its row has already made room; a break there
                // would tear the row apart.
                if (x == kMargin) ensure(h);
                cairo_save(cr_);
                cairo_translate(cr_, x, y_);
                cairo_scale(cr_, scale, scale);
                cairo_set_source_surface(cr_, img, 0, 0);
                cairo_paint(cr_);
                cairo_restore(cr_);
            }
        } else if (draw) {
            if (x == kMargin) ensure(h);
            show("[" + plainInline(alt) + "]", x, y_, {false, false, true, kTextSize});
        }
        cairo_surface_destroy(img);
        return h;
    }

    void blockImage(const std::string& alt, const std::string& path) {
        gap(4);
        // image may start a page and so reset y_. The right side of += is evaluated first (C++17),
        // so the height is added to the new y_.
        y_ += image(alt, path, kMargin, kPageW - 2 * kMargin, true);
        gap(6);
    }

    // Columns share the width in proportion to their widest text; cells wrap within them.
    void table(const std::vector<std::vector<std::string>>& rows) {
        size_t cols = 0;
        for (const auto& r : rows) cols = std::max(cols, r.size());
        if (cols == 0) return;
        const double total = kPageW - 2 * kMargin, pad = 4, lh = kTextSize * 1.3;
        // No column asks for less than 20 points, so an empty one still has some width.
        std::vector<double> natural(cols, 20);
        for (const auto& r : rows)
            for (size_t c = 0; c < r.size(); ++c) {
                std::string alt, path;
                setFont({false, false, false, kTextSize});
                // An image asks for the whole width, so its column counts among the wide ones.
                const double w = imageRef(r[c], alt, path) ? total : advance(plainInline(r[c])) + 2 * pad;
                natural[c] = std::max(natural[c], std::min(w, total));
            }
        std::vector<double> widths(cols);
        double sum = 0;
        for (double n : natural) sum += n;
        if (sum <= total) {
            widths = natural;
        } else {
            // Narrow columns keep their width; the wide ones share what is left.
            std::vector<bool> fixed(cols, false);
            double left = total;
            size_t open = cols;
            // Each column fixed below the equal share raises the share of the others, so the
            // passes repeat until none changes. With 483.276 points and wishes of 50, 400 and 600,
            // the share is 161; the first column keeps 50 and the other two get 433.276 / 2 =
            // 216.6 each.
            for (bool changed = true; changed && open > 0;) {
                changed = false;
                for (size_t c = 0; c < cols; ++c)
                    if (!fixed[c] && natural[c] <= left / static_cast<double>(open)) {
                        fixed[c] = changed = true;
                        widths[c] = natural[c];
                        left -= natural[c];
                        --open;
                    }
            }
            for (size_t c = 0; c < cols; ++c)
                if (!fixed[c]) widths[c] = left / static_cast<double>(open);
        }
        gap(2);
        for (size_t i = 0; i < rows.size(); ++i) {
            const Font f{false, i == 0, false, kTextSize};
            double height = 0;
            // The whole row is measured before anything is drawn, so that ensure can move it to
            // the next page in one piece.
            for (size_t c = 0; c < rows[i].size(); ++c) height = std::max(height, cellHeight(rows[i][c], widths[c] - 2 * pad, f, lh));
            if (height == 0) continue;  // an empty header row
            ensure(height + 2 * pad);
            double x = kMargin;
            const double top = y_ + pad;
            for (size_t c = 0; c < rows[i].size(); ++c) {
                // Drawing a text cell moves y_ down, so each cell starts again from the row's top.
                y_ = top;
                std::string alt, path;
                if (imageRef(rows[i][c], alt, path)) image(alt, path, x + pad, widths[c] - 2 * pad, true);
                else wrapped(plainInline(rows[i][c]), x + pad, widths[c] - 2 * pad, f, lh);
                x += widths[c];
            }
            // Set from the tallest cell, as y_ now stands wherever the last cell ended.
            y_ = top + height + pad;
            cairo_set_source_rgb(cr_, 0.75, 0.75, 0.75);
            cairo_set_line_width(cr_, 0.5);
            cairo_move_to(cr_, kMargin, y_);
            cairo_line_to(cr_, kMargin + std::min(total, sum <= total ? sum : total), y_);
            cairo_stroke(cr_);
        }
        gap(6);
    }

    void gap(double h) {
        // Space above the first thing on a page is dropped.
        if (y_ > kMargin) y_ += h;
    }

    void finish() { cairo_show_page(cr_); }

private:
    void setFont(const Font& f) {
        cairo_select_font_face(cr_, f.mono ? kMono : kSans, f.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, f.size);
    }

    // Measures in the font selected last, so setFont has to come first.
    double advance(const std::string& s) {
        cairo_text_extents_t ext;
        cairo_text_extents(cr_, s.c_str(), &ext);
        return ext.x_advance;
    }

    // The first n bytes of s, moved back to a UTF-8 character boundary.
    static std::string prefixBytes(const std::string& s, size_t n) {
        n = std::min(n, s.size());
        while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        // Stepping back from the middle of a character can reach 0; one byte is then returned all
        // the same, since code relies on progress.
        return s.substr(0, n == 0 ? std::min<size_t>(1, s.size()) : n);
    }

    void show(const std::string& text, double x, double top, const Font& f) {
        setFont(f);
        cairo_font_extents_t fe;
        cairo_font_extents(cr_, &fe);
        cairo_set_source_rgb(cr_, 0, 0, 0);
        // Cairo places text by its baseline, while the callers give the top of the line.
        cairo_move_to(cr_, x, top + fe.ascent);
        cairo_show_text(cr_, text.c_str());
    }

    // Fills lines greedily and counts any run of white space as one space. A word wider than width
    // gets a line to itself and is not broken. Text without words gives no lines, hence a height
    // of zero in cellHeight.
    std::vector<std::string> lines(const std::string& text, double width, const Font& f) {
        setFont(f);
        std::vector<std::string> out;
        std::istringstream words(text);
        std::string word, line;
        while (words >> word) {
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && advance(candidate) > width) {
                out.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        if (!line.empty()) out.push_back(line);
        return out;
    }

    // Must agree with how table draws the cell, with the same width, font and line height, or the
    // row's rule would cross its text.
    double cellHeight(const std::string& cell, double width, const Font& f, double lh) {
        std::string alt, path;
        if (imageRef(cell, alt, path)) return image(alt, path, 0, width, false);
        return static_cast<double>(lines(plainInline(cell), width, f).size()) * lh;
    }

    void wrapped(const std::string& text, double x, double width, const Font& f, double lh) {
        for (const auto& line : lines(text, width, f)) {
            ensure(lh);
            show(line, x, y_, f);
            y_ += lh;
        }
    }

    void ensure(double h) {
        // At the top of a page nothing is gained by a break, so a piece taller than the page is
        // drawn there anyway.
        if (y_ + h > kPageH - kMargin && y_ > kMargin) newPage();
    }

    void newPage() {
        cairo_show_page(cr_);
        ++pages_;
        y_ = kMargin;
    }

    cairo_t* cr_;
    fs::path folder_;
    double y_ = kMargin;
    int pages_ = 1;
};

// One to six '#' and then a space; anything else gives 0, so "#define" stays ordinary text.
int headingLevel(const std::string& line) {
    size_t n = 0;
    while (n < line.size() && line[n] == '#') ++n;
    return n >= 1 && n <= 6 && n < line.size() && line[n] == ' ' ? static_cast<int>(n) : 0;
}

// A list item: its indent, marker ("•" or "3.") and text.
bool listItem(const std::string& raw, size_t& indent, std::string& marker, std::string& text) {
    indent = raw.find_first_not_of(' ');
    if (indent == std::string::npos) return false;
    const std::string t = raw.substr(indent);
    if (startsWith(t, "* ") || startsWith(t, "- ")) {
        marker = "\xE2\x80\xA2";
        text = t.substr(2);
        return true;
    }
    size_t d = 0;
    while (d < t.size() && std::isdigit(static_cast<unsigned char>(t[d]))) ++d;
    if (d > 0 && d + 1 < t.size() && t[d] == '.' && t[d + 1] == ' ') {
        marker = t.substr(0, d + 1);
        text = t.substr(d + 2);
        return true;
    }
    return false;
}

// Tries the block kinds in a fixed order, with the paragraph as what is left. Each branch moves i
// past at least one line, so the loop ends.
void renderMarkdown(const std::string& text, Writer& w) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    size_t i = 0;
    auto blank = [&](size_t k) { return trim(lines[k]).empty(); };
    // Tests for the same kinds as the branches below, so that a paragraph or list item stops where
    // another block begins. A new kind of block needs adding in both places.
    auto startsBlock = [&](size_t k) {
        const std::string t = trim(lines[k]);
        size_t ind;
        std::string m, tx;
        std::string a, p;
        return headingLevel(t) > 0 || startsWith(t, "```") || startsWith(t, "|") || imageRef(t, a, p) ||
               listItem(lines[k], ind, m, tx);
    };
    while (i < lines.size()) {
        const std::string t = trim(lines[i]);
        std::string alt, path, marker, itemText;
        size_t indent = 0;
        if (t.empty()) {
            w.gap(5);
            ++i;
        } else if (const int level = headingLevel(t); level > 0) {
            // The level and the space after it are skipped: "## Use" has level 2 and its text
            // starts at 3.
            w.heading(level, t.substr(static_cast<size_t>(level) + 1));
            ++i;
        } else if (startsWith(t, "```")) {
            std::vector<std::string> block;
            // Lines go in untrimmed, as their indentation matters in code. Without a closing fence
            // the block runs to the end of the text.
            for (++i; i < lines.size() && !startsWith(trim(lines[i]), "```"); ++i) block.push_back(lines[i]);
            ++i;  // the closing fence
            w.code(block);
        } else if (startsWith(t, "|")) {
            std::vector<std::vector<std::string>> rows;
            for (; i < lines.size() && startsWith(trim(lines[i]), "|"); ++i) {
                auto cells = tableCells(lines[i]);
                if (!separatorRow(cells)) rows.push_back(std::move(cells));
            }
            w.table(rows);
        } else if (imageRef(t, alt, path)) {
            w.blockImage(alt, path);
            ++i;
        } else if (listItem(lines[i], indent, marker, itemText)) {
            // Continuation lines are indented further than the marker.
            for (++i; i < lines.size() && !blank(i) && !startsBlock(i) && lines[i].find_first_not_of(' ') > indent; ++i)
                itemText += " " + trim(lines[i]);
            // Two spaces of indent make one level: 0 gives 18 points, 2 and 3 give 32, 4 gives 46.
            w.paragraph(itemText, 18 + 14 * static_cast<double>(indent / 2), marker);
        } else {
            std::string para = t;
            for (++i; i < lines.size() && !blank(i) && !startsBlock(i); ++i) para += " " + trim(lines[i]);
            w.paragraph(para);
            w.gap(4);
        }
    }
}

cairo_status_t toStream(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Strips inline markup in one pass: a backslash before punctuation yields that character,
// backticks vanish, and a link leaves its text, so "see [the *plan*](p.md)" becomes "see the
// plan". A bracket with no link after it is kept.
std::string plainInline(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && std::ispunct(static_cast<unsigned char>(text[i + 1]))) {
            out += text[++i];
        } else if (c == '`') {
            continue;
        } else if (c == '*') {
            // Emphasis markers touch a word; a lone star between spaces stays.
            const bool before = i > 0 && text[i - 1] != ' ', after = i + 1 < text.size() && text[i + 1] != ' ';
            // "2 * 3" keeps its star, while each star of "**bold**" touches something other than a
            // space and goes.
            if (!before && !after) out += c;
        } else if (c == '!' && i + 1 < text.size() && text[i + 1] == '[') {
            continue;  // an inline image keeps its alternative text
        } else if (c == '[') {
            const auto close = text.find("](", i);
            const auto end = close == std::string::npos ? close : text.find(')', close);
            if (end == std::string::npos) {
                out += c;
                continue;
            }
            // The link's text may hold markup of its own, hence the recursion; i then jumps to the
            // closing parenthesis, which drops the address.
            out += plainInline(text.substr(i + 1, close - i - 1));
            i = end;
        } else {
            out += c;
        }
    }
    return out;
}

bool renderManualPdf(const std::string& source, const std::string& out, std::string& error) {
    std::string text;
    if (!readWholeFile(source, text, error)) {
        error = source + ": " + error;
        return false;
    }
    platform::releaseFontCachesAtExit();
    // Cairo writes into this string through toStream until the surface is finished, so it has to
    // outlive the surface.
    std::string pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(toStream, &pdf, kPageW, kPageH);
    {
        // Images are looked up beside the source: "docs/manual.md" gives "docs", and a bare file
        // name gives an empty folder, meaning the working directory.
        Writer w(surface, fs::path(source).parent_path());
        renderMarkdown(text, w);
        w.finish();
    }
    // Finishing makes cairo write out what it still holds, so pdf is complete and the status
    // covers everything only after this call. The Writer's context is gone by then, its scope
    // having closed.
    cairo_surface_finish(surface);
    const cairo_status_t st = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (st != CAIRO_STATUS_SUCCESS) {
        error = out + ": " + cairo_status_to_string(st);
        return false;
    }
    if (!writeFileAtomic(out, pdf, error)) {
        error = out + ": " + error;
        return false;
    }
    return true;
}

// Any failure, whether in reading, drawing or writing, prints one line to err and gives
// exitBadInput; msg gets a line only on success.
int manualCommand(const std::string& source, const std::string& out, std::ostream& msg, std::ostream& err) {
    std::string error;
    if (!renderManualPdf(source, out, error)) {
        err << "qelvane: " << error << "\n";
        return exitBadInput;
    }
    msg << "wrote " << out << "\n";
    return exitDone;
}

}  // namespace app
