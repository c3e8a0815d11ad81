#include "http/connection_channel.h"

#include <atomic>
#include <charconv>
#include <cstdint>
#include <deque>
#include <mutex>

#include "base/channel.h"
#include "base/console.h"
#include "base/environment.h"
#include "base/literal.h"
#include "base/secrets.h"
#include "base/thread_pool.h"
#include "base/turns.h"
#include "http/server_exchange.h"

namespace qg {
namespace {

using Steady = std::chrono::steady_clock;
using StreamBox = ReplyBox<std::shared_ptr<TcpStream>>;

// A connection being opened, or opened, ahead of the request that will use it.
struct PoolEntry {
    std::uint64_t serial = 0;
    Steady::time_point started;
    std::shared_ptr<StreamBox> box;
};

constexpr std::string_view closedText = "the connection channel was closed";

Failure channelClosed() { return Failure(std::string(closedText)); }

// The wait that QUILLGATE_FAKE_LATENCY asks for after every answer, if any.
std::optional<std::chrono::milliseconds> fakeLatency() {
    auto value = getEnvironmentSetting("QUILLGATE_FAKE_LATENCY");
    if (!value) return std::nullopt;
    auto ms = readAsMaybe<std::int64_t>(*value);
    if (!ms)
        throw Failure("QUILLGATE_FAKE_LATENCY is not a whole number of milliseconds: " + printed(*value));
    return std::chrono::milliseconds{*ms};
}

}  // namespace

struct ConnectionChannel::State {
    State(std::string address, ChannelSettings settings)
        : address(std::move(address)), settings(std::move(settings)) {}

    const std::string address;
    const ChannelSettings settings;
    // The requests are served one at a time, in the order they came, each on
    // the thread of its caller; "the worker" below is the one whose turn it is.
    Turns turns{std::string(closedText)};
    std::atomic<bool> stopping{false};

    std::mutex poolMutex;  // guards pool and nextSerial
    std::deque<PoolEntry> pool;
    std::uint64_t nextSerial = 0;
    // Openings run on threads kept for the next one; each opening owns what it uses.
    ThreadPool openers;

    // What the worker waits on, for stop() to end: the opening of the
    // connection it chose, or the stream it exchanges on.
    std::mutex busyMutex;
    std::shared_ptr<StreamBox> awaited;
    TcpStream* inUse = nullptr;

    // Marks what the worker waits on until the end of the scope. Once stop()
    // has begun it fails instead: stop() may have looked already.
    class Busy {
      public:
        Busy(State& s, std::shared_ptr<StreamBox> box, TcpStream* stream) : s_(s) {
            std::lock_guard lock(s_.busyMutex);
            if (s_.stopping) throw channelClosed();
            s_.awaited = std::move(box);
            s_.inUse = stream;
        }
        ~Busy() {
            std::lock_guard lock(s_.busyMutex);
            s_.awaited.reset();
            s_.inUse = nullptr;
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

      private:
        State& s_;
    };

    // With poolMutex held. Starts the opening and gives the entry at once.
    PoolEntry openEntry() {
        PoolEntry entry{nextSerial, settings.clock(), std::make_shared<StreamBox>()};
        bool started = openers.start([box = entry.box, open = settings.open, address = address,
                                      limits = settings.limits](std::stop_token) {
            try {
                box->fill(std::make_shared<TcpStream>(open(address, limits)));
            } catch (...) {
                box->fail(std::current_exception());
            }
        });
        if (!started) throw channelClosed();
        ++nextSerial;
        return entry;
    }

    // With poolMutex held.
    void topUp() {
        while (pool.size() < settings.poolSize) pool.push_back(openEntry());
    }

    // With poolMutex held. The top-up after a request's choice serves the
    // requests to come, not that one: its failure (no thread to be had) is
    // reported, and the next request's choice tries again.
    void topUpForLater() {
        try {
            topUp();
        } catch (const std::exception& e) {
            consoleLine("connchan error: " + failureText(e));
        }
    }

    // The oldest entry young enough to use, or a new one when none is left;
    // the pool is topped up again either way.
    PoolEntry chooseEntry() {
        std::lock_guard lock(poolMutex);
        std::optional<PoolEntry> chosen;
        while (!pool.empty() && !chosen) {
            PoolEntry entry = std::move(pool.front());
            pool.pop_front();
            if (settings.clock() - entry.started <= settings.ageLimit) chosen = std::move(entry);
        }
        if (!chosen) chosen = openEntry();
        topUpForLater();
        return std::move(*chosen);
    }

    std::shared_ptr<TcpStream> awaitOpening(const std::shared_ptr<StreamBox>& box) {
        Busy busy(*this, box, nullptr);
        return box->wait();
    }

