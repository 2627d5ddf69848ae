// The browser host's session: commands run one at a time on the session thread, the state
// answers "busy" with progress while the macro works, an input that opens a dialog is
// answered from inside it, and stopping closes what is open.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <new>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/serve/session.h"
#include "app/serve/session_api.h"
#include "app/serve/session_worker.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using app::serve::Reply;
using app::serve::Session;
using app::serve::SessionWorker;

const std::string kDrawing = std::string(QELVANE_SOURCE_DIR) + "/tests/web/data/square-and-line.json";
const std::string kDmx = std::string(QELVANE_BINARY_DIR) + "/Qelvane.dmx";

struct Started {
    SessionWorker worker;
    fs::path home = fs::temp_directory_path() / ("qelvane_serve_test_" + std::to_string(::getpid()));
    // With transcriptFile, the transcript is written to a file in home as the session goes.
    explicit Started(const std::string& drawing = kDrawing, bool transcriptFile = false) {
        fs::remove_all(home);
        fs::create_directories(home);
        std::string error;
        std::vector<std::string> warnings;
        const std::string transcript = transcriptFile ? (home / "transcript.jsonl").string() : std::string();
        EXPECT_TRUE(worker.start({drawing, home.string(), kDmx, 0, transcript}, error, warnings)) << error;
    }
    ~Started() {
        worker.stop();
        fs::remove_all(home);
    }
    // The state once the first call has been made.
    json state() {
        for (;;) {
            json s = json::parse(worker.state());
            if (!s["busy"].get<bool>()) return s;
            std::this_thread::yield();
        }
    }
};

json answer(const Reply& r) {
    EXPECT_EQ(r.status, 200) << r.body;
    return json::parse(r.body);
}

TEST(SessionWorker, CommandsRunOneAtATimeWhileTheStateAnswers) {
    Started s;
    s.state();
    std::promise<void> entered, release;
    auto released = release.get_future().share();
    auto running = std::async(std::launch::async, [&] {
        return s.worker.submit([&](Session&) {
            entered.set_value();
            released.wait();
            return Reply::settled();
        });
    });
    entered.get_future().wait();
    const json busy = json::parse(s.worker.state());
    EXPECT_EQ(busy["busy"], true);
    EXPECT_TRUE(busy["progress"].contains("entities"));
    const Reply refused = app::serve::postInput(s.worker, R"({"key":"F1"})");
    EXPECT_EQ(refused.status, 409) << "a second command is refused while one runs";
    release.set_value();
    const json after = answer(running.get());
    EXPECT_EQ(after["busy"], false);
    EXPECT_EQ(after["menu"]["title"], "Section Profile");
}

TEST(SessionWorker, AnInputThatOpensADialogIsAnsweredFromInsideIt) {
    Started s;
    s.state();
    for (const char* in : {R"({"key":"F1"})", R"({"point":[-168,0]})", R"({"text":"-6.25,0"})", R"({"key":"F1"})"})
        answer(app::serve::postInput(s.worker, in));
    const json open = answer(app::serve::postInput(s.worker, R"({"point":[480,0]})"));
    ASSERT_EQ(open["modal"]["kind"], "dialog");
    EXPECT_EQ(open["modal"]["form"]["className"], "TfmConfirmParam");
    const Reply wrong = app::serve::postInput(s.worker, R"({"key":"F1"})");
    EXPECT_EQ(wrong.status, 409) << "no input while a dialog is open";
    EXPECT_EQ(app::serve::postControl(s.worker, R"({"control":"noSuchBox","action":"click"})").status, 404);
    const json capped = answer(app::serve::postControl(s.worker, R"({"control":"chbCap","action":"click"})"));
    EXPECT_EQ(capped["modal"]["kind"], "dialog");
    const json done = answer(app::serve::postControl(s.worker, R"({"action":"enter"})"));
    EXPECT_EQ(done["modal"], nullptr);
    EXPECT_EQ(done["entities"], 6);
    // The faces are laid out while the answer goes: the state counts them once they are.
    const auto faces = s.worker.faces();
    ASSERT_NE(faces, nullptr);
    uint32_t n = 0;
    std::memcpy(&n, faces->data() + 8, sizeof n);
    EXPECT_EQ(n, 6u);
    const json after = json::parse(s.worker.state());
    EXPECT_EQ(after["faces"], 6);
    EXPECT_EQ(after["version"], done["version"]) << "the same state, its faces counted";
    EXPECT_EQ(after["facesVersion"], done["facesVersion"]);
}

