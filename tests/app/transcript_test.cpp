// The transcript's add events, written directly for speed, read as the JSON library writes
// the same event; a streamed transcript holds what a kept one holds; and listening for
// additions does not make the host build display events.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "app/formats/file_io.h"
#include "app/formats/output_file.h"
#include "app/session/transcript.h"
#include "host/dcal.h"

namespace fs = std::filesystem;
using OJson = nlohmann::ordered_json;

namespace {

// The add event as the JSON library writes it, from the entity's own fields.
std::string expectedAdd(host::Host& h, const entity& e) {
    OJson points = OJson::array(), edges = OJson::array();
    auto pt = [](const point& p) { return OJson::array({p.x, p.y, p.z}); };
    if (e.enttype == entPly) {
        for (int i = 1; i <= e.polygon.plynpnt; ++i) points.push_back(pt(e.polygon.plypnt[i])), edges.push_back(e.polygon.plyisln[i]);
    } else if (e.enttype == entLin) {
        points.push_back(pt(e.line.linpt1)), points.push_back(pt(e.line.linpt2));
    } else if (e.enttype == entCrc) {
        points.push_back(pt(e.circle.crccent));
    } else if (e.enttype == entPln) {
        for (const auto& v : h.drawing().vertices(e.addr)) points.push_back(pt(v.pnt)), edges.push_back(!v.hidden);
    }
    const OJson event = {{"t", "add"}, {"addr", {e.addr.page, e.addr.ofs}}, {"kind", e.enttype}, {"points", points},
                         {"edges", edges}};
    return event.dump(-1, ' ', false, OJson::error_handler_t::replace) + "\n";
}

class TranscriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qelvane-transcript-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        h.setHome((dir / "home").string());
        host::setCurrent(&h);
    }
    void TearDown() override {
        host::setCurrent(nullptr);
        fs::remove_all(dir);
    }
    // Adds a polygon, a line, a circle and a polyline with awkward numbers; gives the
    // events the JSON library would write for them.
    std::string addAwkwardEntities() {
        // Every number within the drawing's limit of 1e15 (nothing beyond it reaches the drawing).
        const double values[] = {0.0, -0.0, 1.0, 0.1, 1.0 / 3, 1e15, 1e-7, -123456.789, 5e-324, 999999999999999.9,
                                 2.0 / 3 * 1e15, -1e15, 1e-300, 2.5e-8, -7e14 / 3, 0.30000000000000004, 12345678901234.56};
        std::string expected;
        entity e;
        for (size_t round = 0; round < 3; ++round) {
            ent_init(e, entPly);
            e.polygon.plynpnt = 6;
            for (int i = 1; i <= 6; ++i) {
                auto at = [&](int k) { return values[(round * 7 + size_t(i) * 3 + size_t(k)) % std::size(values)]; };
                e.polygon.plypnt[i] = {at(0), at(1), at(2)};
                e.polygon.plyisln[i] = (i + round) % 3 != 0;
            }
            ent_add(e);
            expected += expectedAdd(h, e);
        }
        ent_add(e);  // the same corners again: their text comes from what was written before
        expected += expectedAdd(h, e);
        ent_init(e, entLin);
        e.line.linpt1 = {-0.0, 1e-300, 42};
        e.line.linpt2 = {7, 8, 9};
        ent_add(e);
        expected += expectedAdd(h, e);
        ent_init(e, entCrc);
        e.circle.crccent = {0.5, 0.25, 0.125};
        ent_add(e);
        expected += expectedAdd(h, e);
        ent_init(e, entPln);
        h.drawing().add(e);
        host::StoredVertex a, b;
        a.pnt = {1, 2, 3}, b.pnt = {4.5, 5.5, 6.5}, b.hidden = true;
        h.drawing().setVertices(e.addr, {a, b});
        h.notifyAdded(e);
        expected += expectedAdd(h, e);
        return expected;
    }
    host::Host h;
    fs::path dir;
};

TEST_F(TranscriptTest, AddEventsReadAsTheJsonLibraryWritesThem) {
    app::Transcript t(h);
    EXPECT_FALSE(h.watchingDisplay()) << "a transcript hears additions, not the display";
    const std::string expected = addAwkwardEntities();
    EXPECT_EQ(t.text(), expected);
}

