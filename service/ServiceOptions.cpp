#include "ServiceOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "divovivazezo.hpp"

namespace divovivazezo::service {

namespace {

// "... (/Activation/linuxActive, linuxReturn, FnoActive, FnoReturn) ...": the
// request paths, the first whole and the others by their last part.
std::string HelpDescription() {
    std::string paths;
    for (const Backend backend : kBackends) {
        for (const Kind kind : kKinds) {
            std::string_view path = RequestPath(backend, kind);
            if (!paths.empty()) {
                paths += ", ";
                path.remove_prefix(path.rfind('/') + 1);
            }
            paths += path;
        }
    }
    return "Answers the request addresses that the DIvOvivaZezo library makes\n(" + paths +
           ") with a page for\nthe phone that opened them.";
}

constexpr const char* kFooter =
    "SIGTERM, SIGINT or SIGHUP stops the service: no new connections, every request\n"
    "that has arrived is answered (a forwarded one within the forward timeout), one\n"
    "still arriving gets the stop timeout to arrive whole, then exit status 0; a\n"
    "second signal ends it at once. Each request is logged as one JSON line on\n"
    "standard error.";

unsigned long ParseUnsigned(const std::string& text, unsigned long max, const std::string& what) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) {
        throw UsageError(what + " must be a number, not \"" + text + "\"");
    }
    const unsigned long value = std::stoul(text);
    if (value > max) throw UsageError(what + " must be at most " + std::to_string(max));
    return value;
}

std::chrono::milliseconds ParseSeconds(const std::string& text, const std::string& option) {
    const std::string what = option + " takes seconds (0.001 to 3600), not \"" + text + "\"";
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) throw UsageError(what);
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !(seconds >= 0.001) || seconds > 3600) {
        throw UsageError(what);
    }
    return std::chrono::milliseconds(static_cast<long long>(std::llround(seconds * 1000)));
}

// HOST:PORT, [IPV6]:PORT
void ParseListen(const std::string& text, ServiceOptions& options) {
    const std::string what =
        "--listen takes HOST:PORT (for instance 127.0.0.1:8080 or [::1]:0), not \"" + text + "\"";
    std::string host;
    std::string port;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':')
            throw UsageError(what);
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos || text.find(':') != colon) throw UsageError(what);
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host.empty() || port.empty()) throw UsageError(what);
    options.listenHost = host;
    options.listenPort = static_cast<unsigned short>(ParseUnsigned(port, 65535, "the port of --listen"));
}

// The help: the synopsis made from the declared options, then the description,
// the options and the footer.
class HelpFormatter : public CLI::Formatter {
public:
    HelpFormatter() { column_width(29); }  // "  --forward-timeout SECONDS  "

    std::string make_usage(const CLI::App* app, std::string name) const override {
        const std::string start = "Usage: " + name;
        std::string text = start;
        std::size_t lineStart = 0;
        for (const CLI::Option* option : app->get_options()) {
            if (option->get_type_name().empty()) continue;  // flags: in the list below only
            const std::string item = " [" + option->get_name() + " " + option->get_type_name() + "]";
            if (text.size() - lineStart + item.size() > 80) {
                text += "\n";
                lineStart = text.size();
                text += std::string(start.size(), ' ');
            }
            text += item;
        }
        return text + "\n";
    }

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        std::ostringstream out;
        out << make_usage(app, std::move(name)) << "\n" << app->get_description() << "\n";
        out << make_groups(app, mode) << "\n" << make_footer(app);
        return out.str();
    }
};

