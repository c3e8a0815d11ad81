#include "server/connection_threads.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>

#include "base/channel.h"
#include "base/console.h"
#include "base/failure.h"
#include "base/thread_pool.h"

namespace qg {

struct ConnectionThreads::Shared {
    struct Entry {
        std::shared_ptr<TcpStream> stream;
        bool reading = true;  // under mutex
    };

    mutable std::mutex mutex;
    std::condition_variable ended;
    std::list<Entry> entries;  // the connections being served
    bool closed = false;
    std::optional<bool> finished;
    // Last, so that its threads are ended before what they reach is gone.
    ThreadPool pool;

    // Counts the connection from here; once finishing has begun, closes it instead.
    std::optional<std::list<Entry>::iterator> enter(TcpStream stream) {
        std::lock_guard lock(mutex);
        if (closed) {
            stream.close();
            return std::nullopt;
        }
        return entries.insert(entries.end(), Entry{std::make_shared<TcpStream>(std::move(stream))});
    }

    // Counts the connection no more, then closes it: once its browser sees the
    // close, it is not counted.
    void leave(std::list<Entry>::iterator entry) {
        std::shared_ptr<TcpStream> stream = entry->stream;
        {
            std::lock_guard lock(mutex);
            entries.erase(entry);
        }
        ended.notify_all();
        stream->close();
    }

    void serve(std::list<Entry>::iterator entry, const ConnectionWork& work) {
        BrowserConnection connection(*entry->stream, mutex, entry->reading);
        try {
            work(connection);
        } catch (const std::exception& e) {
            consoleLine("connection thread failed: " + failureText(e));
        }
        leave(entry);
    }
};

ConnectionThreads::ConnectionThreads() : shared_(std::make_shared<Shared>()) {}

ConnectionThreads::~ConnectionThreads() {
    finish(std::chrono::steady_clock::now() + std::chrono::seconds(5));
}

// The accepting, passed from thread to thread: what it needs, and the box that
// tells the owner it has ended (filled) or failed.
struct ConnectionThreads::Accepting : std::enable_shared_from_this<Accepting> {
    Accepting(std::shared_ptr<Shared> shared, TcpListener& listener, ConnectionWork work,
              std::function<void(const AcceptFailure&)> passingFailure)
        : shared(std::move(shared)),
          listener(listener),
          work(std::move(work)),
          passingFailure(std::move(passingFailure)) {}

    std::shared_ptr<Shared> shared;
    TcpListener& listener;
    ConnectionWork work;
    std::function<void(const AcceptFailure&)> passingFailure;
    ReplyBox<bool> ended;

    // Starts the accepting on a thread of the pool; false once finishing has begun.
    bool startOnPool() {
        return shared->pool.start([self = shared_from_this()](std::stop_token) { self->run(); });
    }

    // Accepts on this thread until a connection's accepting has been handed on,
    // then serves that connection here; or until the accepting ends.
    void run() {
        std::optional<std::list<Shared::Entry>::iterator> served;
        try {
            served = acceptAndHandOn();
        } catch (...) {
            ended.fail(std::current_exception());
            return;
        }
        if (!served) {
            ended.fill(true);
            return;
        }
        shared->serve(*served, work);
    }

    // The connection to serve here, once another thread accepts; nothing when
    // the listener is closed or the threads are finishing.
    std::optional<std::list<Shared::Entry>::iterator> acceptAndHandOn() {
        for (;;) {
            try {
                std::optional<TcpStream> stream = listener.accept();
                if (!stream) return std::nullopt;
                auto entry = shared->enter(std::move(*stream));
                if (!entry) continue;
                if (!handOn(*entry)) return std::nullopt;
                return entry;
            } catch (const AcceptFailure& e) {
                if (!e.passing()) throw;
                passingFailure(e);
            }
        }
    }

    // Another thread takes up the accepting. When none can be had, the
    // connection is closed, counts for nothing, and is a passing failure; once
    // the threads are finishing, it is closed and the result is false.
    bool handOn(std::list<Shared::Entry>::iterator entry) {
        bool started = false;
        try {
            started = startOnPool();
        } catch (const std::exception& e) {  // threads or memory running short
            shared->leave(entry);
            throw AcceptFailure(true, "cannot start a thread for the connection: " + std::string(e.what()));
        }
        if (!started) shared->leave(entry);
        return started;
    }
};

void ConnectionThreads::acceptAndServe(TcpListener& listener, ConnectionWork work,
                                       std::function<void(const AcceptFailure&)> passingFailure) {
    auto accepting =
        std::make_shared<Accepting>(shared_, listener, std::move(work), std::move(passingFailure));
    if (accepting->startOnPool()) accepting->ended.wait();
}

void ConnectionThreads::interruptReading() {
    std::lock_guard lock(shared_->mutex);
    for (auto& entry : shared_->entries)
        if (entry.reading) entry.stream->interrupt();
}

bool ConnectionThreads::finish(std::chrono::steady_clock::time_point deadline) {
    bool clean;
    {
        std::unique_lock lock(shared_->mutex);
        if (shared_->finished) return *shared_->finished;
        shared_->closed = true;
        clean = shared_->ended.wait_until(lock, deadline, [&] { return shared_->entries.empty(); });
        shared_->finished = clean;
        for (auto& entry : shared_->entries) entry.stream->interrupt();
    }
    // When every connection has ended, their threads are only finishing up and are joined. Otherwise the
    // ones interrupted now are left to end with the process, as a thread busy past the deadline is.
    auto now = std::chrono::steady_clock::now();
    shared_->pool.finish(clean ? now + std::chrono::seconds(5) : now);
    return clean;
}

std::size_t ConnectionThreads::running() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->entries.size();
}

}  // namespace qg
