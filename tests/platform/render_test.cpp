// Pictures of forms: a valid PNG of the window's size with the controls drawn at their places.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/render.h"
#include "platform/toolkit.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
// Draws forms to a canvas or a PNG file and checks them by pixels and by the list of texts that
// the renderer reports. SmallForm is a fixed layout whose numbers return in the checks, readPng
// and findText inspect the output, and the last test builds its own form with more kinds of
// control. Two tests draw a form before and after one change of state, so that a difference
// outside the changed control is noticed. Positions in a picture count from the window's corner,
// so client coordinates are first shifted by the frame and the caption bar.
class SmallForm : public Form {
public:
    CheckBox cb{this, "cbCap", "Cap Ends"};
    Edit ed{this, "dceThick", "12"};
    Image img{this, "Image1"};
    Label lbl{this, "lblHidden", "Hidden text"};
    SmallForm() : Form("TfmSmall", "fmSmall") {
        setCaption("Small Dialog");
        setBounds(0, 0, 240, 160);
        cb.setBounds(10, 10, 120, 17);
        ed.setBounds(10, 40, 80, 21);
        img.setBounds(120, 40, 60, 60);
        lbl.setBounds(10, 100, 0, 0);
        lbl.setVisible(false);
        create();
    }
};

// What readPng found. A file too short for the header leaves png false and the size 0 by 0.
struct PngSize {
    bool png = false;
    int width = 0, height = 0;
};
// Reads the first 24 bytes instead of decoding the picture: the signature fills bytes 0 to 7, the
// chunk name IHDR starts at 12, the width at 16 and the height at 20.
PngSize readPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(24, '\0');
    if (!in.read(head.data(), 24)) return {};
    // PNG stores the high byte first, so the bytes 0, 0, 0, 240 give 240. Without the casts a byte
    // of 128 or more could turn negative and spoil the higher bits.
    auto be32 = [&](int at) {
        return (unsigned char)head[at] << 24 | (unsigned char)head[at + 1] << 16 | (unsigned char)head[at + 2] << 8 |
               (unsigned char)head[at + 3];
    };
    return {head.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && head.compare(12, 4, "IHDR") == 0, be32(16), be32(20)};
}
// Returns the first entry whose whole text matches, or null. The pointer leads into the vector, so
// it is good only while that vector lives and is not changed.
const RenderedText* findText(const std::vector<RenderedText>& texts, const std::string& s) {
    for (const auto& t : texts)
        if (t.text == s) return &t;
    return nullptr;
}
}  // namespace

TEST(Render, FormPictureShowsControlsAtTheirPlaces) {
    SmallForm f;
    // The image is filled with red so that a single pixel can later prove where it was drawn.
    f.img.canvas().brush = {clRed, BrushStyle::Solid};
    f.img.canvas().fillRect(0, 0, 60, 60);
    std::string path = fs::temp_directory_path() / "qelvane-render-test.png";
    FormPicture unchecked = renderForm(f, path);
    ASSERT_TRUE(unchecked.ok);
    PngSize size = readPng(path);
    EXPECT_TRUE(size.png);
    EXPECT_EQ(size.width, 240);
    EXPECT_EQ(size.height, 160);

    const int ox = frameWidth, oy = frameWidth + captionBarHeight;  // the client area's origin
    Canvas before = renderFormCanvas(f);
    f.cb.setChecked(true);
    Canvas after = renderFormCanvas(f);
    int changedInBox = 0, changedElsewhere = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            bool changed = before.pixel(x, y) != after.pixel(x, y);
            // The check box lies at 10, 10 in the client area and is 17 high. The mark may change
            // its leftmost 13 columns; the caption to the right must stay as it was.
            bool inBox = x >= ox + 10 && x < ox + 23 && y >= oy + 10 && y < oy + 27;
            (inBox ? changedInBox : changedElsewhere) += changed;
        }
    EXPECT_GT(changedInBox, 5);  // the check mark
    EXPECT_EQ(changedElsewhere, 0);
    // The image covers 120 to 180 across and 40 to 100 down in the client area, so 150, 70 is its
    // middle, while 200, 70 lies to its right and shows the form's own colour.
    EXPECT_EQ(after.pixel(ox + 150, oy + 70), clRed);  // the picture, at its place
    EXPECT_EQ(after.pixel(ox + 200, oy + 70), f.color);

    const RenderedText* caption = findText(unchecked.texts, "Small Dialog");
    ASSERT_NE(caption, nullptr);
    // The caption belongs to the window and not to a control, hence the empty name and a place
    // above the client area.
    EXPECT_EQ(caption->control, "");
    EXPECT_LT(caption->y, oy);
    const RenderedText* cap = findText(unchecked.texts, "Cap Ends");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->control, "cbCap");
    // 10 is the left edge of the check box and 17 the room kept for the box in front of its
    // caption.
    EXPECT_EQ(cap->x, ox + 10 + 17);
    const RenderedText* value = findText(unchecked.texts, "12");
    ASSERT_NE(value, nullptr);
    EXPECT_GE(value->x, ox + 10);
    EXPECT_EQ(findText(unchecked.texts, "Hidden text"), nullptr);
    // A reported text could still be missing from the picture, so dark pixels are counted inside
    // the rectangle given for the caption.
    int dark = 0;
    for (int x = cap->x; x < cap->x + cap->width; ++x)
        for (int y = cap->y; y < cap->y + cap->height; ++y) dark += after.pixel(x, y) == clBlack || after.pixel(x, y) < 0x404040;
    EXPECT_GT(dark, 0);
    fs::remove(path);
}

