#include "HttpServer.h"

#include <algorithm>
#include <array>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "BackendClient.h"
#include "Metrics.h"
#include "RecycledHandler.h"
#include "RequestLog.h"
#include "ResponseHead.h"
#include "Router.h"

namespace divovivazezo::service {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Request limits: a request line over 8 KiB is answered 414, header fields over
// 8 KiB 431, a body (read and dropped: only GET and HEAD do anything) over 64 KiB
// 413.
constexpr std::size_t kMaxRequestLine = 8 * 1024;
constexpr std::size_t kMaxHeaderFields = 8 * 1024;
constexpr std::uint64_t kMaxBody = 64 * 1024;
// What a read asks for at least: a typical request arrives in one read.
constexpr std::size_t kReadSize = 4096;
constexpr auto kWriteTimeout = std::chrono::seconds(10);
// After an error answer the connection is read and dropped for a moment before
// it closes, so that the client still receives the answer (closing with unread
// data would reset the connection).
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr auto kAcceptRetry = std::chrono::milliseconds(100);
// The status logged and counted when the client went away before its answer was
// written (as nginx logs it).
constexpr unsigned kClientClosed = 499;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

std::string_view View(beast::string_view text) { return {text.data(), text.size()}; }

// A request body, read and dropped.
struct DiscardedBody {
    struct value_type {};

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type&) {}
        void init(const boost::optional<std::uint64_t>&, beast::error_code& ec) { ec = {}; }
        template <class Buffers>
        std::size_t put(const Buffers& buffers, beast::error_code& ec) {
            ec = {};
            return net::buffer_size(buffers);
        }
        void finish(beast::error_code& ec) { ec = {}; }
    };
};

using RequestParser = http::request_parser<DiscardedBody>;

// What every thread shares.
struct Shared {
    Shared(const ServiceOptions& options, const ServiceKeys& keys)
        : options(options), router(options.forward.has_value(), metrics, keys.Ring(), options.requireSealed) {
        if (options.forward) client.emplace(*options.forward, options.forwardTimeout);
    }

    const ServiceOptions& options;
    Metrics metrics;
    Router router;
    std::optional<BackendClient> client;
};

class Session;

// One thread's share of the service: its event loop, its descriptor of the
// listening socket and its connections. Only its own thread touches it, so
// nothing here needs a lock.
struct Worker {
    explicit Worker(Shared& shared) : shared(shared) {}
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    Shared& shared;
    std::list<Session*> sessions;  // before the context, whose end may end the last sessions
    net::io_context context{1};
    tcp::acceptor acceptor{context};
    net::steady_timer retry{context};
    bool stopping = false;
    Clock::time_point stopDeadline{};
};

