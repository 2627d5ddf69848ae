// The connection gate of the browser host's server.
#include "app/serve/connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace app::serve {

using Clock = std::chrono::steady_clock;

struct GatedServer::Connection {
    int fd = -1;
    std::string buffered;  // read from the socket and not yet taken by a request
    size_t taken = 0;      // of buffered, by the request being answered
    size_t length = 0;     // of buffered, the request being answered: head and body
    size_t requests = 0;
    bool eof = false;      // the client has shut its sending side
    Clock::time_point deadline;

    explicit Connection(int s) : fd(s) {}
    ~Connection() {
        if (fd >= 0) ::close(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

namespace {

constexpr size_t kLargestBody = 64 * 1024;
constexpr auto kLongestAnswer = std::chrono::seconds(120);

// What the bytes a connection has brought so far amount to.
struct Verdict {
    enum Kind { Partial, Whole, Refused } kind = Partial;
    int status = 0;
    std::string message;
    size_t length = 0;  // Whole: the request's bytes
};

std::string lowerCase(std::string t) {
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

// A request is whole once its head has ended and its body (by Content-Length) has come.
// Bodies of unknown length and oversized ones are refused here, so that no worker waits
// on a client that sends slowly.
Verdict judge(const std::string& data, size_t largestHead) {
    const size_t end = data.find("\r\n\r\n");
    if (end == std::string::npos)
        return data.size() > largestHead ? Verdict{Verdict::Refused, 431, "the request head is too large"} : Verdict{};
    if (end + 4 > largestHead) return {Verdict::Refused, 431, "the request head is too large"};
    const std::string head = lowerCase(data.substr(0, end + 2));
    size_t length = 0;
    for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        const size_t next = head.find("\r\n", at + 2);
        if (next == std::string::npos) break;
        const std::string line = head.substr(at + 2, next - at - 2);
        if (line.rfind("transfer-encoding:", 0) == 0)
            return {Verdict::Refused, 411, "the request body must come with a Content-Length"};
        if (line.rfind("content-length:", 0) == 0) {
            const std::string v = line.substr(15);
            const size_t b = v.find_first_not_of(" \t"), e = v.find_last_not_of(" \t");
            const std::string digits = b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
                return {Verdict::Refused, 400, "the Content-Length is not a number"};
            length = std::stoul(digits);
            if (length > kLargestBody) return {Verdict::Refused, 413, "the request body is too large"};
        }
    }
    return data.size() >= end + 4 + length ? Verdict{Verdict::Whole, 0, {}, end + 4 + length} : Verdict{};
}

// A refusal written straight from the gate; the connection closes after it.
void refuseOnSocket(int fd, const Verdict& v) {
    const std::string body = "{\"error\":\"" + v.message + "\"}";
    const std::string reason = v.status == 411 ? "Length Required" : v.status == 413 ? "Payload Too Large"
                               : v.status == 431 ? "Request Header Fields Too Large" : "Bad Request";
    const std::string text = "HTTP/1.1 " + std::to_string(v.status) + " " + reason +
                             "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n" + body;
    [[maybe_unused]] const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool waitFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd p{fd, events, 0};
    int r;
    do r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
}

void addressOf(int fd, bool peer, std::string& ip, int& port) {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if ((peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
              : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len)) != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    ip = text;
}

// One request's reading and answering on a connection: the bytes the gate has read first.
// Writing needs no more than the socket to take data: a client that has shut its sending
// side after a whole request still gets its answer.
class ConnectionStream : public httplib::Stream {
public:
    ConnectionStream(int fd, std::string& buffered, size_t& taken, bool& eof, std::chrono::milliseconds timeout)
        : fd_(fd), buffered_(buffered), taken_(taken), eof_(eof), timeout_(timeout) {}

    bool is_readable() const override { return taken_ < buffered_.size() || (!eof_ && waitFor(fd_, POLLIN, timeout_)); }
    bool is_writable() const override { return waitFor(fd_, POLLOUT, timeout_); }

    ssize_t read(char* ptr, size_t size) override {
        if (taken_ < buffered_.size()) {
            const size_t n = std::min(size, buffered_.size() - taken_);
            std::memcpy(ptr, buffered_.data() + taken_, n);
            taken_ += n;
            return static_cast<ssize_t>(n);
        }
        if (eof_) return 0;
        if (!waitFor(fd_, POLLIN, timeout_)) return -1;
        const ssize_t n = ::recv(fd_, ptr, size, 0);
        if (n == 0) eof_ = true;
        return n;
    }

    // An answer must also be taken whole within a while: a client that reads a byte now
    // and then does not keep a worker.
    ssize_t write(const char* ptr, size_t size) override {
        const auto now = Clock::now();
        if (!writing_) writing_ = now + kLongestAnswer;
        if (now > *writing_ || !waitFor(fd_, POLLOUT, timeout_)) return -1;
        return ::send(fd_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { addressOf(fd_, false, ip, port); }
    socket_t socket() const override { return fd_; }

private:
    int fd_;
    std::string& buffered_;
    size_t& taken_;
    bool& eof_;
    std::chrono::milliseconds timeout_;
    std::optional<Clock::time_point> writing_;
};

// The accept loop hands each connection over at once; the gate does the waiting.
class HandOver : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

}  // namespace

struct GatedServer::Gate {
    ConnectionLimits limits;
    int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::mutex mutex;
    std::condition_variable workReady;
    std::vector<std::unique_ptr<Connection>> incoming;  // new, and back from a worker
    std::deque<std::unique_ptr<Connection>> whole;      // a whole request each, for the workers
    bool stopping = false;
    std::thread poller;
    std::vector<std::thread> workers;

    ~Gate() {
        if (wake >= 0) ::close(wake);
    }

    void nudge() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
    }

    void take(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            incoming.push_back(std::move(c));
        }
        nudge();
    }

    void dispatch(std::unique_ptr<Connection> c) {
        {
            std::lock_guard lock(mutex);
            whole.push_back(std::move(c));
        }
        workReady.notify_one();
    }

    // Reads what has come; false when the connection is to be closed.
    bool readFrom(Connection& c) {
        char buf[16 * 1024];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                c.buffered.append(buf, static_cast<size_t>(n));
                if (c.buffered.size() > limits.largestHead + kLargestBody) return true;
                continue;
            }
            if (n == 0) {
                c.eof = true;
                return true;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
    }

    // Where a connection goes once it has brought something: to a worker, or closed.
    // Returns the connection when it still waits.
    std::unique_ptr<Connection> sort(std::unique_ptr<Connection> c) {
        const Verdict v = judge(c->buffered, limits.largestHead);
        if (v.kind == Verdict::Whole) {
            c->length = v.length;
            dispatch(std::move(c));
            return nullptr;
        }
        if (v.kind == Verdict::Refused) {
            refuseOnSocket(c->fd, v);
            return nullptr;
        }
        return c->eof ? nullptr : std::move(c);
    }

    void run() {
        std::list<std::unique_ptr<Connection>> waiting;  // longest waiting first
        std::vector<pollfd> fds;
        for (;;) {
            std::vector<std::unique_ptr<Connection>> arrived;
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                arrived.swap(incoming);
            }
            for (auto& c : arrived)
                if (auto still = sort(std::move(c))) waiting.push_back(std::move(still));
            while (waiting.size() > limits.waiting) waiting.pop_front();
            const auto now = Clock::now();
            waiting.remove_if([&](const auto& c) { return c->deadline <= now; });

            auto next = now + std::chrono::seconds(1);
            fds.assign(1, pollfd{wake, POLLIN, 0});
            for (const auto& c : waiting) {
                fds.push_back({c->fd, POLLIN, 0});
                next = std::min(next, c->deadline);
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
            if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(wait, 1))) < 0 && errno != EINTR)
                break;
            if (fds[0].revents & POLLIN) {
                uint64_t count;
                [[maybe_unused]] const ssize_t n = ::read(wake, &count, sizeof count);
            }
            size_t i = 1;
            for (auto it = waiting.begin(); it != waiting.end(); ++i) {
                if (fds[i].revents == 0) {
                    ++it;
                    continue;
                }
                std::unique_ptr<Connection> c = std::move(*it);
                it = waiting.erase(it);
                if (!readFrom(*c)) continue;
                if (auto still = sort(std::move(c))) waiting.insert(it, std::move(still));
            }
        }
    }
};

