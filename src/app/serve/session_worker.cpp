// The session thread and its publications.
#include "app/serve/session_worker.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/formats/drawing_file.h"
#include "app/serve/session.h"
#include "app/serve/snapshot.h"
#include "app/session/drawing_save.h"

namespace app::serve {

Reply Reply::error(int status, const std::string& message) {
    Reply r;
    r.status = status;
    r.body = nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return r;
}

Reply Reply::fromFile(const std::string& path, uint64_t size, bool remove) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (remove) ::unlink(path.c_str());
    if (fd < 0) return error(500, "the download could not be read back");
    Reply r;
    r.file = std::shared_ptr<const int>(new int(fd), [](const int* f) {
        ::close(*f);
        delete f;
    });
    r.fileSize = size;
    return r;
}

SessionWorker::SessionWorker() = default;

SessionWorker::~SessionWorker() { stop(); }

bool SessionWorker::start(const SessionFiles& files, std::string& error, std::vector<std::string>& warnings) {
    host_.setHome(files.home);
    if (files.maxFaces > 0) host_.faceBudget = files.maxFaces;
    if (!files.drawing.empty()) {
        std::vector<std::string> skipped, notes;  // the drawing file's notes are not shown here
        const bool ok = loadDrawing(host_, files.drawing, error, skipped, notes);
        for (const auto& s : skipped) warnings.push_back(files.drawing + ": skipped " + s + " (not supported)");
        if (!ok) return false;
    }
    if (!library_.load(files.macro.empty() ? defaultMacroPath() : files.macro, error)) return false;
    session_ = std::make_unique<Session>(host_, library_.main(),
                                         [this](const std::function<bool()>& done) { serveUntil(done); },
                                         files.transcript);
    session_->onAdded = [this] { added_.store(host_.added.size(), std::memory_order_relaxed); };
    session_->drawingFile = files.drawing;
    thread_ = std::thread([this] { run(); });
    return true;
}

void SessionWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    published_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (session_) drawingFile_ = session_->drawingFile;
    session_.reset();
}

bool SessionWorker::unsavedChanges() const { return !thread_.joinable() && host_.history.modified(); }

std::string SessionWorker::saveRecovery(std::string& error) {
    namespace fs = std::filesystem;
    if (thread_.joinable()) return error = "the session still runs", std::string();
    const fs::path folder = drawingFile_.empty() ? fs::current_path() : fs::path(drawingFile_).parent_path();
    const std::string stem = drawingFile_.empty() ? "qelvane" : fs::path(drawingFile_).stem().string();
    std::error_code ec;
    fs::path path = folder / (stem + ".recovered.json");
    for (int n = 2; fs::exists(path, ec); ++n) path = folder / (stem + ".recovered-" + std::to_string(n) + ".json");
    if (!saveDrawingFile(path.string(), host_, error)) return {};
    return path.string();
}

void SessionWorker::run() {
    std::string error;
    if (!session_->start(error)) {
        // Nothing to drive: the page shows why, and commands are answered 503.
        std::lock_guard lock(mutex_);
        state_ = nlohmann::json{{"busy", false}, {"running", false}, {"failure", error}}.dump();
        stopping_ = true;
        return;
    }
    serveUntil([] { return false; });
    session_->finish();
    std::deque<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        jobs.swap(queue_);
    }
    answerAll(jobs, settling_);
}

void SessionWorker::answerAll(std::deque<Job>& jobs, std::vector<std::promise<Reply>>& settling) {
    const Reply gone = Reply::error(503, "the session has ended");
    for (Job& j : jobs) j.reply.set_value(gone);
    for (auto& p : settling) p.set_value(gone);
    jobs.clear();
    settling.clear();
}

void SessionWorker::serveUntil(const std::function<bool()>& done) {
    while (!done()) {
        publish();
        Job job;
        {
            std::unique_lock lock(mutex_);
            busy_ = false;
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            busy_ = true;
            if (!stopping_) {
                job = std::move(queue_.front());
                queue_.pop_front();
                busySince_ = std::chrono::steady_clock::now();
            }
        }
        // The face buffer's thread may still be reading the drawing the session is to change.
        session_->sceneFaces.quiet();
        if (!job.command) return;  // stopping
        // Once the command commits, its answer waits for the next publication, which may
        // come from a modal its action opened (a serve loop inside this one).
        bool committed = false;
        size_t settleAt = 0;
        const uint64_t publishesBefore = publishes_;
        std::function<void()> outer = std::move(session_->commit);
        session_->commit = [&] {
            if (committed) return;
            committed = true;
            settleAt = settling_.size();
            settling_.push_back(std::move(job.reply));
        };
        Reply r;
        std::string failure;
        // A command that fails (out of memory, anything thrown) fails its request alone: the
        // session, its drawing and the server go on.
        try {
            r = job.command(*session_);
        } catch (const std::bad_alloc&) {
            failure = "out of memory; the request failed and the session goes on";
        } catch (const std::exception& e) {
            failure = std::string("the request failed (") + e.what() + "); the session goes on";
        }
        session_->commit = std::move(outer);
        session_->noteEnd();
        if (!failure.empty()) {
            r = Reply::error(500, failure);
            session_->host.menu().error = failure;
            if (committed) {
                // Not answered yet (no publication since it committed): it is answered with the
                // failure once the session waits for the page again.
                std::optional<std::promise<Reply>> unanswered;
                if (publishes_ == publishesBefore && settleAt < settling_.size()) {
                    unanswered = std::move(settling_[settleAt]);
                    settling_.erase(settling_.begin() + static_cast<std::ptrdiff_t>(settleAt));
                }
                publish();
                if (unanswered) unanswered->set_value(r);
                continue;
            }
        }
        if (!committed && r.settle) {
            settling_.push_back(std::move(job.reply));
        } else if (!committed) {
            // Refused before it acted (or a download): the session is as it was and takes
            // the next command.
            {
                std::lock_guard lock(mutex_);
                busy_ = false;
            }
            job.reply.set_value(std::move(r));
        }
    }
}