bool HasBareLineFeed(std::string_view data) {
    for (std::size_t at = data.find('\n'); at != std::string_view::npos; at = data.find('\n', at + 1)) {
        if (at == 0 || data[at - 1] != '\r') return true;
    }
    return false;
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Worker& worker)
        : stream_(std::move(socket)),
          worker_(worker),
          entry_(worker.sessions.insert(worker.sessions.end(), this)) {
        worker_.shared.metrics.ConnectionOpened();
    }

    ~Session() {
        worker_.sessions.erase(entry_);
        worker_.shared.metrics.ConnectionClosed();
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Start() { ReadRequest(); }

    // The service stops: a connection that waits for a request closes; one whose
    // request has begun to arrive gets until the stop timeout for the rest (see
    // OnRead); one that is answering finishes its answer. The read is cancelled
    // rather than the connection closed: a read that has already completed, its
    // handler not yet run, still brings its request in.
    void Stop() {
        if (phase_ == Phase::Reading) stream_.cancel();
    }

private:
    enum class Phase { Reading, Answering, Lingering };

    // What one request has brought so far: assigned afresh for each request.
    struct RequestState {
        Clock::time_point deadline{};  // by when the whole request must have arrived
        Clock::time_point started{};   // when it had (or when it failed)
        http::verb method = http::verb::unknown;
        unsigned version = 11;
        bool head = false;
        bool keepAlive = false;
        bool headerChecked = false;
        Routed routed;                               // the answer, and the request while its back end answers
        std::optional<ForwardResult> forwardResult;  // set once a forward has ended
        Clock::time_point forwardedAt{};
        double forwardSeconds = 0;
    };

    const ServiceOptions& Options() const { return worker_.shared.options; }

    // Bytes not yet parsed have arrived, here or in the socket.
    bool MoreArrived() {
        if (buffer_.size() > 0) return true;
        beast::error_code ec;
        return stream_.socket().available(ec) > 0 && !ec;
    }

    void ReadRequest() {
        if (worker_.stopping && !MoreArrived()) return Close();
        request_ = RequestState{};
        request_.deadline = Clock::now() + Options().requestTimeout;
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(kMaxRequestLine + kMaxHeaderFields + 4));
        parser_->body_limit(kMaxBody);
        phase_ = Phase::Reading;
        Parse();
    }

    // Parses what has arrived; reads more until the request is whole.
    void Parse() {
        while (!parser_->is_done() && buffer_.size() > 0) {
            beast::error_code ec;
            const std::size_t used = parser_->put(buffer_.data(), ec);
            buffer_.consume(used);
            if (ec == http::error::need_more) break;
            if (ec) return OnParseFailed(ec);
            if (parser_->is_header_done() && !request_.headerChecked) {
                request_.headerChecked = true;
                if (const std::optional<ErrorPage> fault = HeaderFault()) return SendAndClose(*fault);
                if (ExpectsContinue()) return SendContinue();
            }
        }
        if (parser_->is_done()) return OnRequest();
        // A line end without its CR would leave the parser waiting for one until
        // the timeout; nothing but chunk framing or header bytes waits unparsed.
        const std::string_view waiting(static_cast<const char*>(buffer_.data().data()), buffer_.size());
        if (HasBareLineFeed(waiting) || waiting.size() > kMaxRequestLine + kMaxHeaderFields + 4)
            return SendAndClose(ErrorPage::BadHttp);
        if (worker_.stopping) request_.deadline = std::min(request_.deadline, worker_.stopDeadline);
        stream_.expires_at(request_.deadline);
        const std::size_t room =
            std::clamp<std::size_t>(buffer_.capacity() - buffer_.size(), kReadSize, 65536);
        stream_.async_read_some(buffer_.prepare(room),
                                Recycled(beast::bind_front_handler(&Session::OnRead, shared_from_this())));
    }

    void OnRead(beast::error_code ec, std::size_t bytes) {
        buffer_.commit(bytes);
        if (ec == net::error::operation_aborted && worker_.stopping && stream_.socket().is_open()) {
            // Stop() cancelled the read. Parse() reads on until the stop timeout.
            if (parser_->got_some() || MoreArrived()) return Parse();
            return Close();
        }
        if (ec) return Close();  // gone, reset or timed out: no one to answer
        Parse();
    }

    // What makes a header that has arrived unusable, if anything.
    std::optional<ErrorPage> HeaderFault() {
        const auto& request = parser_->get();
        request_.method = request.method();
        request_.head = request_.method == http::verb::head;
        request_.version = request.version();
        const std::size_t requestLine = RequestLineLength(request);
        std::size_t fields = 0;
        std::size_t hosts = 0;
        std::size_t encodings = 0;
        for (const auto& field : request) {
            fields += field.name_string().size() + field.value().size() + 4;
            if (field.name() == http::field::host) ++hosts;
            if (field.name() == http::field::transfer_encoding) ++encodings;
        }
        if (requestLine > kMaxRequestLine) return ErrorPage::TargetTooLong;
        if (fields > kMaxHeaderFields) return ErrorPage::HeadersTooLarge;
        // HTTP/1.1 names its host exactly once (RFC 9112 3.2).
        if (request_.version == 11 && hosts != 1) return ErrorPage::BadHttp;
        // Only a body in chunks may come without its length, and nothing may say
        // both: anything else leaves the end of the body unsure (RFC 9112 6.1, 6.3).
        if (encodings != 0 &&
            (encodings != 1 || request_.version != 11 || request.count(http::field::content_length) != 0 ||
             !beast::iequals(request[http::field::transfer_encoding], "chunked"))) {
            return ErrorPage::BadHttp;
        }
        return std::nullopt;
    }

    bool ExpectsContinue() const {
        const auto& request = parser_->get();
        const auto expect = request.find(http::field::expect);
        return expect != request.end() && !parser_->is_done() && request_.version == 11 &&
               beast::iequals(expect->value(), "100-continue");
    }

    // The client waits for this before it sends the body.
    void SendContinue() {
        stream_.expires_at(request_.deadline);
        net::async_write(stream_, net::buffer(kContinue.data(), kContinue.size()),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->Close();
                             self->Parse();
                         });
    }

    void OnParseFailed(beast::error_code ec) {
        const auto& partial = parser_->get();
        if (partial.method_string().empty()) {
            // Nothing parsed yet: a HEAD is still answered without a body.
            const std::string_view start(static_cast<const char*>(buffer_.data().data()),
                                         std::min<std::size_t>(buffer_.size(), 5));
            request_.head = start == "HEAD ";
        } else {
            request_.method = partial.method();
            request_.head = request_.method == http::verb::head;
            request_.version = partial.version() == 10 ? 10 : 11;
        }
        if (ec == http::error::header_limit) {
            return SendAndClose(FirstLineFits() ? ErrorPage::HeadersTooLarge : ErrorPage::TargetTooLong);
        }
        if (ec == http::error::body_limit) return SendAndClose(ErrorPage::BodyTooLarge);
        SendAndClose(ErrorPage::BadHttp);
    }

    // Whether the request line of a header that is too large ends within its own
    // limit, so that the header fields made it too large (431, not 414). The
    // parser has taken the request line in when it came whole in one read;
    // otherwise it waits for the whole header before it reads the line.
    bool FirstLineFits() const {
        const auto& partial = parser_->get();
        if (!partial.target().empty()) return RequestLineLength(partial) <= kMaxRequestLine;
        const std::string_view data(static_cast<const char*>(buffer_.data().data()), buffer_.size());
        const std::size_t end = data.find("\r\n");
        return end != std::string_view::npos && end <= kMaxRequestLine;
    }

    static std::size_t RequestLineLength(const RequestParser::value_type& request) {
        return request.method_string().size() + request.target().size() + 10;  // 2 spaces, "HTTP/1.1"
    }

    void OnRequest() {
        const auto& request = parser_->get();
        request_.started = Clock::now();
        request_.keepAlive = request.keep_alive();
        phase_ = Phase::Answering;
        try {
            request_.routed =
                worker_.shared.router.Route(View(request.method_string()), View(request.target()));
            if (!request_.routed.forward) return Send();
            request_.forwardedAt = Clock::now();
            worker_.shared.client->Post(
                worker_.context, ForwardBody(*request_.routed.forward),
                [self = shared_from_this()](BackendReply reply) { self->OnForwarded(std::move(reply)); });
        } catch (const std::exception&) {
            SendError(ErrorPage::Internal);
        }
    }

    void OnForwarded(BackendReply reply) {
        request_.forwardSeconds = std::chrono::duration<double>(Clock::now() - request_.forwardedAt).count();
        request_.forwardResult = reply.result;
        try {
            request_.routed.answer = Router::Forwarded(request_.routed, reply);
            Send();
        } catch (const std::exception&) {
            SendError(ErrorPage::Internal);
        }
    }

    void SendAndClose(ErrorPage page) {
        request_.keepAlive = false;
        SendError(page);
    }

    void SendError(ErrorPage page) {
        if (request_.started == Clock::time_point{}) request_.started = Clock::now();
        request_.routed.answer = Router::Error(page);
        Send();
    }

    // The one way an answer leaves: request_.routed.answer, after its head.
    void Send() {
        const Answer& answer = request_.routed.answer;
        // Once stopping, a connection stays open only for a request already arriving.
        request_.keepAlive = request_.keepAlive && (!worker_.stopping || MoreArrived());
        head_.clear();
        AppendResponseHead(head_, answer, request_.version, request_.keepAlive);
        const std::string_view body = request_.head ? std::string_view() : answer.Body();
        const std::array<net::const_buffer, 2> buffers{net::buffer(head_),
                                                       net::buffer(body.data(), body.size())};
        phase_ = Phase::Answering;
        stream_.expires_after(kWriteTimeout);
        net::async_write(stream_, buffers,
                         Recycled(beast::bind_front_handler(&Session::OnSent, shared_from_this())));
    }

    void OnSent(beast::error_code ec, std::size_t) {
        parser_.reset();  // its fields are not kept while the connection waits
        if (request_.forwardResult) {
            worker_.shared.metrics.RecordForward(ec ? ForwardResult::ClientGone : *request_.forwardResult,
                                                 request_.forwardSeconds);
        }
        Record(ec ? kClientClosed : request_.routed.answer.status);
        request_.routed = Routed{};
        if (ec) return Close();
        if (request_.keepAlive) return ReadRequest();
        Linger();
    }

    void Record(unsigned status) {
        const Answer& answer = request_.routed.answer;
        const double seconds = std::chrono::duration<double>(Clock::now() - request_.started).count();
        // A kind's word is a literal, NUL-terminated.
        const char* kind = answer.kind ? KindWord(*answer.kind).data() : nullptr;
        worker_.shared.metrics.Record(answer.route, kind != nullptr ? kind : "none", status, seconds,
                                      answer.sealed);
        LogRecord record;
        record.method =
            request_.method != http::verb::unknown ? View(http::to_string(request_.method)) : "other";
        record.path = answer.route;
        record.status = status;
        record.backend = answer.backend ? BackendWord(*answer.backend) : nullptr;
        record.kind = kind;
        record.sealed = answer.sealed;
        record.durationMs = seconds * 1000;
        record.requestHash = answer.requestHash;
        record.note = answer.note;
        WriteLogLine(record);
    }

    // Sends nothing more, reads and drops what the client still sends for a
    // moment, then closes.
    void Linger() {
        phase_ = Phase::Lingering;
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kLingerTime);
        Drain();
    }

    void Drain() {
        // Dropped bytes need no home of their own: one per thread serves every connection.
        thread_local std::array<char, 4096> dropped;
        stream_.async_read_some(net::buffer(dropped),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->Close();
                                    self->Drain();
                                });
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    Worker& worker_;
    std::list<Session*>::iterator entry_;
    beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    std::string head_;  // kept from answer to answer, as the buffer is
    RequestState request_;
    Phase phase_ = Phase::Reading;
};

