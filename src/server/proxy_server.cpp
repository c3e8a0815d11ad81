#include "server/proxy_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "base/console.h"
#include "base/literal.h"
#include "gamedata/data_update.h"
#include "http/answers.h"
#include "http/browser_side.h"
#include "logs/log_runner.h"
#include "logs/text_log.h"
#include "platform/platform.h"
#include "server/connection_handling.h"
#include "server/connection_threads.h"
#include "server/sessions_table.h"

namespace qg {
namespace {

using Steady = std::chrono::steady_clock;

// Where an interruption arrives: it closes the listener, so that the accept
// loop ends, and cuts short a pause of the loop.
struct StopSignal {
    std::mutex mutex;
    std::condition_variable changed;
    bool interrupted = false;
    TcpListener* listener = nullptr;

    void interrupt() {
        {
            std::lock_guard lock(mutex);
            interrupted = true;
            if (listener) listener->close();
        }
        changed.notify_all();
    }
    void attach(TcpListener* l) {
        std::lock_guard lock(mutex);
        listener = l;
        if (interrupted && listener) listener->close();
    }
    bool isInterrupted() {
        std::lock_guard lock(mutex);
        return interrupted;
    }
    void pause(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, limit, [&] { return interrupted; });
    }
};

// What the workers and the connection threads share with the server.
struct ServerCore {
    ServerCore(const RequestHandler& pageHandler, const RequestHandler& chatHandler, LogChannel channel,
               std::shared_ptr<QuietTimes> quietTimes, const ChannelSettings& channelSettings)
        : quiet(std::move(quietTimes)),
          logChannel(std::move(channel)),
          serverLog(logRecord(logChannel)),
          writers(quiet),
          pageLoads(std::make_shared<PageLoadWorker>(quiet)),
          sessionsDb(openSessionsDatabase()),
          pageWorker(pageHandler, serverLog),
          chatWorker(chatHandler),
          context{*sessionsDb, sessionMap, pageWorker, chatWorker,      logChannel, writers.queues(),
                  serverLog,   pageLoads,  tasks,      channelSettings, *quiet} {}

    static RefType logRecord(LogChannel channel) {
        RefType ref;
        ref.logChannel = std::move(channel);
        return ref;
    }
    // A file that cannot be used ends the start with a failure that names it
    // and says what to do: the player sees only that one line.
    static std::unique_ptr<Database> openSessionsDatabase() {
        const std::string path = getFilePathFor(FolderKind::state, std::string(sessionsDatabaseName));
        try {
            auto db = Database::open(path);
            dbQuery(*db, createSessionsTableSql, {});
            return db;
        } catch (const Failure& e) {
            throw Failure("the sessions database " + path + " cannot be used: " + failureText(e) +
                          ". If it is damaged, move it out of the way (or delete it) and start Quillgate "
                          "again; it remembers only which game server each login was for, so you then log "
                          "in once more");
        }
    }