void SessionWorker::publish() {
    Session& s = *session_;
    host::Host& h = s.host;
    std::shared_ptr<const std::string> plan;
    std::optional<std::shared_future<SceneFaces::LaidOut>> faces;
    // The plan shows the drawing's own entities: what the macro adds leaves it as it was.
    const bool onlyAdded = planMark_ && h.onlyAddedSince(*planMark_);
    // A plan or face list too large to build leaves the last one shown and says so.
    try {
        if (!onlyAdded || s.sketchChanges != planSketch_) {
            plan = std::make_shared<const std::string>(planJson(s));
            planSketch_ = s.sketchChanges;
        }
        planMark_ = h.mark();
        if (facesMark_ != h.mark()) {
            faces = s.sceneFaces.buffer();
            facesMark_ = h.mark();
        }
    } catch (const std::exception&) {
        h.menu().error = "out of memory: the page shows the drawing as it was before";
    }
    Pictures pictures = windowPictures(s, pictureMemo_);
    std::lock_guard lock(mutex_);
    // The version counts states that differ: a refused command publishes the same state
    // again, and a page that saw it is not behind.
    const uint64_t next = publishes_ + 1;
    if (plan) plan_ = std::move(plan), info_.planVersion = next;
    if (faces) faces_ = std::move(*faces), info_.facesVersion = next, info_.faces.reset();
    nlohmann::ordered_json state = stateJson(s, info_, pictures);
    const nlohmann::ordered_json faceCount = state["faces"];
    state["version"] = 0;
    state["faces"] = nullptr;
    std::string content = state.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (content != stateContent_) {
        publishes_ = next;
        stateContent_ = std::move(content);
        info_.version = publishes_;
        state["version"] = publishes_;
        state["faces"] = faceCount;
        stateDoc_ = std::move(state);
        state_ = stateDoc_.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    countFaces();
    // The pictures of the last state stay too: a page that has that state's addresses may
    // still ask for them after the window has closed.
    std::map<std::string, std::shared_ptr<const std::string>> fresh;
    for (auto& [key, png] : pictures) fresh[key] = std::make_shared<const std::string>(std::move(png));
    pictures_ = fresh;
    for (const auto& [key, png] : lastPictures_) pictures_.emplace(key, png);
    lastPictures_ = std::move(fresh);
    added_.store(h.added.size(), std::memory_order_relaxed);
    // The session waits for the page from here: a command sent on the answers below is taken.
    busy_ = false;
    for (auto& p : settling_) {
        Reply r;
        r.body = state_;
        p.set_value(std::move(r));
    }
    settling_.clear();
    published_.notify_all();
}

Reply SessionWorker::submit(Command command, std::optional<uint64_t> seen) {
    std::future<Reply> answer;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return Reply::error(503, "the session has ended");
        if (busy_ || !queue_.empty()) return Reply::error(409, "the macro is busy; try again when it waits for input");
        if (seen && *seen != info_.version)
            return Reply::error(409, "the session has changed since this page's state " + std::to_string(*seen) +
                                         " (now " + std::to_string(info_.version) + "); look again and repeat");
        Job job{std::move(command), {}};
        answer = job.reply.get_future();
        queue_.push_back(std::move(job));
    }
    wake_.notify_all();
    return answer.get();
}

void SessionWorker::countFaces() {
    using namespace std::chrono_literals;
    if (info_.faces || !faces_.valid() || faces_.wait_for(0s) != std::future_status::ready) return;
    try {
        info_.faces = faces_.get().faces;
    } catch (const std::exception&) {
        return;  // not laid out: the count stays unknown
    }
    stateDoc_["faces"] = *info_.faces;
    state_ = stateDoc_.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string SessionWorker::state() {
    std::lock_guard lock(mutex_);
    countFaces();
    if (!busy_ || stopping_) return state_;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - busySince_).count();
    return nlohmann::json{{"busy", true},
                          {"progress", {{"entities", added_.load(std::memory_order_relaxed)}, {"seconds", seconds}}}}
        .dump();
}

std::string SessionWorker::stateAfter(uint64_t after, std::chrono::milliseconds timeout) {
    constexpr size_t kMostWatchers = 4;
    std::unique_lock lock(mutex_);
    if (watchers_ < kMostWatchers && !stopping_ && info_.version <= after) {
        ++watchers_;
        published_.wait_for(lock, timeout, [&] { return stopping_ || info_.version > after; });
        --watchers_;
    }
    lock.unlock();
    return state();
}

std::shared_ptr<const std::string> SessionWorker::plan() const {
    std::lock_guard lock(mutex_);
    return plan_;
}

std::shared_ptr<const std::string> SessionWorker::faces() const {
    std::shared_future<SceneFaces::LaidOut> laidOut;
    {
        std::lock_guard lock(mutex_);
        laidOut = faces_;
    }
    return laidOut.valid() ? laidOut.get().bytes : nullptr;
}

std::shared_ptr<const std::string> SessionWorker::picture(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto it = pictures_.find(key);
    return it == pictures_.end() ? nullptr : it->second;
}

}  // namespace app::serve
