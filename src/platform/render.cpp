// Draws a form and its controls into a canvas in a plain Windows look, and writes
// snapshots of forms as they are shown and closed.
#include "platform/render.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/edit.h"
#include "platform/files.h"
#include "platform/form.h"

namespace platform {

namespace {

// Draws a form as a picture and keeps a record of the text placed on it. The form is painted
// first, then each visible child, whose own children are painted relative to its top left corner,
// so coordinates add up on the way down. The drawing helpers share one canvas and overwrite its
// pen, brush and font, so each sets the ones it relies on. The same drawing serves callers who
// want a canvas, a PNG, or a snapshot taken when a form is shown or closed.
struct Painter {
    Canvas& c;
    std::vector<RenderedText>* texts;

    // An empty string draws nothing and adds no entry to the list. The recorded size is the
    // measured size of the text, not clipped to the control, so an entry can reach past its
    // owner's edges.
    void text(int x, int y, const std::string& s, const Font& f, const Control& owner, bool enabled) {
        if (s.empty()) return;
        c.font = f;
        // The canvas font was assigned just above, so greying it here leaves the control's own
        // font as it was.
        if (!enabled) c.font.color = clGrayText;
        c.brush.style = BrushStyle::Clear;
        c.textOut(x, y, s);
        if (texts) {
            TextSize sz = measureText(f, s);
            texts->push_back({s, owner.kind() == ControlKind::Form ? std::string() : owner.name, x, y, sz.width, sz.height});
        }
    }
    void box(int x1, int y1, int x2, int y2, TColor fill, TColor line) {
        c.brush = Brush{fill, BrushStyle::Solid};
        c.pen = Pen{line, 1, PenStyle::Solid};
        c.rectangle(x1, y1, x2, y2);
    }
    // The clear brush leaves the inside untouched, so this can go over something already drawn,
    // unlike box.
    void frame(int x1, int y1, int x2, int y2, TColor line) {
        c.brush.style = BrushStyle::Clear;
        c.pen = Pen{line, 1, PenStyle::Solid};
        c.rectangle(x1, y1, x2, y2);
    }
    void line(int x1, int y1, int x2, int y2, TColor col, int w = 1) {
        c.pen = Pen{col, w, PenStyle::Solid};
        c.moveTo(x1, y1);
        c.lineTo(x2, y2);
    }
    // Greedy word wrap into the width.
    std::vector<std::string> wrap(const std::string& s, const Font& f, int width) {
        // Each paragraph gives at least one line, so the result is never empty: "" gives one empty
        // line, and "a\n\nb" gives "a", "" and "b".
        std::vector<std::string> out;
        size_t start = 0;
        // The test is <= so that a text ending in a line feed still gets its last, empty line.
        while (start <= s.size()) {
            size_t nl = s.find('\n', start);
            std::string para = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            std::string cur;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(' ', i);
                // The word keeps the space after it, so joining words restores the text exactly.
                // That space also counts in the measured width.
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i + 1);
                std::string tryLine = cur + word;
                // A word wider than the limit stays whole on a line of its own. Without the test
                // for an empty cur, such a word would first push out an empty line.
                if (!cur.empty() && measureText(f, tryLine).width > width) {
                    out.push_back(cur);
                    cur = word;
                } else {
                    cur = tryLine;
                }
                i = sp == std::string::npos ? para.size() : sp + 1;
            }
            out.push_back(cur);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        return out;
    }

    void checkMark(int x, int y) {  // in a 13 x 13 box at (x, y)
        // Three copies of the tick, each one pixel lower, make the stroke thick.
        for (int d = 0; d < 3; ++d) {
            line(x + 3, y + 5 + d, x + 5, y + 7 + d, clBlack);
            line(x + 5, y + 7 + d, x + 10, y + 2 + d, clBlack);
        }
    }
    void radio(int x, int y, bool on, bool enabled) {  // 12 x 12 at (x, y)
        // Only the background shows the disabled state; the dot of a chosen button stays black.
        c.brush = Brush{enabled ? clWindow : clBtnFace, BrushStyle::Solid};
        c.pen = Pen{clGray, 1, PenStyle::Solid};
        c.ellipse(x, y, x + 13, y + 13);
        if (on) {
            c.brush = Brush{clBlack, BrushStyle::Solid};
            c.pen = Pen{clBlack, 1, PenStyle::Solid};
            c.ellipse(x + 4, y + 4, x + 10, y + 10);
        }
    }

