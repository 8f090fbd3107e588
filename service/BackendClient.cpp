#include "BackendClient.h"

#include <memory>
#include <optional>

#include <boost/asio/connect.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "JsonText.h"
#include "divovivazezo.h"

namespace divovivazezo::service {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// A back end's answer is one small JSON object.
constexpr std::uint64_t kMaxAnswerBody = 64 * 1024;
// Interim answers (100 Continue, 102 Processing, 103 Early Hints) before the
// final one; more than this many is not a back end that answers.
constexpr int kMaxInterimAnswers = 8;

class Exchange : public std::enable_shared_from_this<Exchange> {
public:
    Exchange(net::io_context& context, const ForwardTarget& target, std::chrono::milliseconds timeout,
             std::string json, std::function<void(BackendReply)> done)
        : strand_(net::make_strand(context)),
          resolver_(strand_),
          socket_(strand_),
          timer_(strand_),
          target_(target),
          timeout_(timeout),
          done_(std::move(done)) {
        request_.method(http::verb::post);
        request_.target(target_.target);
        request_.version(11);
        request_.set(http::field::host, target_.hostHeader);
        request_.set(http::field::user_agent, std::string("shortcode-service/") + dvz_version());
        request_.set(http::field::content_type, "application/json");
        request_.set(http::field::accept, "application/json");
        request_.keep_alive(false);
        request_.body() = std::move(json);
        request_.prepare_payload();
    }

    void Start() {
        net::dispatch(strand_, [self = shared_from_this()] {
            self->timer_.expires_after(self->timeout_);
            self->timer_.async_wait([self](beast::error_code ec) { self->OnDeadline(ec); });
            self->resolver_.async_resolve(self->target_.host, self->target_.port,
                                          [self](beast::error_code ec, tcp::resolver::results_type results) {
                                              self->OnResolve(ec, std::move(results));
                                          });
        });
    }

private:
    void OnDeadline(beast::error_code ec) {
        if (ec || finished_) return;
        timedOut_ = true;
        resolver_.cancel();
        beast::error_code ignored;
        socket_.close(ignored);
    }

    void OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
        if (ec) return Fail("cannot resolve the back end's name", ec);
        net::async_connect(
            socket_, results,
            [self = shared_from_this()](beast::error_code ec, const tcp::endpoint&) { self->OnConnect(ec); });
    }

    void OnConnect(beast::error_code ec) {
        if (ec) return Fail("cannot connect", ec);
        http::async_write(socket_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnWrite(ec);
        });
    }

    void OnWrite(beast::error_code ec) {
        if (ec) return Fail("cannot send the request", ec);
        ReadAnswer();
    }

    void ReadAnswer() {
        parser_.emplace();
        parser_->body_limit(kMaxAnswerBody);
        http::async_read(
            socket_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        if (ec) return Fail("no whole answer", ec);
        const auto& answer = parser_->get();
        const unsigned status = answer.result_int();
        // An interim answer: the final one follows on the same connection.
        if (status >= 100 && status <= 199 && status != 101 && ++interimAnswers_ <= kMaxInterimAnswers) {
            return ReadAnswer();
        }
        BackendReply reply;
        reply.result = ForwardResult::Refused;
        if (status < 200 || status > 299) {
            reply.failure = "status " + std::to_string(status);
        } else {
            reply.responseCode = ResponseCodeOf(answer.body());
            if (reply.responseCode) {
                reply.result = ForwardResult::Answered;
            } else {
                reply.failure = "no responseCode in the answer";
            }
        }
        Finish(std::move(reply));
    }

    void Fail(const std::string& what, beast::error_code ec) {
        BackendReply reply;
        reply.failure = timedOut_ ? "timed out" : what + ": " + ec.message();
        reply.result = timedOut_ ? ForwardResult::Timeout : ForwardResult::Error;
        Finish(std::move(reply));
    }

    void Finish(BackendReply reply) {
        if (finished_) return;
        finished_ = true;
        timer_.cancel();
        beast::error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
        done_(std::move(reply));
    }

    net::strand<net::io_context::executor_type> strand_;
    tcp::resolver resolver_;
    tcp::socket socket_;
    net::steady_timer timer_;
    const ForwardTarget& target_;
    std::chrono::milliseconds timeout_;
    std::function<void(BackendReply)> done_;
    http::request<http::string_body> request_;
    beast::flat_buffer buffer_;
    std::optional<http::response_parser<http::string_body>> parser_;
    int interimAnswers_ = 0;
    bool timedOut_ = false;
    bool finished_ = false;
};

}  // namespace

void BackendClient::Post(net::io_context& context, std::string json, std::function<void(BackendReply)> done) {
    std::make_shared<Exchange>(context, target_, timeout_, std::move(json), std::move(done))->Start();
}

}  // namespace divovivazezo::service
