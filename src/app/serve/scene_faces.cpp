// The page's face buffer, brought up to date when the macro waits.
#include "app/serve/scene_faces.h"

#include <exception>

namespace app::serve {

SceneFaces::~SceneFaces() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SceneFaces::added(bool firstOfRun) {
    if (firstOfRun) lastRunFrom_ = h_.added.size() - 1;
}

std::shared_future<SceneFaces::LaidOut> SceneFaces::buffer() {
    quiet();
    Job job;
    // Only the macro's additions since: the thread reads them. Otherwise the buffer is built
    // again here from the drawing's own faces, and the thread adds all the macro's.
    const bool current = built_ && !lost_ && h_.onlyAddedSince(mark_);
    if (!current) rebuild();
    job.from = current ? mark_.additions : 0;
    job.lastFrom = lastRunFrom_;
    mark_ = h_.mark();
    std::shared_future<LaidOut> laidOut = job.layout.get_future().share();
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    {
        std::lock_guard lock(mutex_);
        job_ = std::move(job);
        busy_ = true;
    }
    wake_.notify_one();
    return laidOut;
}

void SceneFaces::quiet() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !busy_; });
}

void SceneFaces::work() {
    MadeFaceReader reader(h_);
    Face face;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return closing_ || busy_; });
        if (!busy_) return;
        lock.unlock();
        Job& job = *job_;
        try {
            size_t i = job.from;
            h_.added.eachAddress(
                [&](const lgl_addr& addr) {
                    if (i++ == job.lastFrom) built_->markLast();
                    if (reader.read(addr, face)) built_->add(face);
                },
                job.from);
            job.layout.set_value(LaidOut{built_->faces(), std::make_shared<const std::string>(built_->buffer(lines_))});
        } catch (const std::exception&) {
            lost_ = true;  // out of memory: built again from the drawing when next asked for
            job.layout.set_exception(std::current_exception());
        }
        lock.lock();
        job_.reset();
        busy_ = false;
        idle_.notify_all();
    }
}

void SceneFaces::rebuild() {
    built_.reset();
    host::setCurrent(&h_);
    std::vector<Face> own;
    lines_.clear();
    entity e;
    h_.drawing().eachAddress([&](const lgl_addr& addr) {
        if (h_.added.contains(addr) || !h_.drawing().get(addr, e)) return;
        if (e.enttype == entLn3) lines_.push_back({e.line3d.ln3pt1, e.line3d.ln3pt2});
        else
            for (Face& f : entityFaces(h_, e)) own.push_back(std::move(f));
    });
    // The origin in the middle of what there is now; faces added later are placed about it.
    ExtentMiddle extent;
    for (const Face& f : own) extent.add(f.pts);
    for (const auto& line : lines_) extent.add(line);
    MadeFaceReader reader(h_);
    Face face;
    h_.added.eachAddress([&](const lgl_addr& addr) {
        if (reader.read(addr, face)) extent.add(face.pts);
    });
    built_.emplace(extent.middle());
    for (const Face& f : own) built_->add(f);
    lost_ = false;
}

}  // namespace app::serve
