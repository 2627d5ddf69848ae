// The browser host's one macro session, run on a thread of its own. The macro is not
// re-entrant: commands that drive it run one at a time on that thread; a command that comes
// while the macro is busy is refused, so a request never waits behind a long sweep. What
// the page reads — the state, the plan, the faces, window pictures — is published by the
// session thread whenever it waits for the page, and read without waiting for the macro.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/session/macro_library.h"
#include "app/serve/reply.h"
#include "app/serve/scene_faces.h"
#include "app/serve/snapshot.h"
#include "host/host.h"

namespace app::serve {

class Session;

struct SessionFiles {
    std::string drawing;  // .json or .dxf; empty: an empty drawing
    std::string home;     // the host's folders
    std::string macro;    // the macro library; empty: the default
    uint64_t maxFaces = 0;  // the most faces one sweep may add; 0: the host's default
    std::string transcript{}; // where the session's transcript is written as it happens; empty: kept in memory
};

class SessionWorker {
public:
    using Command = std::function<Reply(Session&)>;
    SessionWorker();
    ~SessionWorker();
    SessionWorker(const SessionWorker&) = delete;
    SessionWorker& operator=(const SessionWorker&) = delete;

    // Reads the drawing and loads the macro (false with the reason; warnings about entities
    // left out go to warnings), then starts the session thread.
    bool start(const SessionFiles& files, std::string& error, std::vector<std::string>& warnings);
    // Ends the session: open modals close as their close box would, the macro gets its
    // finish action, the thread ends. Waiting requests are answered 503.
    void stop();

    // Once stopped: whether the drawing has changes that were not saved, and writing them to
    // a recovery file beside the drawing's file (or in the current folder) that no file has
    // taken; gives its path, empty with the error when it could not be written.
    bool unsavedChanges() const;
    std::string saveRecovery(std::string& error);

    // Runs the command on the session thread; 409 while the macro is busy, and when seen
    // is given and the state published since is another (the page acted on a stale view).
    Reply submit(Command command, std::optional<uint64_t> seen = std::nullopt);

    // The session state as JSON text; while the macro is busy, {"busy":true,...} with progress.
    std::string state();
    // The state once its version is past after, or as it is when timeout passes first or
    // too many wait already (each waiter holds a server worker).
    std::string stateAfter(uint64_t after, std::chrono::milliseconds timeout);
    std::shared_ptr<const std::string> plan() const;
    // The face buffer last published, once it is laid out (the state that announces it may be
    // answered first); throws what kept it from being laid out (out of memory).
    std::shared_ptr<const std::string> faces() const;
    // A picture control's PNG by its key (window handle "/" control name); null if none.
    std::shared_ptr<const std::string> picture(const std::string& key) const;

private:
    struct Job {
        Command command;
        std::promise<Reply> reply;
    };
    void run();
    void serveUntil(const std::function<bool()>& done);
    void publish();
    void answerAll(std::deque<Job>& jobs, std::vector<std::promise<Reply>>& settling);

    host::Host host_;
    std::string drawingFile_;  // the session's file when it stopped
    MacroLibrary library_;
    std::unique_ptr<Session> session_;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable published_;
    size_t watchers_ = 0;
    std::deque<Job> queue_;
    std::vector<std::promise<Reply>> settling_;  // session thread only
    bool busy_ = true;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point busySince_ = std::chrono::steady_clock::now();
    std::atomic<size_t> added_{0};  // entities the macro has added, for the progress

    // The face count comes once the buffer is laid out, and the state is not another for it.
    void countFaces();

    std::string state_;
    nlohmann::ordered_json stateDoc_;  // state_ before it was written out
    std::string stateContent_;  // the state without its version and face count: what the version counts
    std::shared_ptr<const std::string> plan_;
    std::shared_future<SceneFaces::LaidOut> faces_;
    std::map<std::string, std::shared_ptr<const std::string>> pictures_, lastPictures_;
    PictureMemo pictureMemo_;  // the session thread's alone
    SnapshotInfo info_;
    uint64_t publishes_ = 0;
    // What the last published plan and faces were built from.
    std::optional<host::Host::Mark> planMark_, facesMark_;
    uint64_t planSketch_ = 0;
};

}  // namespace app::serve