// Takes every connection that is waiting each time the listening socket is
// ready: one per turn of the loop would leave a queue behind a busy thread.
void Accept(Worker& worker) {
    worker.acceptor.async_wait(tcp::acceptor::wait_read, [&worker](beast::error_code ec) {
        if (ec || !worker.acceptor.is_open()) return;
        for (;;) {
            beast::error_code failed;
            tcp::socket socket = worker.acceptor.accept(failed);
            if (failed == net::error::would_block || failed == net::error::try_again) break;
            if (failed == net::error::connection_aborted) continue;
            if (failed) {
                // Mostly out of descriptors: try again shortly rather than spin.
                worker.retry.expires_after(kAcceptRetry);
                worker.retry.async_wait([&worker](beast::error_code ec) {
                    if (!ec) Accept(worker);
                });
                return;
            }
            std::make_shared<Session>(std::move(socket), worker)->Start();
        }
        Accept(worker);
    });
}

void StopWorker(Worker& worker) {
    worker.stopping = true;
    worker.stopDeadline = Clock::now() + worker.shared.options.stopTimeout;
    beast::error_code ignored;
    worker.retry.cancel();
    worker.acceptor.close(ignored);
    // Stop() only cancels: the sessions end later, the list stays as it is here.
    for (Session* session : worker.sessions) session->Stop();
}