    // The origin is the parent's top left corner in picture pixels. The caller tests visibility,
    // so a hidden control is skipped together with everything inside it. The casts below trust
    // kind() to match the real class.
    void paint(Control& ctl, int ox, int oy) {
        const int x = ox + ctl.left(), y = oy + ctl.top(), w = ctl.width(), h = ctl.height();
        const bool en = ctl.enabledInTree();
        const Font& f = ctl.font;
        // A fixed sample with a capital and a descender gives one line height, whatever the
        // caption says and even when it is empty.
        const int th = measureText(f, "Xg").height;
        switch (ctl.kind()) {
            case ControlKind::Label: {
                auto& l = static_cast<Label&>(ctl);
                if (!l.transparent) box(x, y, x + w, y + h, l.color, l.color);
                auto lines = l.wordWrap ? wrap(l.caption(), f, w) : std::vector<std::string>{l.caption()};
                int ty = y;
                for (const auto& s : lines) {
                    int tw = measureText(f, s).width;
                    // With x = 10, w = 100 and a text 30 wide, the start is 10 for left, 80 for
                    // right and 45 for centred. A text wider than the label starts left of it when
                    // right aligned or centred.
                    int tx = l.alignment == Alignment::Left ? x : l.alignment == Alignment::Right ? x + w - tw : x + (w - tw) / 2;
                    text(tx, ty, s, f, ctl, en);
                    ty += th;
                }
                break;
            }
            case ControlKind::Button: {
                auto& b = static_cast<Button&>(ctl);
                box(x, y, x + w, y + h, clBtnFace, b.isDefault || b.focused() ? clNavy : clGray);
                // A second frame one pixel inside the first gives the default button a double
                // border, which sets it apart from a button that is merely focused.
                if (b.isDefault) frame(x + 1, y + 1, x + w - 1, y + h - 1, clNavy);
                int tw = measureText(f, b.caption()).width;
                text(x + (w - tw) / 2, y + (h - th) / 2, b.caption(), f, ctl, en);
                break;
            }
            case ControlKind::CheckBox: {
                auto& cb = static_cast<CheckBox&>(ctl);
                // Centres the 13 pixel box in the height: with h = 17 it starts 2 pixels down.
                int by = y + (h - 13) / 2;
                box(x, by, x + 13, by + 13, en ? clWindow : clBtnFace, clGray);
                if (cb.checked()) checkMark(x, by);
                text(x + 17, y + (h - th) / 2, cb.caption(), f, ctl, en);
                break;
            }
            case ControlKind::RadioButton: {
                auto& rb = static_cast<RadioButton&>(ctl);
                radio(x, y + (h - 13) / 2, rb.checked(), en);
                text(x + 17, y + (h - th) / 2, rb.caption(), f, ctl, en);
                break;
            }
            case ControlKind::RadioGroup:
            case ControlKind::GroupBox: {
                // The top edge runs through the middle of the caption line, not along the
                // control's top.
                frame(x, y + th / 2, x + w, y + h, clSilver);
                if (!ctl.caption().empty()) {
                    int tw = measureText(f, ctl.caption()).width;
                    // Painting a strip in the parent's colour breaks the frame behind the caption,
                    // with 2 pixels to spare on either side. It must come after the frame and
                    // before the text.
                    c.brush = Brush{ctl.parent() ? ctl.parent()->color : clBtnFace, BrushStyle::Solid};
                    c.fillRect(x + 6, y, x + 10 + tw, y + th);
                    text(x + 8, y, ctl.caption(), f, ctl, en);
                }
                if (ctl.kind() == ControlKind::RadioGroup) {
                    auto& rg = static_cast<RadioGroup&>(ctl);
                    int n = static_cast<int>(rg.items.size());
                    // Rows are rounded up: 5 items in 2 columns need (5 + 1) / 2 = 3 rows. Both
                    // values are kept at 1 or more, so an empty group does not divide by zero.
                    int cols = std::max(1, rg.columns), rows = std::max(1, (n + cols - 1) / cols);
                    int rowH = std::max(th, (h - th - 6) / rows), colW = (w - 16) / cols;
                    // Wrapped items take the lines they need; the rows share what is left.
                    std::vector<std::vector<std::string>> itemLines;
                    int spare = h - th - 6;
                    for (int i = 0; i < n; ++i) {
                        itemLines.push_back(rg.wordWrap ? wrap(rg.items[i], f, colW - 17) : std::vector<std::string>{rg.items[i]});
                        // Only the items of the first column are counted, since the columns stand
                        // side by side and share the same height.
                        if (i < rows) spare -= static_cast<int>(itemLines.back().size()) * th;
                    }
                    // With h = 100, th = 13 and four items in one column, the first of them on two
                    // lines, spare is 81 - 5 * 13 = 16 and gap is 4. The items are then 30, 17, 17
                    // and 17 high, which fills the 81 exactly.
                    const int gap = std::max(0, spare / std::max(1, rows));
                    int iy = y + th + 2, column = 0;
                    for (int i = 0; i < n; ++i) {
                        // Items run down a column before the next one starts: with 3 rows, items 0
                        // to 2 are in column 0 and item 3 starts column 1 back at the top.
                        if (i / rows != column) {
                            column = i / rows;
                            iy = y + th + 2;
                        }
                        const int lines = static_cast<int>(itemLines[i].size());
                        const int itemH = rg.wordWrap ? lines * th + gap : rowH;
                        int ix = x + 8 + column * colW, ry = iy + (itemH - 13) / 2;
                        // An index of -1 matches no item, so no button gets a dot.
                        radio(ix, ry, i == rg.itemIndex(), en);
                        int ty = iy + (itemH - lines * th) / 2;
                        for (const auto& line : itemLines[i]) {
                            text(ix + 17, ty, line, f, ctl, en);
                            ty += th;
                        }
                        iy += itemH;
                    }
                }
                break;
            }
            case ControlKind::Panel: {
                auto& p = static_cast<Panel&>(ctl);
                box(x, y, x + w, y + h, p.color, p.color);
                if (p.bevelOuter != Bevel::None) {
                    // A raised panel is light at the top and left and dark at the bottom and
                    // right; any other bevel swaps the two.
                    TColor hi = p.bevelOuter == Bevel::Raised ? clWhite : clBtnShadow;
                    TColor lo = p.bevelOuter == Bevel::Raised ? clBtnShadow : clWhite;
                    line(x, y + h - 1, x, y, hi);
                    line(x, y, x + w - 1, y, hi);
                    line(x + w - 1, y, x + w - 1, y + h - 1, lo);
                    line(x + w - 1, y + h - 1, x, y + h - 1, lo);
                }
                int tw = measureText(f, p.caption()).width;
                text(x + (w - tw) / 2, y + (h - th) / 2, p.caption(), f, ctl, en);
                break;
            }
            case ControlKind::Memo: {
                auto& m = static_cast<Memo&>(ctl);
                box(x, y, x + w, y + h, m.color, m.borderless ? m.color : clGray);
                // Leaves 3 pixels on each side and 17 for the scroll bar: a memo 200 wide wraps at
                // 177 with the bar and at 194 without.
                int ty = y + 2, right = w - 6 - (m.verticalScrollBar ? 17 : 0);
                for (const auto& ln : m.lines) {
                    for (const auto& s : m.wordWrap ? wrap(ln, f, right) : std::vector<std::string>{ln}) {
                        // This leaves only the inner loop, but ty no longer moves, so the
                        // remaining lines fail the same test and nothing is drawn below the memo.
                        if (ty + th > y + h) break;
                        // Memo text keeps its own colour even when the control is disabled.
                        text(x + 3, ty, s, f, ctl, true);
                        ty += th;
                    }
                }
                if (m.verticalScrollBar) box(x + w - 18, y + 1, x + w - 1, y + h - 1, clBtnFace, clSilver);
                break;
            }
            case ControlKind::Edit:
            case ControlKind::SpinEdit: {
                auto& e = static_cast<Edit&>(ctl);
                box(x, y, x + w, y + h, en ? e.color : clBtnFace, e.focused() ? clNavy : clGray);
                text(x + 3, y + (h - th) / 2, e.text(), f, ctl, en);
                if (ctl.kind() == ControlKind::SpinEdit) {
                    // The two buttons are drawn after the text so that they cover a value long
                    // enough to run under them.
                    box(x + w - 16, y + 1, x + w - 1, y + h / 2, clBtnFace, clSilver);
                    box(x + w - 16, y + h / 2, x + w - 1, y + h - 1, clBtnFace, clSilver);
                }
                break;
            }
            case ControlKind::ComboBox: {
                auto& cb = static_cast<ComboBox&>(ctl);
                box(x, y, x + w, y + h, en ? cb.color : clBtnFace, cb.focused() ? clNavy : clGray);
                text(x + 3, y + (h - th) / 2, cb.text(), f, ctl, en);
                // Drawn after the text for the same reason as the spin buttons; the arrow is
                // centred on it at x + w - 9.
                box(x + w - 17, y + 1, x + w - 1, y + h - 1, clBtnFace, clSilver);
                c.brush = Brush{clBlack, BrushStyle::Solid};
                c.pen = Pen{clBlack, 1, PenStyle::Solid};
                c.polygon({{x + w - 13, y + h / 2 - 2}, {x + w - 5, y + h / 2 - 2}, {x + w - 9, y + h / 2 + 2}});
                break;
            }
            case ControlKind::Image: {
                auto& im = static_cast<Image&>(ctl);
                if (im.picture()) {
                    // The picture is cropped, not scaled: a 300 x 200 picture in a 100 x 250
                    // control gives a 100 x 200 part.
                    Canvas part(std::min(w, im.picture()->width()), std::min(h, im.picture()->height()));
                    part.draw(0, 0, *im.picture());
                    c.draw(x, y, part);
                }
                break;
            }
            // The window itself is drawn by renderFormCanvas before paint is called for its
            // children.
            case ControlKind::Form: break;
        }
        // Children come after their parent's own drawing, so they lie on top of it.
        for (Control* child : ctl.children())
            if (child->visible()) paint(*child, x, y);
    }
};

}  // namespace

