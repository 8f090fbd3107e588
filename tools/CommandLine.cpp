#include "CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "HelpTexts.h"
#include "ToolError.h"

namespace {

constexpr int kLargestModuleSize = 40;
constexpr int kLargestMargin = 40;

// The long names of every option that takes a value.
const std::vector<std::string> kValueOptions = {"--png",          "--svg",        "--module-size",
                                                "--margin",       "--ec",         "--request-code",
                                                "--license-code", "--machine-id", "--product-name"};
const std::vector<std::string> kFlagOptions = {"--return", "--qr", "--no-qr", "--help", "-h", "--version"};

bool IsOptionName(const std::string& text) {
    const std::string name = text.substr(0, text.find('='));
    return std::find(kValueOptions.begin(), kValueOptions.end(), name) != kValueOptions.end() ||
           std::find(kFlagOptions.begin(), kFlagOptions.end(), name) != kFlagOptions.end();
}

// A whole number from `lowest` to `highest` in decimal digits, leading zeros allowed.
// (A check leaves the value as given: Options() reads it with std::stoi, in decimal.)
CLI::Validator WholeNumber(int lowest, int highest) {
    const std::string range = "from " + std::to_string(lowest) + " to " + std::to_string(highest);
    return CLI::Validator(
        [lowest, highest, range](std::string& text) -> std::string {
            const bool digitsOnly =
                !text.empty() &&
                std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
            const std::size_t first = digitsOnly ? std::min(text.find_first_not_of('0'), text.size() - 1) : 0;
            const std::string digits = digitsOnly ? text.substr(first) : std::string();
            const int value = digitsOnly && digits.size() <= 3 ? std::stoi(digits) : -1;
            if (value < lowest || value > highest)
                return "needs a whole number " + range + ", not '" + text + "'";
            return {};
        },
        "");
}

CLI::Validator ErrorCorrectionLevel() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            const std::string levels = "LMQH";
            if (text.size() == 1) {
                const char level = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
                if (levels.find(level) != std::string::npos) return {};
            }
            return "needs one of L, M, Q or H, not '" + text + "'";
        },
        "");
}

// The option parser takes the next argument as the value even when it is one
// of the options, which would hide a forgotten value.
CLI::Validator NotAnOption() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (IsOptionName(text)) return "needs a value, not the option '" + text + "'";
            return {};
        },
        "");
}

CLI::Validator FileName() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            if (text.empty()) return "needs a file name";
            if (text[0] == '-' && text != kStandardOutputName) {
                return "needs a file name, not '" + text + "' (write ./" + text +
                       " for a file whose name begins with '-')";
            }
            return {};
        },
        "");
}

// Output options and --return may come before the command as well as after it,
// so they are declared on the main command and on each command that takes them.
// Each declaration is kept here by its long name; ToolOptions takes the one given.
class Declarations {
public:
    void Add(const CLI::App& app, CLI::Option* option) {
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        byName_[option->get_name()].push_back(option);
        if (&app != main_) return;
        onMain_.push_back(option);
    }

    void SetMain(const CLI::App& main) { main_ = &main; }

    // The declaration of `name` that was given, or none; throws when it is given more than once.
    const CLI::Option* Given(const std::string& name) const {
        const CLI::Option* given = nullptr;
        std::size_t count = 0;
        const auto found = byName_.find(name);
        if (found == byName_.end()) return nullptr;
        for (const CLI::Option* option : found->second) {
            if (option->count() == 0) continue;
            count += option->count();
            given = option;
        }
        if (count > 1) throw UsageError(name + " is given more than once");
        return given;
    }

    std::optional<std::string> Value(const std::string& name) const {
        const CLI::Option* given = Given(name);
        if (given == nullptr) return std::nullopt;
        return given->results().front();
    }

    // The options given before a command that does not take them.
    void RefuseOnMain(const std::string& command) const {
        for (const CLI::Option* option : onMain_) {
            if (option->count() > 0) {
                throw UsageError(option->get_name() + " belongs to bitanswer and fno, not to " + command);
            }
        }
    }

private:
    std::map<std::string, std::vector<CLI::Option*>> byName_;
    std::vector<const CLI::Option*> onMain_;
    const CLI::App* main_ = nullptr;
};

void DeclareRequestKind(CLI::App& app, Declarations& declared) {
    declared.Add(app, app.add_flag("--return", "a return request (default: an activation)")
                          ->disable_flag_override()
                          ->group("Request options"));
}

