// The page's face buffer, fed as the macro adds faces.
#include "app/serve/scene_faces.h"

#include <cstddef>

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

void SceneFaces::added(const entity& e, bool firstOfRun) {
    if (firstOfRun) lastRunFrom_ = h_.added.size() - 1;
    // Only this addition since the buffer was last brought up to date: it goes on the end.
    const bool fed = built_ && h_.drawing().revision() == revision_ + 1 && h_.added.size() == additions_ + 1;
    if (!fed) {
        if (built_) {
            settle();
            built_.reset();
            gathered_.clear();
        }
        return;
    }
    revision_ = h_.drawing().revision();
    additions_ = h_.added.size();
    if (firstOfRun) gathered_.sizes.push_back(kMarkLast);
    if (reader_.read(e.addr, face_)) {
        gathered_.pts.insert(gathered_.pts.end(), face_.pts.begin(), face_.pts.end());
        gathered_.edges.insert(gathered_.edges.end(), face_.edges.begin(), face_.edges.end());
        gathered_.sizes.push_back(static_cast<int32_t>(face_.pts.size()));
    }
    if (gathered_.sizes.size() >= kBatchFaces) hand();
}

bool SceneFaces::current() const {
    return built_ && !lost_ && h_.drawing().revision() == revision_ && h_.added.size() == additions_;
}

std::string SceneFaces::buffer() {
    hand();
    settle();
    if (!current()) rebuild();
    return built_->buffer(lines_);
}

void SceneFaces::hand() {
    if (gathered_.sizes.empty()) return;
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return !busy_; });
        std::swap(gathered_, handed_);
        busy_ = true;
    }
    wake_.notify_one();
    gathered_.clear();
}

void SceneFaces::settle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return !busy_; });
}

void SceneFaces::work() {
    Face f;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return closing_ || busy_; });
        if (!busy_) return;
        lock.unlock();
        bool lost = false;
        try {
            size_t at = 0;
            for (int32_t n : handed_.sizes) {
                if (n == kMarkLast) {
                    built_->markLast();
                    continue;
                }
                const auto from = static_cast<std::ptrdiff_t>(at), to = static_cast<std::ptrdiff_t>(at + size_t(n));
                f.pts.assign(handed_.pts.begin() + from, handed_.pts.begin() + to);
                f.edges.assign(handed_.edges.begin() + from, handed_.edges.begin() + to);
                built_->add(f);
                at += static_cast<size_t>(n);
            }
        } catch (const std::exception&) {
            lost = true;  // out of memory: built again from the drawing when next asked for
        }
        lock.lock();
        lost_ = lost_ || lost;
        busy_ = false;
        idle_.notify_all();
    }
}

void SceneFaces::rebuild() {
    gathered_.clear();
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
    h_.added.eachAddress([&](const lgl_addr& addr) {
        if (reader_.read(addr, face_)) extent.add(face_.pts);
    });
    built_.emplace(extent.middle());
    for (const Face& f : own) built_->add(f);
    size_t i = 0;
    h_.added.eachAddress([&](const lgl_addr& addr) {
        if (i++ == lastRunFrom_) built_->markLast();
        if (reader_.read(addr, face_)) built_->add(face_);
    });
    revision_ = h_.drawing().revision();
    additions_ = h_.added.size();
    lost_ = false;
}

}  // namespace app::serve
