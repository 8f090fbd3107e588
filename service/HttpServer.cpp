#include "HttpServer.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "BackendClient.h"
#include "Metrics.h"
#include "RequestLog.h"
#include "RequestTarget.h"
#include "Router.h"

namespace divovivazezo::service {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Request limits: a request line over 8 KiB is answered 414, header fields over
// 8 KiB 431, a body (ignored: only GET and HEAD do anything) over 64 KiB 413.
constexpr std::size_t kMaxRequestLine = 8 * 1024;
constexpr std::size_t kMaxHeaderFields = 8 * 1024;
constexpr std::uint64_t kMaxBody = 64 * 1024;
constexpr auto kWriteTimeout = std::chrono::seconds(10);
// After an error answer the connection is read and dropped for a moment before
// it closes, so that the client still receives the answer (closing with unread
// data would reset the connection).
constexpr auto kLingerTime = std::chrono::seconds(2);
// How long a connection accepted while the service stops may take to send its request.
constexpr auto kStoppingRequestTimeout = std::chrono::seconds(1);

constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
    "form-action 'none'";

std::string_view View(beast::string_view text) { return {text.data(), text.size()}; }

// The Date header, made once a second per thread.
const std::string& HttpDate() {
    thread_local std::time_t cachedAt = 0;
    thread_local std::string cached;
    const std::time_t now = std::time(nullptr);
    if (now != cachedAt) {
        std::tm utc{};
        gmtime_r(&now, &utc);
        char text[64];
        std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        cached = text;
        cachedAt = now;
    }
    return cached;
}

template <class Body>
void SetHeaders(http::response<Body>& response, const Answer& answer) {
    response.set(http::field::date, HttpDate());
    response.set(http::field::content_type, answer.contentType);
    response.set(http::field::cache_control, "no-store");
    response.set("Referrer-Policy", "no-referrer");
    response.set("X-Content-Type-Options", "nosniff");
    response.set("Content-Security-Policy", kContentSecurityPolicy);
    if (answer.allowHeader) response.set(http::field::allow, "GET, HEAD");
}

class Session;

// What every connection shares.
struct ServerState {
    explicit ServerState(const ServiceOptions& options)
        : options(options), router(options.forward.has_value(), metrics) {
        if (options.forward) client.emplace(*options.forward, options.forwardTimeout);
    }

    const ServiceOptions& options;
    Metrics metrics;
    Router router;
    std::optional<BackendClient> client;

    std::mutex mutex;  // guards what follows
    std::unordered_set<Session*> sessions;
    bool stopping = false;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    // The socket belongs to context, which one thread runs: the session needs no strand.
    Session(tcp::socket socket, net::io_context& context, ServerState& state)
        : stream_(std::move(socket)), context_(context), state_(state) {
        state_.metrics.ConnectionOpened();
        const std::lock_guard<std::mutex> lock(state_.mutex);
        state_.sessions.insert(this);
        stopping_ = state_.stopping;
    }

    ~Session() {
        {
            const std::lock_guard<std::mutex> lock(state_.mutex);
            state_.sessions.erase(this);
        }
        state_.metrics.ConnectionClosed();
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Start() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadRequest(); });
    }

    // The service stops: a connection that waits for a request closes now; one
    // with a request in progress closes once it is answered.
    void Stop() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            self->stopping_ = true;
            if (self->reading_ && self->buffer_.size() == 0 && !self->parser_->got_some()) self->Close();
        });
    }