// Every option, bound to the field it sets: a new option is one declaration here
// and one field of ServiceOptions.
void Declare(CLI::App& app, ServiceOptions& options) {
    app.set_help_flag();  // -h and --help are a flag of their own: main() prints the help
    app.formatter(std::make_shared<HelpFormatter>());
    app.description(HelpDescription());
    app.footer(kFooter);
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    // A second --listen would silently replace the first, as when a unit's
    // options repeat the one it sets itself.
    app.add_option_function<std::string>(
           "--listen", [&options](const std::string& text) { ParseListen(text, options); },
           "where to listen (default 127.0.0.1:8080; port 0\npicks a free port, printed on start)")
        ->type_name("HOST:PORT")
        ->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    app.add_option_function<std::string>(
           "--forward", [&options](const std::string& url) { options.forward = ParseForwardUrl(url); },
           "POST each opened request as JSON to this http://\naddress and show the responseCode of its "
           "answer\n(default: only show that the request is valid)")
        ->type_name("URL");
    app.add_option_function<unsigned>(
           "--threads", [&options](const unsigned& threads) { options.threads = threads; },
           "threads answering requests (default: one per core)")
        ->type_name("N")
        // CLI11 reads integers in base 0 ("010" would be 8): decimal digits only,
        // without leading zeros, get that far.
        ->transform(CLI::Validator(
            [](std::string& text) -> std::string {
                if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
                    return "needs a whole number from 1 to 1024, not \"" + text + "\"";
                text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
                return {};
            },
            ""))
        ->check(CLI::Range(1u, 1024u).description(""));
    const struct {
        const char* name;
        std::chrono::milliseconds* field;
        const char* help;
    } durations[] = {
        {"--forward-timeout", &options.forwardTimeout, "how long the back end may take (default 10)"},
        {"--request-timeout", &options.requestTimeout,
         "how long a client may take to send one request,\nand how long a connection may stay idle "
         "(default 10)"},
        {"--stop-timeout", &options.stopTimeout,
         "once stopping, how long a request that has begun\nto arrive may take to arrive whole (default 5)"},
    };
    for (const auto& duration : durations) {
        const std::string name = duration.name;
        app.add_option_function<std::string>(
               name,
               [name, field = duration.field](const std::string& text) { *field = ParseSeconds(text, name); },
               duration.help)
            ->type_name("SECONDS");
    }
    app.add_option("--key", options.keyFiles,
                   "a file holding a private key text, readable by its\nowner alone: sealed requests for "
                   "its key open\n(repeatable: an old and a new key while rotating)")
        ->type_name("FILE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--require-sealed", options.requireSealed,
                 "answer requests that are not sealed as unreadable\n(needs --key)")
        ->disable_flag_override();
    app.add_flag("-h,--help", options.help, "show this help")->disable_flag_override();
    app.add_flag("--version", options.version, "show the version")->disable_flag_override();
}

// CLI11's message as one line, in the service's words where they read better.
std::string MessageOf(const CLI::ParseError& error, const CLI::App& app) {
    std::string message = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const std::vector<std::string> extras = app.remaining();
        if (!extras.empty()) message = "unknown argument \"" + extras.front() + "\"";
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        for (const CLI::Option* option : app.get_options()) {
            if (option->get_multi_option_policy() == CLI::MultiOptionPolicy::Throw && option->count() > 1)
                message = option->get_name() + " is given more than once";
        }
    }
    const std::string override = " was given a disallowed flag override";
    const std::size_t at = message.find(override);
    if (at != std::string::npos) message = "--" + message.substr(0, at) + " takes no value";
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message;
}

}  // namespace

ForwardTarget ParseForwardUrl(const std::string& url) {
    constexpr std::string_view kScheme = "http://";
    const bool visible = std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c < '\x7f'; });
    // A control byte in the message would reach the terminal or the journal raw.
    const std::string what =
        "--forward takes an http:// address (http://HOST[:PORT][/PATH]) in visible ASCII" +
        (visible ? ", not \"" + url + "\"" : std::string());
    if (!visible || url.compare(0, kScheme.size(), kScheme) != 0) throw UsageError(what);
    if (url.find('#') != std::string::npos) throw UsageError(what);
    const std::size_t authorityStart = kScheme.size();
    const std::size_t pathStart = url.find_first_of("/?", authorityStart);
    const std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    if (authority.empty() || authority.find('@') != std::string::npos) throw UsageError(what);

    ForwardTarget target;
    target.hostHeader = authority;
    std::string port;
    if (authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos || close == 1) throw UsageError(what);
        target.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') throw UsageError(what);
            port = authority.substr(close + 2);
            if (port.empty()) throw UsageError(what);
        }
    } else {
        const std::size_t colon = authority.find(':');
        target.host = authority.substr(0, colon);
        if (colon != std::string::npos) {
            port = authority.substr(colon + 1);
            if (port.empty()) throw UsageError(what);
        }
        if (target.host.empty()) throw UsageError(what);
    }
    target.port = port.empty() ? "80" : std::to_string(ParseUnsigned(port, 65535, "the port of --forward"));
    if (target.port == "0") throw UsageError(what);
    target.target = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (target.target[0] == '?') target.target.insert(0, "/");
    return target;
}

ServiceOptions ParseServiceOptions(int argc, const char* const* argv) {
    ServiceOptions options;
    CLI::App app("", "shortcode-service");
    Declare(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        throw UsageError(MessageOf(error, app));
    }
    if (options.requireSealed && options.keyFiles.empty()) {
        throw UsageError("--require-sealed needs a --key: no request would open");
    }
    return options;
}

std::string UsageText() {
    ServiceOptions options;
    CLI::App app("", "shortcode-service");
    Declare(app, options);
    return app.help();
}

}  // namespace divovivazezo::service