tcp::endpoint Resolve(net::io_context& context, const std::string& host, unsigned short port) {
    beast::error_code ec;
    const net::ip::address address = net::ip::make_address(host, ec);
    if (!ec) return tcp::endpoint(address, port);
    tcp::resolver resolver(context);
    const auto results = resolver.resolve(host, std::to_string(port), ec);
    if (ec || results.empty()) throw std::runtime_error("cannot resolve \"" + host + "\": " + ec.message());
    return results.begin()->endpoint();
}

// One listening socket; every worker waits on a descriptor of its own for it, so
// that whichever thread is free takes the next connection.
void Listen(std::vector<std::unique_ptr<Worker>>& workers, const tcp::endpoint& endpoint) {
    tcp::acceptor& first = workers.front()->acceptor;
    beast::error_code ec;
    first.open(endpoint.protocol());
    first.set_option(net::socket_base::reuse_address(true));
    first.bind(endpoint, ec);
    if (ec) {
        throw std::runtime_error("cannot listen on " + endpoint.address().to_string() + " port " +
                                 std::to_string(endpoint.port()) + ": " + ec.message());
    }
    first.listen(net::socket_base::max_listen_connections);
    for (auto& worker : workers) {
        if (&worker->acceptor != &first) {
            const int descriptor = ::dup(first.native_handle());
            if (descriptor < 0) throw std::runtime_error("cannot share the listening socket between threads");
            worker->acceptor.assign(endpoint.protocol(), descriptor);
        }
        worker->acceptor.non_blocking(true);
    }
}