private:
    void ReadRequest() {
        if (stopping_ && answered_) return Close();
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(kMaxRequestLine + kMaxHeaderFields + 4));
        parser_->body_limit(kMaxBody);
        const auto timeout =
            stopping_ ? std::min<Clock::duration>(state_.options.requestTimeout, kStoppingRequestTimeout)
                      : Clock::duration(state_.options.requestTimeout);
        stream_.expires_after(timeout);
        reading_ = true;
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::OnRead, shared_from_this()));
    }

    void OnRead(beast::error_code ec, std::size_t) {
        reading_ = false;
        started_ = Clock::now();
        method_.clear();
        path_.clear();
        head_ = false;
        keepAlive_ = false;
        version_ = 11;
        try {
            if (ec == http::error::header_limit) {
                return RespondAndClose(FirstLineFits() ? ErrorPage::HeadersTooLarge
                                                       : ErrorPage::TargetTooLong);
            }
            if (ec == http::error::body_limit) return RespondAndClose(ErrorPage::BodyTooLarge);
            if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
                ec == beast::error::timeout || ec == net::error::operation_aborted ||
                ec == net::error::connection_reset || ec == net::error::bad_descriptor) {
                return Close();
            }
            if (ec) return RespondAndClose(ErrorPage::BadHttp);
            HandleRequest();
        } catch (const std::exception&) {
            Respond(Router::Error(ErrorPage::Internal));
        }
    }

    // Whether the request line ended within its limit, so that the header fields
    // made the header too large. The parser takes the request line in first.
    bool FirstLineFits() const {
        const auto& partial = parser_->get();
        return !partial.target().empty() && RequestLineLength(partial) <= kMaxRequestLine;
    }

    static std::size_t RequestLineLength(const http::request<http::string_body>& request) {
        return request.method_string().size() + request.target().size() + 10;  // 2 spaces, "HTTP/1.1"
    }

    void HandleRequest() {
        const auto& request = parser_->get();
        method_ = std::string(View(request.method_string()));
        path_ = std::string(SplitTarget(View(request.target())).path);
        head_ = request.method() == http::verb::head;
        version_ = request.version();
        keepAlive_ = request.keep_alive();

        const std::size_t requestLine = RequestLineLength(request);
        std::size_t fields = 0;
        for (const auto& field : request) fields += field.name_string().size() + field.value().size() + 4;
        if (requestLine > kMaxRequestLine) return RespondAndClose(ErrorPage::TargetTooLong);
        if (fields > kMaxHeaderFields) return RespondAndClose(ErrorPage::HeadersTooLarge);

        auto routed = std::make_shared<Routed>(state_.router.Route(method_, View(request.target())));
        if (!routed->forward) return Respond(std::move(routed->answer));

        const std::string json = ForwardBody(*routed->forward);
        const Clock::time_point sent = Clock::now();
        state_.client->Post(context_, json, [self = shared_from_this(), routed, sent](BackendReply reply) {
            self->state_.metrics.RecordForward(reply.result,
                                               std::chrono::duration<double>(Clock::now() - sent).count());
            net::post(self->stream_.get_executor(), [self, routed, reply = std::move(reply)] {
                try {
                    self->Respond(Router::Forwarded(*routed, reply));
                } catch (const std::exception&) {
                    self->Respond(Router::Error(ErrorPage::Internal));
                }
            });
        });
    }

    void RespondAndClose(ErrorPage page) {
        keepAlive_ = false;
        Respond(Router::Error(page));
    }

    void Respond(Answer answer) {
        const bool keepAlive = keepAlive_ && !stopping_;
        answer_ = std::move(answer);
        stream_.expires_after(kWriteTimeout);
        auto written = beast::bind_front_handler(&Session::OnWrite, shared_from_this(), keepAlive);
        if (head_) {
            headResponse_.emplace(static_cast<http::status>(answer_.status), version_);
            SetHeaders(*headResponse_, answer_);
            if (answer_.lengthKnown) headResponse_->content_length(answer_.body.size());
            headResponse_->keep_alive(keepAlive);
            http::async_write(stream_, *headResponse_, std::move(written));
        } else {
            response_.emplace(static_cast<http::status>(answer_.status), version_);
            SetHeaders(*response_, answer_);
            response_->body() = answer_.body;
            response_->prepare_payload();
            response_->keep_alive(keepAlive);
            http::async_write(stream_, *response_, std::move(written));
        }
    }

    void OnWrite(bool keepAlive, beast::error_code ec, std::size_t) {
        answered_ = true;
        Record();
        response_.reset();
        headResponse_.reset();
        if (ec) return Close();
        if (keepAlive) return ReadRequest();
        Linger();
    }

    void Record() {
        const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        const char* kind = answer_.kind ? KindWord(*answer_.kind) : nullptr;
        state_.metrics.Record(answer_.route, kind != nullptr ? kind : "none", answer_.status, seconds);
        LogRecord record;
        record.method = method_;
        record.path = path_;
        record.status = answer_.status;
        record.backend = answer_.backend ? BackendWord(*answer_.backend) : nullptr;
        record.kind = kind;
        record.durationMs = seconds * 1000;
        record.requestHash = answer_.requestHash;
        record.note = answer_.note;
        WriteLogLine(LogLine(record, std::chrono::system_clock::now()));
    }

    // Sends nothing more, reads and drops what the client still sends for a
    // moment, then closes.
    void Linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kLingerTime);
        Drain();
    }

    void Drain() {
        stream_.async_read_some(net::buffer(drain_),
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
    net::io_context& context_;
    ServerState& state_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
    std::optional<http::response<http::empty_body>> headResponse_;
    Answer answer_;
    std::string method_;
    std::string path_;
    Clock::time_point started_;
    char drain_[4096];
    unsigned version_ = 11;
    bool head_ = false;
    bool keepAlive_ = false;
    bool reading_ = false;
    bool answered_ = false;
    bool stopping_ = false;
};

class Listener : public std::enable_shared_from_this<Listener> {
public:
    // Listens on the first context and hands the connections to all of them in turn.
    Listener(const std::vector<std::unique_ptr<net::io_context>>& contexts, ServerState& state)
        : contexts_(contexts), acceptor_(*contexts.front()), retry_(*contexts.front()), state_(state) {}

    tcp::endpoint Listen(const std::string& host, unsigned short port) {
        tcp::endpoint endpoint;
        beast::error_code ec;
        const net::ip::address address = net::ip::make_address(host, ec);
        if (!ec) {
            endpoint = tcp::endpoint(address, port);
        } else {
            tcp::resolver resolver(*contexts_.front());
            const auto results = resolver.resolve(host, std::to_string(port), ec);
            if (ec || results.empty())
                throw std::runtime_error("cannot resolve \"" + host + "\": " + ec.message());
            endpoint = results.begin()->endpoint();
        }
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(net::socket_base::reuse_address(true));
        acceptor_.bind(endpoint, ec);
        if (ec) {
            throw std::runtime_error("cannot listen on " + endpoint.address().to_string() + " port " +
                                     std::to_string(port) + ": " + ec.message());
        }
        acceptor_.listen(net::socket_base::max_listen_connections);
        return acceptor_.local_endpoint();
    }

    void Accept() {
        next_ = (next_ + 1) % contexts_.size();
        acceptor_.async_accept(net::any_io_executor(contexts_[next_]->get_executor()),
                               beast::bind_front_handler(&Listener::OnAccept, shared_from_this()));
    }

    void Stop() {
        net::post(acceptor_.get_executor(), [self = shared_from_this()] {
            beast::error_code ignored;
            self->retry_.cancel();
            self->acceptor_.close(ignored);
        });
    }

private:
    void OnAccept(beast::error_code ec, tcp::socket socket) {
        if (!acceptor_.is_open()) return;
        if (ec) {
            // Mostly out of descriptors: try again shortly rather than spin.
            retry_.expires_after(std::chrono::milliseconds(100));
            retry_.async_wait([self = shared_from_this()](beast::error_code ec) {
                if (!ec) self->Accept();
            });
            return;
        }
        std::make_shared<Session>(std::move(socket), *contexts_[next_], state_)->Start();
        Accept();
    }

    const std::vector<std::unique_ptr<net::io_context>>& contexts_;
    std::size_t next_ = 0;
    tcp::acceptor acceptor_;
    net::steady_timer retry_;
    ServerState& state_;
};

void StopSessions(ServerState& state) {
    std::vector<std::shared_ptr<Session>> alive;
    {
        const std::lock_guard<std::mutex> lock(state.mutex);
        state.stopping = true;
        alive.reserve(state.sessions.size());
        for (Session* session : state.sessions) {
            // A session whose last owner is gone waits in its destructor for this lock.
            if (std::shared_ptr<Session> owner = session->weak_from_this().lock())
                alive.push_back(std::move(owner));
        }
    }
    // Outside the lock: the last owner of a session may be here, and its destructor takes the lock.
    for (const std::shared_ptr<Session>& session : alive) session->Stop();
}

void RunLoop(net::io_context& context) {
    for (;;) {
        try {
            context.run();
            return;
        } catch (const std::exception& error) {
            WriteLogLine(std::string("shortcode-service: unexpected error: ") + error.what());
        }
    }
}

std::string Url(const tcp::endpoint& endpoint) {
    const std::string host = endpoint.address().is_v6() ? "[" + endpoint.address().to_string() + "]"
                                                        : endpoint.address().to_string();
    return "http://" + host + ":" + std::to_string(endpoint.port());
}

}  // namespace

