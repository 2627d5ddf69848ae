// The menu of 20 keys, title, prompt and error line.
#include <string>

#include "host_fixture.h"

namespace {

// Checks that texts of 400 characters are held as 255 and that Lblsinit empties the labels. Keys
// count from 1, so key 3 is labels[2].
class Menus : public HostTest {};

TEST_F(Menus, MenusCutLongTexts) {
    Lblsinit();
    std::string long1(400, 'x');
    Lblsett(3, long1.c_str(), true, "hint");
    lblson(1);
    wrterr(long1.c_str(), 0);
    EXPECT_EQ(h.menu().labels[2].text.size(), 255u);
    EXPECT_TRUE(h.menu().labels[2].on);
    EXPECT_EQ(h.menu().error.size(), 255u);
    // One past the last key.
    Lblset(21, "out of range", "");
    Lblsinit();
    EXPECT_TRUE(h.menu().labels[2].text.empty());
}

}  // namespace
