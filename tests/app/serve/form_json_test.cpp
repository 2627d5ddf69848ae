// The form model as the page gets it: every control with its kind, place, value and state,
// children nested, tab positions in tab order, pictures only where there is one.
#include <gtest/gtest.h>

#include "app/serve/form_json.h"
#include "platform/toolkit.h"

namespace {

using namespace platform;
using nlohmann::ordered_json;

// Builds a small form with known controls, turns it into JSON and compares the fields with what
// was set. Sample makes its controls in the constructor, the test shows the form and calls
// formJson, and find then picks controls out of the nested result by name. The form has to be
// shown before the JSON is made, since tab positions depend on what is showing.
class Sample : public Form {
public:
    Sample() : Form("TfmSample", "Sample") {
        setCaption("A &Sample");
        setBounds(100, 50, 300, 200);
        auto& gb = make<GroupBox>("gbBox", "Group");
        gb.setBounds(8, 8, 200, 100);
        // Made through the group box, not the form, so it must appear in the group's own controls.
        // Its bounds come back as set here, without the group's offset of 8, 8 added.
        auto& cb = gb.make<CheckBox>("cbOn", "On");
        cb.setBounds(10, 20, 80, 17);
        auto& rg = make<RadioGroup>("rgPick", "Pick");
        rg.items = {"One", "Two"};
        rg.setItemIndex(1);
        auto& ed = make<Edit>("edName", "abc");
        ed.setEnabled(false);
        auto& combo = make<ComboBox>("cmbKind");
        combo.items = {"a", "b", "c"};
        combo.setItemIndex(2);
        auto& ok = make<Button>("btnOK", "OK");
        ok.isDefault = true;
        // Never asked for its canvas, so it has no picture, while imgShown gets one from the
        // canvas() call below.
        make<Image>("imgEmpty");
        auto& img = make<Image>("imgShown");
        img.setBounds(0, 0, 16, 16);
        img.canvas();
        auto& hidden = make<Label>("lblHidden", "gone");
        hidden.setVisible(false);
        create();
    }
};

// Searches depth first and returns a pointer into the JSON passed in, which must outlive it, or
// null when no control has the name. Each control visited needs a "controls" array, even an empty
// one, because a const lookup of a missing key is not allowed.
const ordered_json* find(const ordered_json& controls, const std::string& name) {
    for (const auto& c : controls) {
        if (c["name"] == name) return &c;
        if (const auto* k = find(c["controls"], name)) return k;
    }
    return nullptr;
}

TEST(FormJson, EveryControlWithItsState) {
    Sample form;
    form.show();  // tab stops are the showing, enabled controls
    // The callback supplies the picture's address, here class name and control name, so the test
    // can see which form and control it was called with.
    const auto j = app::serve::formJson(form, "w1", [](Form& f, const std::string& c) { return f.className() + "/" + c; });
    EXPECT_EQ(j["className"], "TfmSample");
    EXPECT_EQ(j["caption"], "A &Sample");
    EXPECT_EQ(j["bounds"], ordered_json({100, 50, 300, 200}));
    EXPECT_EQ(j["modal"], false);

    const auto* cb = find(j["controls"], "cbOn");
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(find(j["controls"], "gbBox")->at("controls").size(), 1u) << "children nest under their parent";
    EXPECT_EQ((*cb)["kind"], "CheckBox");
    EXPECT_EQ((*cb)["bounds"], ordered_json({10, 20, 80, 17}));
    EXPECT_EQ((*cb)["checked"], false);
    const auto& rg = *find(j["controls"], "rgPick");
    EXPECT_EQ(rg["items"], ordered_json({"One", "Two"}));
    EXPECT_EQ(rg["itemIndex"], 1);
    const auto& ed = *find(j["controls"], "edName");
    EXPECT_EQ(ed["kind"], "Edit");
    EXPECT_EQ(ed["value"], "abc");
    EXPECT_EQ(ed["enabled"], false);
    EXPECT_EQ(ed["tabIndex"], -1) << "a disabled edit is no tab stop";
    // A combo box reports the text of its chosen item: index 2 of a, b, c is "c".
    EXPECT_EQ((*find(j["controls"], "cmbKind"))["value"], "c");
    EXPECT_EQ((*find(j["controls"], "btnOK"))["default"], true);
    EXPECT_EQ((*find(j["controls"], "imgEmpty"))["picture"], nullptr);
    EXPECT_EQ((*find(j["controls"], "imgShown"))["picture"], "TfmSample/imgShown");
    EXPECT_EQ((*find(j["controls"], "lblHidden"))["visible"], false);

    // Tab positions follow the form's tab order, counting from 0.
    const auto stops = form.tabOrderList();
    // With no stops the loop below would check nothing and still pass.
    ASSERT_FALSE(stops.empty());
    for (size_t i = 0; i < stops.size(); ++i)
        EXPECT_EQ((*find(j["controls"], stops[i]->name))["tabIndex"], static_cast<int>(i)) << stops[i]->name;
}

}  // namespace
