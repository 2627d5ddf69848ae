// The browser host's access checks: Host headers, the token cookie, the page's files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/serve/access.h"

namespace {

namespace fs = std::filesystem;
using namespace app::serve;

TEST(Access, OnlyLoopbackHostHeaders) {
    const std::pair<const char*, bool> cases[] = {
        {"127.0.0.1", true},         {"127.0.0.1:8080", true},   {"localhost", true},
        {"LocalHost:3", true},       {"[::1]:9000", true},       {"[::1]", true},
        {"", false},                 {"evil.example", false},    {"127.0.0.1.evil.example", false},
        {"localhost.evil:80", false}, {"127.0.0.1:80:80", false}, {"127.0.0.1:", false},
        {"127.0.0.2", false},        {"[::2]:80", false},        {"127.0.0.1:abc", false},
    };
    for (const auto& [host, ok] : cases) EXPECT_EQ(loopbackHost(host), ok) << host;
}

TEST(Access, TokensAndCookies) {
    const std::string t = randomToken();
    EXPECT_EQ(t.size(), 64u);
    EXPECT_NE(t, randomToken());
    EXPECT_TRUE(sameToken(t, t));
    EXPECT_FALSE(sameToken(t.substr(1), t));
    EXPECT_FALSE(sameToken("", ""));
    EXPECT_FALSE(sameToken(std::string(t.size(), '0'), t));
    EXPECT_EQ(cookieValue("a=1; qelvane-80=tok; b=2", "qelvane-80"), "tok");
    EXPECT_EQ(cookieValue("qelvane-8080=x; qelvane-80=y", "qelvane-80"), "y");
    EXPECT_EQ(cookieValue("xqelvane-80=z", "qelvane-80"), std::nullopt);
    EXPECT_EQ(cookieValue("", "qelvane-80"), std::nullopt);
}

TEST(Access, OnlyFilesUnderThePageFolder) {
    const fs::path base = fs::temp_directory_path() / ("qelvane_access_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "web" / "js");
    fs::create_directories(base / "web" / "sub");
    for (const char* f : {"web/index.html", "web/js/a.js", "web/.hidden", "secret.txt"}) std::ofstream(base / f) << "x";
    fs::create_symlink(base / "secret.txt", base / "web" / "link.txt");
    fs::create_symlink(base / "web" / "js" / "a.js", base / "web" / "inside.js");
    const fs::path root = base / "web";
    const std::pair<const char*, const char*> cases[] = {
        {"/", "index.html"},       {"/index.html", "index.html"}, {"/js/a.js", "js/a.js"},
        {"/inside.js", "js/a.js"}, {"/../secret.txt", nullptr},   {"/js/../../secret.txt", nullptr},
        {"/link.txt", nullptr},    {"/.hidden", nullptr},         {"/sub", nullptr},
        {"/sub/", nullptr},        {"/js//a.js", nullptr},        {"js/a.js", nullptr},
        {"/js\\a.js", nullptr},    {"/missing.js", nullptr},      {"", nullptr},
    };
    for (const auto& [path, want] : cases) {
        const auto got = fileUnder(root, path);
        if (want) {
            ASSERT_TRUE(got.has_value()) << path;
            EXPECT_EQ(*got, fs::canonical(root / want)) << path;
        } else {
            EXPECT_FALSE(got.has_value()) << path;
        }
    }
    fs::remove_all(base);
}

}  // namespace