// Entries are appended to texts without clearing it; null means no record is kept.
Canvas renderFormCanvas(Form& form, std::vector<RenderedText>* texts) {
    // A form without width or height still gets a canvas of at least one pixel.
    Canvas c(std::max(form.width(), 1), std::max(form.height(), 1));
    Painter p{c, texts};
    p.box(0, 0, form.width(), form.height(), form.color, clGray);
    int ox = 0, oy = 0;
    if (form.hasCaptionBar()) {
        c.brush = Brush{clActiveCaption, BrushStyle::Solid};
        // Starting one pixel in keeps the grey outline of the window visible.
        c.fillRect(1, 1, form.width() - 1, frameWidth + captionBarHeight);
        // A copy, so that making the caption bold does not change the form's font.
        Font cf = form.font;
        cf.bold = true;
        int th = measureText(cf, form.caption()).height;
        p.text(frameWidth + 4, frameWidth + (captionBarHeight - th) / 2, form.caption(), cf, form, true);
        if (form.borderIcons & biSystemMenu) {
            int bx = form.width() - frameWidth - 20, by = frameWidth + 3;
            p.line(bx + 4, by + 4, bx + 13, by + 13, clBlack);
            p.line(bx + 12, by + 4, bx + 3, by + 13, clBlack);
        }
        // Children are placed relative to the client area, which starts inside the frame and below
        // the caption bar. Without a caption bar the origin stays at the window's corner.
        ox = frameWidth;
        oy = frameWidth + captionBarHeight;
    }
    for (Control* child : form.children())
        if (child->visible()) p.paint(*child, ox, oy);
    return c;
}

