// A standalone driver for the fuzz targets where libFuzzer is not used: replays every file
// of the given folders (seed corpus and regressions), then a seeded run of random mutations
// of them. Usage: <target> [--mutations N] [--seed S] DIR...
// FUZZ_MUTATIONS overrides the mutation count. The first input that breaks an invariant
// aborts, and its bytes are left in replay-crash-<target> for a regression file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Tokens that often reach new paths in text readers.
const char* const tokens[] = {"\n", " ", "-", "/", ".", ",", "\"", "'", "=", "[", "]", "{", "}", ":", "0", "1e308",
                              "-1e-308", "nan", "inf", "9999999999999999999", "1/0", "0/0", "\\", "\r\n", "#",
                              "null", "true", "[]", "{}", "\"kind\"", "EOF", "  0\n", "4294967296"};

std::string crashPath;

void saveInput(const Bytes& b) {
    std::ofstream out(crashPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void run(const Bytes& b) {
    saveInput(b);  // kept when the target aborts
    LLVMFuzzerTestOneInput(b.empty() ? nullptr : b.data(), b.size());
}

Bytes mutate(const std::vector<Bytes>& pool, std::mt19937_64& rng) {
    auto pick = [&](size_t n) { return n == 0 ? size_t{0} : static_cast<size_t>(rng() % n); };
    Bytes b = pool.empty() ? Bytes{} : pool[pick(pool.size())];
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
        switch (pick(7)) {
            case 0:  // flip a bit
                if (!b.empty()) b[pick(b.size())] ^= static_cast<uint8_t>(1u << pick(8));
                break;
            case 1:  // a random byte somewhere
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), static_cast<uint8_t>(rng()));
                break;
            case 2: {  // cut a piece
                if (b.empty()) break;
                size_t at = pick(b.size()), n = 1 + pick(std::min<size_t>(16, b.size() - at));
                b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(std::min(b.size(), at + n)));
                break;
            }
            case 3: {  // a token
                const std::string t = tokens[pick(std::size(tokens))];
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), t.begin(), t.end());
                break;
            }
            case 4: {  // repeat a piece
                if (b.empty() || b.size() > 8192) break;
                size_t at = pick(b.size()), n = 1 + pick(std::min<size_t>(64, b.size() - at));
                Bytes piece(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), piece.begin(), piece.end());
                break;
            }
            case 5: {  // splice the tail of another input
                if (pool.empty()) break;
                const Bytes& o = pool[pick(pool.size())];
                size_t cut = pick(b.size() + 1), from = pick(o.size() + 1);
                b.resize(cut);
                b.insert(b.end(), o.begin() + static_cast<long>(from), o.end());
                break;
            }
            case 6:  // a byte replaced by a random one
                if (!b.empty()) b[pick(b.size())] = static_cast<uint8_t>(rng());
                break;
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    long mutations = 2000;
    uint64_t seed = 1;
    std::vector<std::filesystem::path> dirs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--mutations" && i + 1 < argc) mutations = std::atol(argv[++i]);
        else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
        else dirs.emplace_back(a);
    }
    if (const char* env = std::getenv("FUZZ_MUTATIONS")) mutations = std::atol(env);
    crashPath = "replay-crash-" + std::filesystem::path(argv[0]).filename().string();

    std::vector<Bytes> pool;
    std::vector<std::filesystem::path> files;
    for (const auto& d : dirs) {
        std::error_code ec;
        if (!std::filesystem::is_directory(d, ec)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(d))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());  // the same order everywhere: reproducible runs
    for (const auto& f : files) {
        pool.push_back(readFile(f));
        std::fprintf(stderr, "replay %s\n", f.string().c_str());
        run(pool.back());
    }
    if (pool.empty()) {
        std::fprintf(stderr, "no inputs in the given folders\n");
        return 2;
    }
    std::mt19937_64 rng(seed);
    for (long i = 0; i < mutations; ++i) run(mutate(pool, rng));
    std::remove(crashPath.c_str());
    std::fprintf(stderr, "%zu inputs and %ld mutations passed\n", pool.size(), mutations);
    return 0;
}
