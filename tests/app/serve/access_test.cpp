// The browser host's access checks: Host headers, the token, origins, the page's files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/serve/access.h"

namespace {

namespace fs = std::filesystem;
using namespace app::serve;

// Feeds good and nearly good input to the functions that decide whether a request is answered,
// read its query and map its path to a file. The single checks on host, token and origin come
// first, then refusal weighs a whole RequestFacts and gives a status. The tables pair an input
// with the wanted result, and a failing row prints its own input or label. The last test works on
// real folders, because symbolic links have to be followed to see where a path ends.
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

TEST(Access, Tokens) {
    const std::string t = randomToken();
    EXPECT_EQ(t.size(), 64u);
    EXPECT_NE(t, randomToken());
    // The argument counts bytes, each written as two hex digits: 16 bytes give 32 characters, and
    // the token's 64 stand for 32 bytes.
    EXPECT_EQ(randomHex(16).size(), 32u);
    EXPECT_EQ(randomHex(3).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_TRUE(sameToken(t, t));
    EXPECT_FALSE(sameToken(t.substr(1), t));
    EXPECT_FALSE(sameToken(t + "0", t));
    // Equal but empty strings must not match, or a server with no token set would accept a request
    // that brings none.
    EXPECT_FALSE(sameToken("", ""));
    // The length is right here, so the contents alone have to tell the two apart.
    EXPECT_FALSE(sameToken(std::string(t.size(), '0'), t));
}

TEST(Access, OwnOriginOnly) {
    // The port has to match exactly: 400 and 40000 would slip through a comparison by prefix in
    // one direction or the other. An Origin header has no path, so even a closing slash is
    // refused, and "null" is what browsers send for an opaque origin.
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:4000", true},   {"http://localhost:4000", true},      {"http://[::1]:4000", true},
        {"http://127.0.0.1:4001", false},  {"http://127.0.0.1:400", false},      {"https://127.0.0.1:4000", false},
        {"http://127.0.0.1", false},       {"null", false},                      {"", false},
        {"http://127.0.0.1:4000/", false}, {"http://127.0.0.1:40000", false},    {"http://evil.example:4000", false},
        {"http://127.0.0.1:4000.evil", false},
    };
    for (const auto& [origin, ok] : cases) EXPECT_EQ(ownOrigin(origin, 4000), ok) << origin;
}

TEST(Access, WhichRequestsAreRefused) {
    const std::string token = "t0k3n";
    const int port = 4000;
    // Builds a request that is accepted as it stands. Each refused case below spoils it in one
    // respect, so the status can be traced to that change.
    const auto api = [&](std::string method = "GET") {
        RequestFacts r;
        r.method = std::move(method);
        r.path = "/api/input";
        r.hosts = {"127.0.0.1:4000"};
        r.token = token;
        // Reads r.method, since the parameter has already been moved from.
        if (r.method == "POST") r.contentType = "application/json";
        return r;
    };
    struct Case {
        const char* what;
        RequestFacts r;
        int status;  // 0: accepted
    };
    std::vector<Case> cases;
    cases.push_back({"the page's GET", api(), 0});
    cases.push_back({"the page's POST", api("POST"), 0});
    // One variable serves the cases that follow. push_back stores a copy, and starting again from
    // api() keeps one case's changes out of the next.
    auto r = api("POST");
    r.origin = "http://127.0.0.1:4000";
    r.fetchSite = "same-origin";
    r.contentType = "application/json; charset=utf-8";
    cases.push_back({"a browser's POST from the page", r, 0});
    r = api();
    r.path = "/js/main.js";
    // Only the path differs in kind from the "no token" case below: /js/main.js is served without
    // a token, /api/input is not.
    r.token.reset();
    cases.push_back({"a page file without the token", r, 0});
    r = api();
    r.token.reset();
    cases.push_back({"no token", r, 403});
    r = api();
    r.token = "t0k3";
    cases.push_back({"a prefix of the token", r, 403});
    r = api();
    // The first header is a good one, so taking the first and ignoring the second would wrongly
    // accept this.
    r.hosts = {"127.0.0.1:4000", "evil.example"};
    cases.push_back({"two Host headers", r, 400});
    r = api();
    r.hosts = {};
    cases.push_back({"no Host header", r, 403});
    r = api();
    r.hosts = {"evil.example:4000"};
    cases.push_back({"a foreign Host", r, 403});
    r = api("POST");
    r.origin = "http://127.0.0.1:4001";
    cases.push_back({"another port", r, 403});
    r = api("POST");
    // Ports do not count towards a site, so a page on another local port is same-site. No origin
    // is set, which leaves fetchSite alone to cause the refusal.
    r.fetchSite = "same-site";
    cases.push_back({"the same site, not the same origin", r, 403});
    r = api("OPTIONS");
    r.token.reset();
    cases.push_back({"a preflight", r, 403});
    r = api("OPTIONS");
    // The token is still there and a page file needs none, so this is refused for its method.
    r.path = "/";
    cases.push_back({"a preflight for a page file", r, 403});
    r = api("POST");
    // A page of another origin can post text/plain without a preflight, so the body's type has to
    // be checked on the request itself.
    r.contentType = "text/plain";
    cases.push_back({"a text/plain body", r, 415});
    r = api("POST");
    r.contentType.reset();
    cases.push_back({"a body of no type", r, 415});
    for (const auto& c : cases) {
        const auto no = refusal(c.r, token, port);
        EXPECT_EQ(no ? no->status : 0, c.status) << c.what;
        if (no) {
            EXPECT_FALSE(no->message.empty()) << c.what;
        }
    }
}

TEST(Access, QueryValuesKeepRepeats) {
    using V = std::vector<std::string>;
    EXPECT_EQ(queryValues("/api/format?v=5&v=5&style=1", "v"), V({"5", "5"}));
    EXPECT_EQ(queryValues("/api/format?v=-1.5e-7&w=2&v=%2B3", "v"), V({"-1.5e-7", "+3"}));
    // A plus sign means a space while %2B means a plus, and names are decoded like values: %61 is
    // "a", so its value is found too.
    EXPECT_EQ(queryValues("/x?a=b+c&%61=d", "a"), V({"b c", "d"}));
    EXPECT_EQ(queryValues("/x", "a"), V{});
    // A name without an equals sign counts as present with an empty value, unlike the missing name
    // above.
    EXPECT_EQ(queryValues("/x?a", "a"), V({""}));
    // An escape cut short or with digits that are not hex gives nullopt, which a caller can tell
    // from an empty list.
    EXPECT_EQ(queryValues("/x?a=%4", "a"), std::nullopt);
    EXPECT_EQ(queryValues("/x?a=%zz", "a"), std::nullopt);
}

TEST(Access, OnlyFilesUnderThePageFolder) {
    const fs::path base = fs::temp_directory_path() / ("qelvane_access_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "web" / "js");
    fs::create_directories(base / "web" / "sub");
    for (const char* f : {"web/index.html", "web/js/a.js", "web/.hidden", "secret.txt"}) std::ofstream(base / f) << "x";
    // One link leads out of the page folder and one stays within it, so the answer must depend on
    // the target and not on the link's own place.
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
            // The result is the resolved path, so /inside.js comes back as js/a.js. The expected
            // side is made canonical too, because the temporary folder may itself be reached
            // through a link.
            EXPECT_EQ(*got, fs::canonical(root / want)) << path;
        } else {
            EXPECT_FALSE(got.has_value()) << path;
        }
    }
    fs::remove_all(base);
}

}  // namespace