// A window's picture: the state names it with a version of its content, and what the page
// fetches is the picture as drawn, again after the macro has drawn on it.
TEST(SessionWorker, AWindowsPictureFollowsWhatIsDrawnOnIt) {
    Started s;
    s.state();
    answer(app::serve::postInput(s.worker, R"({"key":"F1"})"));
    answer(app::serve::postInput(s.worker, R"({"point":[-168,0]})"));
    const json shown = answer(app::serve::postInput(s.worker, R"({"text":"-6.25,0"})"));
    const auto pictureOf = [](const json& state) {
        for (const json& w : state["windows"])
            for (const json& c : w["controls"])
                if (c["kind"] == "Image" && c["picture"].is_string()) return c["picture"].get<std::string>();
        return std::string();
    };
    const std::string url = pictureOf(shown);
    ASSERT_FALSE(url.empty()) << "the profile's window shows its picture";
    const std::string key = url.substr(url.find("key=") + 4, url.find('&') - url.find("key=") - 4);
    const auto before = s.worker.picture(key);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->compare(1, 3, "PNG"), 0);
    // An answer that leaves the picture as it was names it the same.
    const json same = answer(app::serve::postInput(s.worker, R"({"key":"F7"})"));
    EXPECT_EQ(pictureOf(same), url);
    // Drawn on (as the macro does when the profile changes): a new version, the new pixels.
    const json drawn = answer(s.worker.submit([](Session& session) {
        for (uintptr_t handle : session.windows)
            if (platform::Form* f = platform::findWindow(handle))
                for (platform::Control* c : f->children())
                    if (c->kind() == platform::ControlKind::Image) {
                        platform::Canvas& canvas = static_cast<platform::Image&>(*c).canvas();
                        for (int x = 0; x < 8; ++x) canvas.setPixel(x, 0, 0x0000FF);
                    }
        return Reply::settled();
    }));
    const std::string redrawn = pictureOf(drawn);
    EXPECT_NE(redrawn, url);
    const auto after = s.worker.picture(key);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(*after, *before);
}

TEST(SessionWorker, StoppingClosesAnOpenDialog) {
    Started s;
    s.state();
    for (const char* in : {R"({"key":"F1"})", R"({"point":[-168,0]})", R"({"point":[-200,0]})", R"({"key":"F1"})"})
        answer(app::serve::postInput(s.worker, in));
    ASSERT_EQ(answer(app::serve::postInput(s.worker, R"({"point":[480,0]})"))["modal"]["kind"], "dialog");
    s.worker.stop();
    EXPECT_EQ(app::serve::postInput(s.worker, R"({"key":"F1"})").status, 503);
}