TEST(Render, SnapshotsAreWrittenWhenShownAndClosed) {
    std::string dir = fs::temp_directory_path() / ("qelvane-snapshots-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // Neither the folder nor its parent exists at this point, so the writer has to make both.
    SnapshotWriter writer(dir + "/nested");
    addPlatformListener(&writer);
    {
        SmallForm f;
        f.show();
        f.hide();
    }
    removePlatformListener(&writer);
    // Showing the form gives the first picture and hiding it the second.
    ASSERT_EQ(writer.written().size(), 2u);
    EXPECT_TRUE(writer.errors().empty());
    for (int i : {1, 2}) {
        std::string p = dir + "/nested/TfmSmall-" + std::to_string(i) + ".png";
        EXPECT_TRUE(readPng(p).png) << p;
    }
    fs::remove_all(dir);
}

TEST(Render, EveryKindShowsItsTextsAndState) {
    Form f("TfmKinds");
    f.setBounds(0, 0, 420, 300);
    auto& gb = f.make<GroupBox>("gbZ", "Z Settings");
    gb.setBounds(8, 8, 180, 80);
    auto& rb = gb.make<RadioButton>("rbOn", "Stretch");
    rb.setBounds(8, 20, 100, 17);
    auto& rg = f.make<RadioGroup>("rgPortion", "Portion");
    rg.setBounds(200, 8, 200, 110);
    rg.items = {"Complete", "Top Half", "Bottom Half"};
    rg.setItemIndex(1);
    auto& se = f.make<SpinEdit>("seNumSides");
    se.setBounds(8, 100, 80, 22);
    se.setValue(6);
    auto& cbx = f.make<ComboBox>("cbBez");
    cbx.setBounds(8, 130, 120, 21);
    cbx.items = {"Default", "Default / 2"};
    cbx.setItemIndex(1);
    auto& memo = f.make<Memo>("Memo1");
    memo.setBounds(200, 130, 200, 100);
    memo.lines = {"First paragraph.", "Second paragraph."};
    auto& pnl = f.make<Panel>("pnlTwist", "Twist");
    pnl.setBounds(8, 160, 120, 30);
    std::vector<RenderedText> texts;
    Canvas before = renderFormCanvas(f, &texts);
    struct Want { const char* text; const char* control; };
    // The radio group must show items that are not chosen, such as "Bottom Half", while the combo
    // box is expected to show its chosen item.
    for (const Want& w : std::vector<Want>{{"Z Settings", "gbZ"}, {"Stretch", "rbOn"}, {"Portion", "rgPortion"},
                                           {"Bottom Half", "rgPortion"}, {"6", "seNumSides"}, {"Default / 2", "cbBez"},
                                           {"Second paragraph.", "Memo1"}, {"Twist", "pnlTwist"}}) {
        const RenderedText* t = findText(texts, w.text);
        ASSERT_NE(t, nullptr) << w.text;
        EXPECT_EQ(t->control, w.control) << w.text;
        Control* c = f.findControl(w.control);
        // The origin includes the offsets of the parents, so it also serves rbOn inside gbZ.
        // Adding the frame alone is enough here because only the left and right edges are
        // compared.
        PixelPoint o = c->formOrigin();
        EXPECT_GE(t->x, frameWidth + o.x) << w.text;
        EXPECT_LE(t->x + t->width, frameWidth + o.x + c->width()) << w.text;
    }
    rb.setChecked(true);  // the radio dot appears beside the caption, nothing else changes
    Canvas after = renderFormCanvas(f);
    const RenderedText* stretch = findText(texts, "Stretch");
    int changed = 0, elsewhere = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            bool diff = before.pixel(x, y) != after.pixel(x, y);
            // The dot has to fall within the 17 columns left of the caption, with 4 rows of leeway
            // above and below the text.
            bool near = x < stretch->x && x >= stretch->x - 17 && y >= stretch->y - 4 && y < stretch->y + stretch->height + 4;
            (near ? changed : elsewhere) += diff;
        }
    EXPECT_GT(changed, 4);
    EXPECT_EQ(elsewhere, 0);
}