GatedServer::GatedServer(ConnectionLimits limits) : gate_(std::make_unique<Gate>()) {
    gate_->limits = limits;
    new_task_queue = [] { return new HandOver; };
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limits.requestWithin).count();
    set_keep_alive_timeout(std::max<time_t>(1, seconds));
    set_keep_alive_max_count(limits.requestsPerConnection);
    set_read_timeout(limits.ioTimeout);
    set_write_timeout(limits.ioTimeout);
    set_payload_max_length(kLargestBody);
    gate_->poller = std::thread([this] { gate_->run(); });
    for (size_t i = 0; i < limits.workers; ++i) gate_->workers.emplace_back([this] { work(); });
}

GatedServer::~GatedServer() { closeConnections(); }

int GatedServer::bindLoopback(int port) {
    const int bound = port == 0 ? bind_to_any_port("127.0.0.1") : bind_to_port("127.0.0.1", port) ? port : -1;
    // The library listens with a backlog of a few; a burst of connections would wait in
    // the client's SYN retries instead of being taken into the gate at once.
    if (bound > 0) ::listen(svr_sock_, SOMAXCONN);
    return bound;
}

void GatedServer::closeConnections() {
    {
        std::lock_guard lock(gate_->mutex);
        gate_->stopping = true;
    }
    gate_->nudge();
    gate_->workReady.notify_all();
    if (gate_->poller.joinable()) gate_->poller.join();
    for (auto& t : gate_->workers)
        if (t.joinable()) t.join();
    std::lock_guard lock(gate_->mutex);
    gate_->incoming.clear();
    gate_->whole.clear();
}