    std::shared_ptr<QuietTimes> quiet;
    LogChannel logChannel;
    RefType serverLog;
    DatabaseWriters writers;
    std::shared_ptr<PageLoadWorker> pageLoads;
    std::shared_ptr<BackgroundTasks> tasks = std::make_shared<BackgroundTasks>();
    std::unique_ptr<Database> sessionsDb;
    SessionMap sessionMap;
    RequestWorker pageWorker;
    RequestWorker chatWorker;
    std::atomic<bool> dataLoaded{false};
    ConnectionThreads connections;
    ConnectionContext context;
};

// A thread still busy past the stop's limit goes on using the core until the
// process ends, so the core is kept for it, never freed.
ServerCore* keptForLateThreads = nullptr;

// Failures of sockets, files and the program's own input checks.
bool isInputOutputFailure(const std::exception& e) {
    return dynamic_cast<const StreamFailure*>(&e) || dynamic_cast<const UserError*>(&e) ||
           dynamic_cast<const std::system_error*>(&e);
}

void answerLoading(BrowserConnection& connection) {
    ReadResult<Request> read = receiveHTTP(connection.stream);
    connection.markRequestRead();
    respondHTTP(connection.stream, refusal(read).value_or(loadingAnswer()));
    closeHttpStream(connection.stream);
}

// A failure of input or output ends only its connection; any other is printed
// here too and passed on.
void serveConnection(ServerCore& core, BrowserConnection& connection) {
    if (!core.dataLoaded) {
        answerLoading(connection);
        return;
    }
    try {
        handleconnection(core.context, connection);
    } catch (const std::exception& e) {
        if (isInputOutputFailure(e)) {
            consoleLine("proxyError IO: " + failureText(e));
            return;
        }
        consoleLine("proxyError Some: " + failureText(e));
        throw;
    }
}

// Accepts connections, each on a thread of its own, until the listener is
// closed. A failure in passing (an aborted connection, descriptors or threads
// running short) is reported, and accepting goes on after the pause.
void acceptConnections(ServerCore& core, TcpListener& listener, StopSignal& stop,
                       std::chrono::milliseconds pause) {
    auto serve = [&core](BrowserConnection& connection) { serveConnection(core, connection); };
    core.connections.acceptAndServe(listener, serve, [&stop, pause](const AcceptFailure& e) {
        consoleLine("accept error: " + failureText(e));
        stop.pause(pause);
    });
}

std::chrono::milliseconds remaining(Steady::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
    return std::max(left, std::chrono::milliseconds::zero());
}

// Stops accepting and new requests, gives the requests under way their grace,
// then lets the queued page-load logs, database actions, background tasks and
// log lines finish, all by one deadline. Says whether every thread ended.
bool shutDown(ServerCore& core, LogRunner& logRunner, TcpListener& listener, const ServerOptions& options) {
    const auto start = Steady::now();
    const auto deadline = start + options.stopLimit;
    const auto grace = std::min(start + options.requestGrace, deadline);
    core.quiet->open();
    listener.close();
    core.pageWorker.stop();
    core.chatWorker.stop();
    core.connections.interruptReading();
    bool clean = core.pageWorker.finish(grace);
    clean = core.chatWorker.finish(grace) && clean;
    clean = core.connections.finish(grace) && clean;
    clean = core.pageLoads->finish(deadline) && clean;
    clean = core.writers.finish(remaining(deadline)) && clean;
    clean = core.tasks->finish(deadline) && clean;
    // Last, so that the lines of all the others are written.
    logRunner.stop(deadline);
    logRunner.join();
    return clean;
}

}  // namespace

std::uint16_t readPort(const std::optional<std::string>& text) {
    if (!text) return defaultPort;
    auto number = readAsMaybe<std::int64_t>(*text);
    if (!number || *number < 1 || *number > 65535)
        throw UserError("QUILLGATE_PORT is not a port number from 1 to 65535: " + printed(*text));
    return static_cast<std::uint16_t>(*number);
}

Response loadingAnswer() {
    return plainErrorResponse(503, "Error: Quillgate is still loading data files. Try again in a minute.");
}

void runproxyserver(RequestHandler pageHandler, RequestHandler chatHandler, ServerOptions options) {
    auto logChannel = std::make_shared<Channel<LogAction>>(logChannelBudget);
    auto quiet = std::make_shared<QuietTimes>();
    LogRunner logRunner(logChannel, options.logFolder, quiet);
    log_debug_msg(ServerCore::logRecord(logChannel), "runproxyserver");

    auto stop = std::make_shared<StopSignal>();
    auto onInterrupt = options.onInterrupt ? options.onInterrupt : platform::onInterrupt;
    onInterrupt([stop] { stop->interrupt(); });

    TcpListener listener(options.port);
    const std::uint16_t port = listener.port();
    auto core = std::make_unique<ServerCore>(pageHandler, chatHandler, logChannel, quiet, options.channels);
    stop->attach(&listener);

    auto update = options.startupUpdate ? options.startupUpdate : [](std::stop_token stop) {
        updateDataFiles(stoppableUpdate(stop));
    };
    auto openBrowser = options.openBrowser ? options.openBrowser : platform::openBrowserOnWindows;
    core->tasks->start("start-up error: ",
                       [core = core.get(), update, openBrowser, port](std::stop_token stop) {
                           update(stop);
                           if (stop.stop_requested()) return;
                           core->dataLoaded = true;
                           openBrowser(port);
                       });

    std::exception_ptr failure;
    try {
        acceptConnections(*core, listener, *stop, options.acceptPause);
    } catch (...) {
        failure = std::current_exception();
    }
    stop->attach(nullptr);
    if (!shutDown(*core, logRunner, listener, options)) {
        consoleLine(
            "stop error: the time limit passed with requests, background tasks, logs or database "
            "actions still under way; what they had not written is lost");
        keptForLateThreads = core.release();
    }
    if (failure) std::rethrow_exception(failure);
    if (stop->isInterrupted()) throw Interrupted();
    throw Failure("the listener stopped accepting connections");
}

}  // namespace qg
