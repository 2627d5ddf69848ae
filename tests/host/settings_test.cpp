// Settings records, Z levels and the host's folders.
#include <string>

#include "host_fixture.h"

namespace {

// Reads the defaults and folders of an untouched host, then sets values through the free functions
// and looks for them in h.
class Settings : public HostTest {};

TEST_F(Settings, SettingsDefaultsAndFolders) {
    EXPECT_EQ(recordGet<int32_t>(PGSv(), pgsv::circleDivs), 36);
    EXPECT_EQ(PGSv()[pgsv::useThreeDDivs], 0);
    // 8 feet at 384 units each.
    EXPECT_EQ(zhite(), 3072);
    EXPECT_EQ(zbase(), 0);
    char path[256];
    for (int which : {2, 4, 6}) {
        getpath(path, which);
        std::string p(path);
        ASSERT_FALSE(p.empty());
        EXPECT_EQ(p.back(), '/');
        // A match at position 0 means the path starts with home.
        EXPECT_EQ(p.rfind(home.string(), 0), 0u);
        // SetUp removed home, so the host has to make the folders.
        EXPECT_TRUE(std::filesystem::is_directory(p));
    }
}

TEST_F(Settings, LayerSearchSwitchAndLocalSize) {
    SetLyrSearch(true);
    EXPECT_TRUE(GetLyrSearch());
    SetLyrSearch(false);
    EXPECT_FALSE(h.layerSearch);
    SetLocalSize(4321);
    EXPECT_EQ(h.localSize, 4321);
}

}  // namespace