int RunHttpServer(const ServiceOptions& options, const ServerEvents& events) {
    const unsigned threads =
        options.threads != 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    // One context per thread, each with its own event loop, as nginx has one per
    // worker: no thread hands work to another.
    std::vector<std::unique_ptr<net::io_context>> contexts;
    std::vector<net::executor_work_guard<net::io_context::executor_type>> busy;
    for (unsigned i = 0; i < threads; ++i) {
        contexts.push_back(std::make_unique<net::io_context>(1));
        busy.push_back(net::make_work_guard(*contexts.back()));
    }
    ServerState state(options);

    const auto listener = std::make_shared<Listener>(contexts, state);
    const tcp::endpoint endpoint = listener->Listen(options.listenHost, options.listenPort);

    net::signal_set signals(*contexts.front(), SIGINT, SIGTERM);
    signals.async_wait([&](beast::error_code ec, int) {
        if (ec) return;
        // A second signal ends the process at once.
        beast::error_code ignored;
        signals.clear(ignored);
        WriteLogLine("shortcode-service: stopping: answering the requests in progress");
        if (events.stopping) events.stopping();
        listener->Stop();
        StopSessions(state);
        busy.clear();  // each context now runs until its last connection is done
    });

    listener->Accept();
    WriteLogLine("listening on " + Url(endpoint));
    if (events.listening) events.listening(Url(endpoint));

    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) {
        net::io_context& context = *contexts[i];
        pool.emplace_back([&context] { RunLoop(context); });
    }
    RunLoop(*contexts.front());
    for (std::thread& thread : pool) thread.join();
    WriteLogLine("shortcode-service: stopped");
    return 0;
}

}  // namespace divovivazezo::service