void DeclareOutputOptions(CLI::App& app, Declarations& declared) {
    const std::string group = "Output options";
    CLI::Option* qr = app.add_flag("--qr",
                                   "draw the QR code in the terminal after the address (default: when "
                                   "standard output is a terminal); with NO_COLOR set or TERM=dumb the "
                                   "drawing has no colours and scans only as light text on a dark "
                                   "background")
                          ->disable_flag_override()
                          ->group(group);
    CLI::Option* noQr = app.add_flag("--no-qr", "do not draw it (without an image, no QR code is made)")
                            ->disable_flag_override()
                            ->group(group);
    qr->excludes(noQr);
    noQr->excludes(qr);
    declared.Add(app, qr);
    declared.Add(app, noQr);
    declared.Add(app, app.add_option("--png",
                                     "write the QR code as a PNG image; '-' writes it to standard output, "
                                     "and the address to standard error")
                          ->type_name("FILE")
                          ->check(FileName())
                          ->group(group));
    declared.Add(app, app.add_option("--svg", "write the QR code as an SVG image; '-' as for --png")
                          ->type_name("FILE")
                          ->check(FileName())
                          ->group(group));
    declared.Add(app, app.add_option("--module-size")
                          ->description("pixels (PNG) or units (SVG) per module, 1 to " +
                                        std::to_string(kLargestModuleSize) + " (default 8)")
                          ->type_name("N")
                          ->check(WholeNumber(1, kLargestModuleSize))
                          ->group(group));
    declared.Add(app, app.add_option("--margin")
                          ->description("quiet zone around the code in modules, 0 to " +
                                        std::to_string(kLargestMargin) + " (default 4)")
                          ->type_name("N")
                          ->check(WholeNumber(0, kLargestMargin))
                          ->group(group));
    declared.Add(app, app.add_option("--ec", "error correction level (default M)")
                          ->type_name("L|M|Q|H")
                          ->check(ErrorCorrectionLevel())
                          ->group(group));
}

void DeclareFnoValues(CLI::App& fno, Declarations& declared) {
    const std::pair<const char*, const char*> values[] = {
        {"--request-code", "the request code (not empty)"},
        {"--license-code", "the licence code (empty only for a return)"},
        {"--machine-id", "the machine id"},
        {"--product-name", "the product name"},
    };
    for (const auto& [name, help] : values) {
        declared.Add(fno, fno.add_option(name, help)
                              ->type_name("TEXT")
                              ->required()
                              ->check(NotAnOption())
                              ->group("FNO values (each required; an empty one is given as \"\")"));
    }
}