bool GatedServer::process_and_close_socket(socket_t sock) {
    // An answer goes out as its head and then its body; held back for the head's
    // acknowledgement (which the client delays), every answer would take 40 ms more.
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto c = std::make_unique<Connection>(sock);
    c->deadline = Clock::now() + gate_->limits.requestWithin;
    gate_->take(std::move(c));
    return true;
}

void GatedServer::work() {
    for (;;) {
        std::unique_ptr<Connection> c;
        {
            std::unique_lock lock(gate_->mutex);
            gate_->workReady.wait(lock, [&] { return gate_->stopping || !gate_->whole.empty(); });
            if (gate_->stopping) return;
            c = std::move(gate_->whole.front());
            gate_->whole.pop_front();
        }
        answer(*c);
        if (c->fd >= 0) {
            c->deadline = Clock::now() + gate_->limits.requestWithin;
            gate_->take(std::move(c));
        }
    }
}

void GatedServer::answer(Connection& c) {
    ConnectionStream stream(c.fd, c.buffered, c.taken, c.eof, gate_->limits.ioTimeout);
    ++c.requests;
    const bool last = c.eof || c.requests >= gate_->limits.requestsPerConnection;
    bool closed = false;
    const bool ok = process_request(stream, last, closed, nullptr);
    // A request refused before its body was read leaves the body unread: it is dropped, so
    // the next request starts where it starts.
    c.buffered.erase(0, std::max(c.taken, c.length));
    c.taken = 0;
    if (!ok || closed || last || c.eof) {
        ::close(c.fd);
        c.fd = -1;
    }
}

}  // namespace app::serve