// Streamed as its lines, or compact and written out as them when asked: the same text.
TEST_F(TranscriptTest, StreamedTranscriptHoldsWhatAKeptOneHolds) {
    const fs::path path = dir / "t.jsonl", expanded = dir / "expanded.jsonl";
    std::string kept, error;
    {
        app::Transcript memory(h);
        app::OutputFile file(path.string()), compactFile((dir / "compact").string());
        app::Transcript streamed(h, file), compact(h, compactFile, app::TranscriptForm::Compact);
        streamed.menu(2);
        memory.menu(2);
        compact.menu(2);
        addAwkwardEntities();
        // Past the output buffer: runs of polygons at consecutive addresses, broken by lines
        // and by polygons the drawing took without an addition (no event: a gap in the run).
        for (int i = 0; i < 20000; ++i) {
            entity e;
            if (i % 7 == 3) {
                ent_init(e, entLin);
                e.line.linpt2 = {double(i), 0.5 * i, -1.0 / (i + 1)};
            } else {
                ent_init(e, entPly);
                e.polygon.plynpnt = 3;
                for (int k = 1; k <= 3; ++k) e.polygon.plypnt[k] = {double(i), 1.0 / (k + i), 0.5 * k};
            }
            if (i % 11 == 5) h.drawing().add(e);
            else ent_add(e);
        }
        {
            // Asked for while the last run is held back: flushed, the file holds all so far.
            compact.flush();
            const size_t size = compactFile.sync();
            app::OutputFile sofar((dir / "sofar").string());
            ASSERT_TRUE(app::expandTranscript(h.drawing(), compactFile.tempPath(), size, sofar, error)) << error;
            ASSERT_TRUE(sofar.commit(error)) << error;
            std::string text;
            ASSERT_TRUE(app::readWholeFile((dir / "sofar").string(), text, error)) << error;
            EXPECT_EQ(text, memory.text());
            fs::remove(dir / "sofar");
        }
        // Polygons written over after they were added (twice), erased, put back by an undo and
        // done again: each is still written out as it was added.
        h.history.record();
        entity p, q;
        ent_init(p, entPly);
        p.polygon.plynpnt = 3;
        for (int i = 1; i <= 3; ++i) p.polygon.plypnt[i] = {double(i), 1.0 / i, 0.1 * i}, p.polygon.plyisln[i] = i != 2;
        q = p;
        ent_add(p);
        ent_add(q);
        h.history.commit();
        p.polygon.plypnt[1].z += 5;
        ASSERT_TRUE(ent_update(p));
        p.polygon.plypnt[2].x = -7;
        p.polygon.plynpnt = 2;
        ASSERT_TRUE(ent_update(p));
        ASSERT_TRUE(ent_del(q));
        h.history.commit();
        ASSERT_TRUE(h.undo());
        ASSERT_TRUE(h.redo());
        streamed.end(0);
        memory.end(0);
        compact.end(0);
        EXPECT_TRUE(streamed.text().empty());
        EXPECT_FALSE(fs::exists(path)) << "the file takes its name only when complete";
        ASSERT_TRUE(file.commit(error)) << error;
        kept = memory.text();
        const size_t size = compactFile.sync();
        app::OutputFile out(expanded.string()), cut((dir / "cut").string());
        ASSERT_TRUE(app::expandTranscript(h.drawing(), compactFile.tempPath(), size, out, error)) << error;
        ASSERT_TRUE(out.commit(error)) << error;
        EXPECT_FALSE(app::expandTranscript(h.drawing(), compactFile.tempPath(), size - 1, cut, error)) << "a record cut short";
        EXPECT_EQ(error, "the transcript's file is not whole");
    }
    std::string fromCompact;
    ASSERT_TRUE(app::readWholeFile(expanded.string(), fromCompact, error)) << error;
    EXPECT_EQ(fromCompact, kept);
    fs::remove(expanded);
    std::string text;
    ASSERT_TRUE(app::readWholeFile(path.string(), text, error)) << error;
    EXPECT_EQ(text, kept);
    std::istringstream lines(text);
    std::string line;
    size_t n = 0;
    while (std::getline(lines, line)) {
        ++n;
        EXPECT_TRUE(OJson::accept(line)) << line;
    }
    EXPECT_EQ(n, 1 + 7 + (20000 - 1818) + 2 + 2 + 1u);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "no temporary file is left";
}

TEST_F(TranscriptTest, AnOutputNeverCommittedLeavesNothing) {
    const fs::path path = dir / "gone.jsonl";
    {
        app::OutputFile file(path.string());
        file.write("partial");
    }
    EXPECT_FALSE(fs::exists(path));
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 0u);
    app::OutputFile nowhere((dir / "missing" / "x.jsonl").string());
    EXPECT_FALSE(nowhere.ok());
    std::string error;
    EXPECT_FALSE(nowhere.commit(error));
    EXPECT_FALSE(error.empty());
}

TEST_F(TranscriptTest, WarningIsAnEventAndTakesOnlyAnEmptyErrorLine) {
    app::Transcript t(h);
    wrtwarn("the sweep \"overlaps\" itself");
    EXPECT_EQ(t.text(), "{\"t\":\"warning\",\"text\":\"the sweep \\\"overlaps\\\" itself\"}\n");
    EXPECT_EQ(h.menu().error, "the sweep \"overlaps\" itself");
    wrterr("Pick a path", 0);
    wrtwarn("a second warning");
    EXPECT_EQ(h.menu().error, "Pick a path");  // what the macro shows stays
    EXPECT_NE(t.text().find("{\"t\":\"warning\",\"text\":\"a second warning\"}\n"), std::string::npos);
}

}  // namespace