    // A connection fit to carry a request. Failed openings are printed and
    // counted; a connection found closed before use is dropped like an aged one,
    // and counted unless it was already waiting when the request came.
    std::shared_ptr<TcpStream> takeConnection() {
        std::uint64_t arrival = [&] {
            std::lock_guard lock(poolMutex);
            return nextSerial;
        }();
        for (int attempts = 1;; ++attempts) {
            if (stopping) throw channelClosed();
            PoolEntry entry = chooseEntry();
            try {
                std::shared_ptr<TcpStream> stream = awaitOpening(entry.box);
                if (stream->isIdle()) return stream;
            } catch (const std::exception& e) {
                if (stopping) throw;
                consoleLine("connection error: " + failureText(e));
                if (attempts >= settings.attemptLimit) throw;
                continue;
            }
            if (entry.serial < arrival)
                --attempts;
            else if (attempts >= settings.attemptLimit)
                throw Failure("the server closed every new connection before a request could be sent on it");
        }
    }

    ReadResult<Response> exchange(TcpStream& stream, const Request& request) {
        Busy busy(*this, nullptr, &stream);
        stream.startAnswerClock();
        stream.write(printRequestHead(request), request.body);
        // A page cut short by the server is a failure, never shown as if it were whole.
        return readResponse(stream, request);
    }

    ExchangeResult serve(const ExchangeTarget& target) {
        std::shared_ptr<TcpStream> stream = takeConnection();
        ReadResult<Response> answer = exchange(*stream, target.request);
        stream->close();
        if (auto* failure = std::get_if<ReadFailure>(&answer))
            throw Failure("the server's answer could not be read: " + printReadFailure(*failure));
        if (auto wait = fakeLatency()) {
            consoleLine("TESTING: Adding fake network latency (" + std::to_string(wait->count()) + " ms).");
            settings.pause(*wait);
        }
        return {target.uri, std::move(std::get<Response>(answer))};
    }

    // Fails the requests waiting for their turn, ends the wait or exchange under
    // way at once and waits for it, then for the openings under way.
    void stop() {
        stopping = true;
        turns.stop();
        {
            std::lock_guard lock(busyMutex);
            if (awaited) awaited->fail(std::make_exception_ptr(channelClosed()));
            if (inUse) inUse->interrupt();
        }
        turns.finish();
        openers.finish(Steady::now() + settings.limits.connect + std::chrono::seconds(1));
    }
};

// A failure while starting (no thread to be had) stops what was started.
ConnectionChannel::ConnectionChannel(std::string serverAddress, ChannelSettings settings)
    : state_(std::make_unique<State>(std::move(serverAddress), std::move(settings))) {
    try {
        std::lock_guard lock(state_->poolMutex);
        state_->topUp();
    } catch (...) {
        state_->stop();
        throw;
    }
}

ConnectionChannel::~ConnectionChannel() { state_->stop(); }

ExchangeResult ConnectionChannel::exchange(const ExchangeTarget& target) {
    return state_->turns.run([&] { return state_->serve(target); });
}

std::size_t ConnectionChannel::waiting() const { return state_->turns.waiting(); }

ChannelPlace::ChannelPlace(ConnectionChannelPtr channel, Turns::Place place)
    : channel_(std::move(channel)), place_(std::move(place)) {}

ExchangeResult ChannelPlace::exchange(const ExchangeTarget& target) {
    return place_.run([&] { return channel_->state_->serve(target); });
}

std::shared_ptr<ChannelPlace> reservePlace(const ConnectionChannelPtr& channel) {
    Turns::Place place = channel->state_->turns.reserve();
    return std::shared_ptr<ChannelPlace>(new ChannelPlace(channel, std::move(place)));
}

ConnectionChannelPtr openConnectionChannel(const std::string& serverAddress, ChannelSettings settings) {
    return std::make_shared<ConnectionChannel>(serverAddress, std::move(settings));
}

namespace {

// An address as a failure shows it: a password in its user information and
// the query's secrets masked.
std::string shown(const Uri& address) { return maskUriText(printed(address), PwdMasking::mask); }

}  // namespace

TcpStream openTCPConnection(const std::string& serverAddress, StreamLimits limits) {
    auto uri = Uri::parseAbsolute(serverAddress);
    if (!uri) {
        auto reference = Uri::parseReference(serverAddress);
        std::string text = reference ? shown(*reference) : maskUriText(serverAddress, PwdMasking::mask);
        throw Failure("the server address " + printed(text) + " is not an absolute address");
    }
    return openTCPConnection(*uri, limits);
}

TcpStream openTCPConnection(const Uri& address, StreamLimits limits) {
    requireHttpScheme(address);
    std::string host = address.host();
    if (!address.authority || host.empty())
        throw Failure("the server address " + shown(address) + " names no host to connect to");
    std::uint16_t port = 80;
    if (auto digits = address.port(); digits && !digits->empty()) {
        auto [end, error] = std::from_chars(digits->data(), digits->data() + digits->size(), port);
        if (error != std::errc() || end != digits->data() + digits->size() || port == 0)
            throw Failure("the server address " + shown(address) + " has a port that is not 1 to 65535");
    }
    return connectTcp(host, port, limits);
}

}  // namespace qg