void RunLoop(net::io_context& context) {
    for (;;) {
        try {
            context.run();
            return;
        } catch (const std::exception& error) {
            WriteLog(EventLine("error", "unexpected_error", error.what()));
        }
    }
}

std::string Url(const tcp::endpoint& endpoint) {
    const std::string host = endpoint.address().is_v6() ? "[" + endpoint.address().to_string() + "]"
                                                        : endpoint.address().to_string();
    return "http://" + host + ":" + std::to_string(endpoint.port());
}

// Which keys open sealed requests: their key ids, never the keys.
std::string KeysMessage(const ServiceKeys& keys, bool requireSealed) {
    std::string message = "sealed requests open for the key id";
    if (keys.KeyIds().size() > 1) message += 's';
    const char* separator = " ";
    for (const std::string& keyId : keys.KeyIds()) {
        message.append(separator).append(keyId);
        separator = ", ";
    }
    return message + (requireSealed ? "; unsealed requests are refused" : "; unsealed requests open too");
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace

int RunHttpServer(const ServiceOptions& options, const ServiceKeys& keys, const ServerEvents& events) {
    const unsigned threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    Shared shared(options, keys);
    // One event loop per thread, as nginx has one per worker process: no thread
    // hands work to another.
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> busy;
    for (unsigned i = 0; i < threads; ++i) {
        workers.push_back(std::make_unique<Worker>(shared));
        busy.push_back(net::make_work_guard(workers.back()->context));
    }
    Worker& main = *workers.front();
    Listen(workers, Resolve(main.context, options.listenHost, options.listenPort));

    net::signal_set signals(main.context, SIGINT, SIGTERM, SIGHUP);
    signals.async_wait([&](beast::error_code ec, int signal) {
        if (ec) return;
        // A second signal ends the process at once.
        beast::error_code ignored;
        signals.clear(ignored);
        WriteLog(EventLine(
            "info", "stopping",
            std::string("stopping on ") + SignalName(signal) + ": answering the requests that have arrived"));
        if (events.stopping) events.stopping();
        for (auto& worker : workers) net::post(worker->context, [&worker = *worker] { StopWorker(worker); });
        busy.clear();  // each loop now runs until its last connection is done
    });

    for (auto& worker : workers) Accept(*worker);
    if (!keys.KeyIds().empty()) WriteLog(EventLine("info", "keys", KeysMessage(keys, options.requireSealed)));
    WriteLog(EventLine("info", "listening", "listening on " + Url(main.acceptor.local_endpoint())));
    if (events.listening) events.listening(Url(main.acceptor.local_endpoint()));

    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) {
        net::io_context& context = workers[i]->context;
        pool.emplace_back([&context] { RunLoop(context); });
    }
    RunLoop(main.context);
    for (std::thread& thread : pool) thread.join();
    WriteLog(EventLine("info", "stopped", "stopped"));
    return 0;
}

}  // namespace divovivazezo::service