// The parser reads "--opt=" as an option without its value; "--opt" "" says the same
// and reads as the empty value.
std::vector<std::string> WithEmptyValuesApart(int argc, const char* const* argv) {
    std::vector<std::string> args;
    bool optionsEnded = false;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") optionsEnded = true;
        const bool emptyValue = !optionsEnded && i > 0 && arg.size() > 3 && arg.compare(0, 2, "--") == 0 &&
                                arg.back() == '=' && arg.find('=') == arg.size() - 1;
        const std::string name = arg.substr(0, arg.size() - 1);
        if (emptyValue &&
            std::find(kValueOptions.begin(), kValueOptions.end(), name) != kValueOptions.end()) {
            args.push_back(name);
            args.emplace_back();
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

const std::vector<std::string> kFnoValueOptions = {"--request-code", "--license-code", "--machine-id",
                                                   "--product-name"};

// One line from the parser's message; a few read better in the tool's words.
std::string ParseErrorMessage(const CLI::ParseError& error) {
    std::string message = error.what();
    const std::string override = " was given a disallowed flag override";
    if (message.size() > override.size() &&
        message.compare(message.size() - override.size(), override.size(), override) == 0) {
        message = "--" + message.substr(0, message.size() - override.size()) + " takes no value";
    }
    std::replace(message.begin(), message.end(), '\n', ' ');
    return message;
}

// What the arguments that no command took say about the command line.
std::string ExtrasMessage(const std::vector<std::string>& extras, const std::string& command) {
    const std::string& first = extras.front();
    const std::string name = first.substr(0, first.find('='));
    if (std::find(kFnoValueOptions.begin(), kFnoValueOptions.end(), name) != kFnoValueOptions.end()) {
        return name + " belongs to the fno command" + (command.empty() ? "" : ", not to " + command);
    }
    if (first.size() > 1 && first[0] == '-') {
        return "unknown option '" + name + "' (put '--' before an operand that begins with '-')";
    }
    if (command.empty()) return "unknown command '" + first + "' (commands: bitanswer, fno, open)";
    if (command == "fno") {
        return "fno takes no operand ('" + first +
               "'); its values come with --request-code, --license-code, --machine-id, --product-name";
    }
    return command + " takes one operand, not also '" + first + "' (quote a text that holds spaces)";
}

class Parser {
public:
    Parser() : main_(ProgramDescription(), "shortcode") {
        main_.set_version_flag("--version", VersionText(), "show the version and exit");
        main_.set_help_flag("-h,--help", "show this help, or a command's help after the command, and exit");
        main_.footer(MainFooter());
        main_.require_subcommand(0, 1);
        declared_.SetMain(main_);
        DeclareRequestKind(main_, declared_);
        DeclareOutputOptions(main_, declared_);

        bitanswer_ = main_.add_subcommand("bitanswer", "build a Bitanswer request from its request text");
        bitanswer_
            ->add_option("REQUEST", bitanswerText_,
                         "the request text; '-' reads it from standard input, "
                         "less one trailing line end")
            ->required();
        DeclareRequestKind(*bitanswer_, declared_);
        DeclareOutputOptions(*bitanswer_, declared_);

        fno_ = main_.add_subcommand("fno", "build an FNO request from its four values");
        DeclareFnoValues(*fno_, declared_);
        DeclareRequestKind(*fno_, declared_);
        DeclareOutputOptions(*fno_, declared_);

        open_ = main_.add_subcommand("open",
                                     "open a request address or bare request data, check it and print "
                                     "its payload");
        open_
            ->add_option("ADDRESS", openText_,
                         "a request address, or bare request data (seed and envelope "
                         "body); '-' reads it from standard input")
            ->required();
        open_->footer(OpenFooter());

        for (CLI::App* command : {bitanswer_, fno_, open_}) {
            command->fallthrough();
            command->set_help_flag("-h,--help", "show this help and exit");
        }
        bitanswer_->footer(BuildFooter());
        fno_->footer(BuildFooter());
    }

    ToolOptions Parse(int argc, const char* const* argv) {
        const std::vector<std::string> args = WithEmptyValuesApart(argc, argv);
        std::vector<const char*> pointers;
        for (const std::string& arg : args) pointers.push_back(arg.c_str());
        ToolOptions options;
        try {
            main_.parse(static_cast<int>(pointers.size()), pointers.data());
        } catch (const CLI::CallForHelp&) {
            options.command = ToolCommand::Help;
            options.helpText = main_.help();
            return options;
        } catch (const CLI::CallForAllHelp&) {
            options.command = ToolCommand::Help;
            options.helpText = main_.help("", CLI::AppFormatMode::All);
            return options;
        } catch (const CLI::CallForVersion&) {
            options.command = ToolCommand::Version;
            options.helpText = VersionText() + "\n";
            return options;
        } catch (const CLI::ExtrasError& error) {
            const std::vector<std::string> extras = main_.remaining(true);
            if (extras.empty()) throw UsageError(ParseErrorMessage(error), HelpCommand());
            throw UsageError(ExtrasMessage(extras, CommandName()), HelpCommand());
        } catch (const CLI::ParseError& error) {
            throw UsageError(ParseErrorMessage(error), HelpCommand());
        }
        return Options();
    }

private:
    // The first command given, or the empty text.
    std::string CommandName() const {
        for (const CLI::App* command : {bitanswer_, fno_, open_}) {
            if (command->parsed()) return command->get_name();
        }
        return {};
    }

    // The help that explains the command line given so far.
    std::string HelpCommand() const {
        const std::string command = CommandName();
        return command.empty() ? "shortcode" : "shortcode " + command;
    }

    ToolOptions Options() const {
        ToolOptions options;
        if (bitanswer_->parsed()) {
            options.command = ToolCommand::Bitanswer;
            options.operand = bitanswerText_;
        } else if (fno_->parsed()) {
            options.command = ToolCommand::Fno;
        } else if (open_->parsed()) {
            options.command = ToolCommand::Open;
            options.operand = openText_;
            declared_.RefuseOnMain("open");
            return options;
        } else {
            throw UsageError("no command given (bitanswer, fno or open)");
        }

        options.returnRequest = declared_.Given("--return") != nullptr;
        const bool qr = declared_.Given("--qr") != nullptr;
        const bool noQr = declared_.Given("--no-qr") != nullptr;
        if (qr && noQr) throw UsageError("--qr and --no-qr exclude each other");
        QrOutputOptions& output = options.output;
        output.terminal = qr ? TerminalQr::On : noQr ? TerminalQr::Off : TerminalQr::Auto;
        output.pngPath = declared_.Value("--png").value_or("");
        output.svgPath = declared_.Value("--svg").value_or("");
        if (!output.pngPath.empty() && output.pngPath == output.svgPath) {
            throw UsageError("--png and --svg name the same file '" + output.pngPath + "'");
        }
        if (output.ImageOnStandardOutput() && qr)
            throw UsageError("--qr draws on standard output, which the image '-' takes");
        if (const auto size = declared_.Value("--module-size")) output.moduleSize = std::stoi(*size);
        if (const auto margin = declared_.Value("--margin")) output.margin = std::stoi(*margin);
        if (const auto level = declared_.Value("--ec"))
            output.errorCorrection =
                static_cast<char>(std::toupper(static_cast<unsigned char>(level->front())));

        if (options.command == ToolCommand::Fno) {
            options.requestCode = declared_.Value("--request-code");
            options.licenseCode = declared_.Value("--license-code");
            options.machineId = declared_.Value("--machine-id");
            options.productName = declared_.Value("--product-name");
        }
        return options;
    }

    CLI::App main_;
    CLI::App* bitanswer_ = nullptr;
    CLI::App* fno_ = nullptr;
    CLI::App* open_ = nullptr;
    Declarations declared_;
    std::string bitanswerText_;
    std::string openText_;
};

}  // namespace

ToolOptions ParseCommandLine(int argc, const char* const* argv) { return Parser().Parse(argc, argv); }