// Undo, redo and save through the API: what they refuse, Save As beside the drawing, and the
// recovery file for changes nobody saved when the session stops.
TEST(SessionWorker, UndoRedoSaveAndRecovery) {
    const fs::path dir = fs::temp_directory_path() / ("qelvane_serve_undo_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path drawing = dir / "plan.json";
    fs::copy_file(kDrawing, drawing);
    std::string recovered;
    {
        Started s(drawing.string());
        EXPECT_EQ(s.state()["drawing"], (json{{"file", "plan.json"}, {"modified", false}, {"undo", false}, {"redo", false}}));
        EXPECT_EQ(app::serve::postUndo(s.worker, "{}").status, 409) << "nothing to undo";
        EXPECT_EQ(app::serve::postRedo(s.worker, "{}").status, 409) << "nothing to redo";
        for (const char* bad : {R"({"name":"../x.json"})", R"({"name":"sub/x.json"})", R"({"name":".x.json"})",
                                R"({"name":"x.txt"})", R"({"name":7})", "[]"})
            EXPECT_EQ(app::serve::postSave(s.worker, bad).status, 400) << bad;
        for (const char* in : {R"({"key":"F1"})", R"({"point":[-168,0]})", R"({"text":"-6.25,0"})", R"({"key":"F1"})"})
            answer(app::serve::postInput(s.worker, in));
        ASSERT_EQ(answer(app::serve::postInput(s.worker, R"({"point":[480,0]})"))["modal"]["kind"], "dialog");
        EXPECT_EQ(app::serve::postUndo(s.worker, "{}").status, 409) << "not while a dialog is open";
        EXPECT_EQ(app::serve::postSave(s.worker, "{}").status, 409) << "not while a dialog is open";
        json swept = answer(app::serve::postControl(s.worker, R"({"action":"enter"})"));
        ASSERT_EQ(swept["entities"], 4);
        EXPECT_EQ(swept["drawing"]["modified"], true);
        // The faces are counted once laid out, which may come after the answer.
        const auto facesLaidOut = [&] {
            EXPECT_NE(s.worker.faces(), nullptr);
            return json::parse(s.worker.state())["faces"];
        };
        const json undone = answer(app::serve::postUndo(s.worker, "{}"));
        EXPECT_EQ(undone["entities"], 0);
        EXPECT_EQ(facesLaidOut(), 0);
        EXPECT_EQ(undone["drawing"]["redo"], true);
        EXPECT_EQ(undone["drawing"]["modified"], false) << "back to the drawing as it was opened";
        EXPECT_EQ(answer(app::serve::postRedo(s.worker, "{}"))["entities"], 4);
        EXPECT_EQ(facesLaidOut(), 4);

        // Save As: a new file beside the drawing, which is the drawing's file from then on.
        fs::copy_file(kDrawing, dir / "taken.json");
        EXPECT_EQ(app::serve::postSave(s.worker, R"({"name":"taken.json"})").status, 409) << "an existing file";
        const json saved = answer(app::serve::postSave(s.worker, R"({"name":"copy.json"})"));
        EXPECT_EQ(saved["drawing"]["file"], "copy.json");
        EXPECT_EQ(saved["drawing"]["modified"], false);
        std::ifstream in(dir / "copy.json");
        EXPECT_EQ(json::parse(in)["entities"].size(), 7u);
        EXPECT_EQ(answer(app::serve::postUndo(s.worker, "{}"))["drawing"]["modified"], true);
        s.worker.stop();
        ASSERT_TRUE(s.worker.unsavedChanges());
        std::string error;
        recovered = s.worker.saveRecovery(error);
        EXPECT_EQ(recovered, (dir / "copy.recovered.json").string()) << error;
        EXPECT_EQ(s.worker.saveRecovery(error), (dir / "copy.recovered-2.json").string()) << "never over another";
    }
    std::ifstream in(recovered);
    EXPECT_EQ(json::parse(in)["entities"].size(), 3u) << "the drawing as the session left it";
    std::ifstream original(drawing);
    EXPECT_EQ(json::parse(original)["entities"].size(), 3u) << "the opened file is never written without a save";
    fs::remove_all(dir);
}

// A request that runs out of memory (or throws anything) fails alone: before it acts and after
// it has committed, the server answers it with the reason and the session takes the next one.
TEST(SessionWorker, AFailingRequestLeavesTheSessionAlive) {
    Started s;
    s.state();
    const Reply early = s.worker.submit([](Session&) -> Reply { throw std::bad_alloc(); });
    EXPECT_EQ(early.status, 500);
    EXPECT_NE(early.body.find("out of memory"), std::string::npos) << early.body;
    const Reply late = s.worker.submit([](Session& session) -> Reply {
        session.commit();
        throw std::runtime_error("a broken step");
    });
    EXPECT_EQ(late.status, 500);
    EXPECT_NE(late.body.find("a broken step"), std::string::npos) << late.body;
    const json after = answer(app::serve::postInput(s.worker, R"({"key":"F1"})"));
    EXPECT_EQ(after["busy"], false);
    EXPECT_NE(after["menu"]["title"], nullptr);
}

// A download is sent from a file: its first fileSize bytes, read from the open file.
std::string downloaded(const Reply& r) {
    EXPECT_EQ(r.status, 200) << r.body;
    if (!r.file) return {};
    std::string bytes(r.fileSize, '\0');
    EXPECT_EQ(::pread(*r.file, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
}

TEST(SessionWorker, DownloadsAreSentFromFilesWrittenAsTheSessionGoes) {
    Started s(kDrawing, true);
    s.state();
    const std::string temp = (s.home / "downloads").string();
    fs::create_directories(temp);
    EXPECT_EQ(app::serve::getDownload(s.worker, "stl", temp, "square").status, 409) << "no faces made yet";

    // The transcript as it stands: whole JSON lines, the same file again later (not removed).
    const auto lines = [](const std::string& text) {
        std::vector<json> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    };
    const Reply t = app::serve::getDownload(s.worker, "transcript", temp, "square");
    EXPECT_EQ(t.fileName, "square.jsonl");
    const auto events = lines(downloaded(t));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["t"], "menu") << events.front().dump();
    EXPECT_EQ(lines(downloaded(app::serve::getDownload(s.worker, "transcript", temp, "square"))).size(),
              events.size());

    // The drawing file, written as a save writes it; its file is gone once it is open.
    const Reply d = app::serve::getDownload(s.worker, "drawing", temp, "square");
    EXPECT_EQ(d.fileName, "square.json");
    const json drawing = json::parse(downloaded(d));
    EXPECT_EQ(drawing["format"], "qelvane-drawing");
    EXPECT_EQ(drawing["entities"].size(), json::parse(std::ifstream(kDrawing))["entities"].size());
    EXPECT_TRUE(fs::is_empty(temp));
}

}  // namespace