// The size and texts are filled in even when the PNG could not be written, so callers must look at
// ok for that.
FormPicture renderForm(Form& form, const std::string& pngPath) {
    FormPicture pic;
    Canvas c = renderFormCanvas(form, &pic.texts);
    pic.width = c.width();
    pic.height = c.height();
    pic.ok = c.savePNG(pngPath);
    return pic;
}

SnapshotWriter::SnapshotWriter(std::string dir) : dir_(std::move(dir)) {}

void SnapshotWriter::formShown(Form& form) { snap(form); }
void SnapshotWriter::formClosed(Form& form) { snap(form); }

void SnapshotWriter::snap(Form& form) {
    // With dir_ "out", the third picture of this writer, if of a TfmAbout, goes to
    // "out/TfmAbout-3.png". The number goes up before the writing is tried, so a failed picture
    // leaves a gap and its number is not used again.
    std::string path = dir_ + (dir_.empty() || dir_.back() == '/' ? "" : "/") + form.className() + "-" +
                       std::to_string(++seq_) + ".png";
    // An empty dir_ stands for the current folder. When the folder cannot be made, the form is not
    // drawn at all.
    if (!forceDirectories(dir_.empty() ? "." : dir_) || !renderForm(form, path).ok) {
        // A failure is only noted in the list, so the form's showing or closing goes on.
        errors_.push_back("could not write " + path);
        return;
    }
    written_.push_back(path);
}

}  // namespace platform
