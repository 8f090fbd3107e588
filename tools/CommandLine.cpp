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

// What the options write into.
struct Bound {
    ToolOptions options;
    bool qr = false;
    bool noQr = false;
};

// Where an option may stand: the build commands' options also before the command,
// where the main command takes them.
enum class Place { BuildCommands, Fno };

// One option of the commands: where it stands, and its declaration on a command,
// bound to its field. Each is declared once per command that takes it.
struct OptionRow {
    Place place;
    CLI::Option* (*declare)(CLI::App& command, Bound& bound);
};

// A whole number in decimal digits, leading zeros allowed, handed on without them:
// the parser reads "010" as octal and "0x10" as hexadecimal. CLI::Range then
// checks the value.
CLI::Validator DecimalDigits(int lowest, int highest) {
    const std::string range = "from " + std::to_string(lowest) + " to " + std::to_string(highest);
    return CLI::Validator(
        [range](std::string& text) -> std::string {
            const bool digitsOnly =
                !text.empty() &&
                std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
            if (!digitsOnly) return "needs a whole number " + range + ", not '" + text + "'";
            text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
            return {};
        },
        "");
}

// The help says in words what a stock validator would add to it in its own.
CLI::Validator WithoutHelpText(CLI::Validator validator) { return validator.description(""); }

// The parser takes the next argument as the value even when it is one of the
// options, which would hide a forgotten value.
bool IsOptionName(const std::string& text);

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

CLI::Option* WholeNumber(CLI::Option* option, int lowest, int highest) {
    return option->type_name("N")
        ->check(WithoutHelpText(CLI::Range(lowest, highest)))
        ->transform(DecimalDigits(lowest, highest));
}

CLI::Option* ErrorCorrectionLevel(CLI::Option* option) {
    std::map<std::string, ErrorCorrection> byLetter;
    std::vector<std::string> letters;
    for (const ErrorCorrection level : kErrorCorrectionLevels) {
        letters.emplace_back(1, LevelLetter(level));
        byLetter.emplace(letters.back(), level);
    }
    // Transformations run last added first: the letter is checked, then turned into its level.
    return option->type_name("L|M|Q|H")
        ->transform(WithoutHelpText(CLI::Transformer(byLetter)))
        ->transform(WithoutHelpText(CLI::IsMember(letters, CLI::ignore_case)));
}

CLI::Option* Flag(CLI::App& command, const std::string& name, bool& value, const std::string& help,
                  const std::string& group) {
    return command.add_flag(name, value, help)->disable_flag_override()->group(group);
}

CLI::Option* FnoValue(CLI::App& fno, const std::string& name, std::string& value, const std::string& help) {
    return fno.add_option(name, value, help)
        ->type_name("TEXT")
        ->required()
        ->check(NotAnOption())
        ->group("FNO values (each required; an empty one is given as \"\")");
}

const std::string kRequestGroup = "Request options";
const std::string kOutputGroup = "Output options";

// Every option of the commands, in the order of the help (--help and --version
// are the parser's own).
const OptionRow kOptionTable[] = {
    {Place::BuildCommands,
     [](CLI::App& command, Bound& bound) {
         return Flag(command, "--return", bound.options.returnRequest,
                     "a return request (default: an activation)", kRequestGroup);
     }},
    {Place::BuildCommands,
     [](CLI::App& command, Bound& bound) {
         return command
             .add_option(
                 "--seal-to", bound.options.sealTo,
                 "seal the request for the service's public key text (as shortcode keygen prints it): "
                 "only the holder of its private key opens it, and no byte of it can be changed")
             ->type_name("KEY")
             ->check(NotAnOption())
             ->group(kRequestGroup);
     }},
    {Place::BuildCommands,
     [](CLI::App& command, Bound& bound) {
         return Flag(command, "--qr", bound.qr,
                     "draw the QR code in the terminal after the address (default: when standard output is a "
                     "terminal); with NO_COLOR set or TERM=dumb the drawing has no colours and scans only as "
                     "light text on a dark background",
                     kOutputGroup);
     }},
    {Place::BuildCommands,
     [](CLI::App& command, Bound& bound) {
         return Flag(command, "--no-qr", bound.noQr, "do not draw it (without an image, no QR code is made)",
                     kOutputGroup);
     }},
    {Place::BuildCommands,
     [](CLI::App& command, Bound& bound) {
         return command
             .add_option(
                 "--png", bound.options.output.pngPath,
                 "write the QR code as a PNG image; '-' writes it to standard output, and the address "
                 "to standard error")
             ->type_name("FILE")
             ->check(FileName())
             ->group(kOutputGroup);
     }},
    {Place::BuildCommands,
     [](CLI::App& command, Bound& bound) {
         return command
             .add_option("--svg", bound.options.output.svgPath,
                         "write the QR code as an SVG image; '-' as for --png")
             ->type_name("FILE")
             ->check(FileName())
             ->group(kOutputGroup);
     }},
    {Place::BuildCommands,
     [](CLI::App& command, Bound& bound) {
         return WholeNumber(command.add_option("--module-size", bound.options.output.moduleSize,
                                               "pixels (PNG) or units (SVG) per module, 1 to " +
                                                   std::to_string(kLargestModuleSize) + " (default 8)"),
                            1, kLargestModuleSize)
             ->group(kOutputGroup);
     }},
    {Place::BuildCommands,
     [](CLI::App& command, Bound& bound) {
         return WholeNumber(command.add_option("--margin", bound.options.output.margin,
                                               "quiet zone around the code in modules, 0 to " +
                                                   std::to_string(kLargestMargin) + " (default 4)"),
                            0, kLargestMargin)
             ->group(kOutputGroup);
     }},
    {Place::BuildCommands,
     [](CLI::App& command, Bound& bound) {
         return ErrorCorrectionLevel(command.add_option("--ec", bound.options.output.errorCorrection,
                                                        "error correction level (default M)"))
             ->group(kOutputGroup);
     }},
    {Place::Fno,
     [](CLI::App& fno, Bound& bound) {
         return FnoValue(fno, "--request-code", bound.options.requestCode, "the request code (not empty)");
     }},
    {Place::Fno,
     [](CLI::App& fno, Bound& bound) {
         return FnoValue(fno, "--license-code", bound.options.licenseCode,
                         "the licence code (empty only for a return)");
     }},
    {Place::Fno,
     [](CLI::App& fno, Bound& bound) {
         return FnoValue(fno, "--machine-id", bound.options.machineId, "the machine id");
     }},
    {Place::Fno,
     [](CLI::App& fno, Bound& bound) {
         return FnoValue(fno, "--product-name", bound.options.productName, "the product name");
     }},
};

// The names of the options of kOptionTable, by place, and whether each takes a value.
struct OptionNames {
    std::vector<std::string> all{"--help", "-h", "--version"};
    std::vector<std::string> withValue;
    std::vector<std::string> fnoValues;

    OptionNames() {
        CLI::App scratch;
        Bound bound;
        for (const OptionRow& row : kOptionTable) {
            const CLI::Option* option = row.declare(scratch, bound);
            all.push_back(option->get_name());
            if (option->get_type_size() > 0) withValue.push_back(option->get_name());
            if (row.place == Place::Fno) fnoValues.push_back(option->get_name());
        }
    }
};

const OptionNames& Names() {
    static const OptionNames names;
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsOptionName(const std::string& text) { return Contains(Names().all, text.substr(0, text.find('='))); }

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
        if (emptyValue && Contains(Names().withValue, name)) {
            args.push_back(name);
            args.emplace_back();
        } else {
            args.push_back(arg);
        }
    }
    return args;
}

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
    if (Contains(Names().fnoValues, name)) {
        return name + " belongs to the fno command" + (command.empty() ? "" : ", not to " + command);
    }
    if (first.size() > 1 && first[0] == '-') {
        return "unknown option '" + name + "' (put '--' before an operand that begins with '-')";
    }
    if (command.empty()) return "unknown command '" + first + "' (commands: bitanswer, fno, open, keygen)";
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
        Declare(main_, Place::BuildCommands);

        bitanswer_ = main_.add_subcommand("bitanswer", "build a Bitanswer request from its request text");
        bitanswer_
            ->add_option("REQUEST", bound_.options.operand,
                         "the request text; '-' reads it from standard input, less one trailing line end")
            ->required();
        Declare(*bitanswer_, Place::BuildCommands);

        fno_ = main_.add_subcommand("fno", "build an FNO request from its four values");
        Declare(*fno_, Place::Fno);
        Declare(*fno_, Place::BuildCommands);

        open_ = main_.add_subcommand(
            "open", "open a request address or bare request data, check it and print its payload");
        open_
            ->add_option(
                "ADDRESS", bound_.options.operand,
                "a request address, or bare request data (seed and envelope body); '-' reads it from "
                "standard input")
            ->required();
        open_
            ->add_option("--key", bound_.options.keyFiles,
                         "a private key file that opens sealed requests; give it again for more keys (an old "
                         "and a new one)")
            ->type_name("FILE")
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->check(FileName());
        open_->footer(OpenFooter());

        keygen_ = main_.add_subcommand(
            "keygen",
            "make a key pair for sealed requests: the private key into a new file, the public key printed");
        keygen_
            ->add_option(
                "PRIVATE_FILE", bound_.options.operand,
                "the new file for the private key text (mode 0600; an existing file is never written "
                "over)")
            ->required()
            ->check(FileName());
        keygen_->footer(KeygenFooter());

        for (CLI::App* command : {bitanswer_, fno_, open_, keygen_}) {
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
    // The options of `place` on `command`, bound to bound_. An option that stands
    // both before and after the command is declared twice; Options() refuses it
    // given twice, in one place or both.
    void Declare(CLI::App& command, Place place) {
        for (const OptionRow& row : kOptionTable) {
            if (row.place != place) continue;
            CLI::Option* option =
                row.declare(command, bound_)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
            declared_[option->get_name()].push_back(option);
            if (&command == &main_) onMain_.push_back(option);
        }
        CLI::Option* qr = command.get_option_no_throw("--qr");
        CLI::Option* noQr = command.get_option_no_throw("--no-qr");
        if (qr != nullptr && noQr != nullptr) {
            qr->excludes(noQr);
            noQr->excludes(qr);
        }
    }

    // The first command given, or the empty text.
    std::string CommandName() const {
        for (const CLI::App* command : {bitanswer_, fno_, open_, keygen_}) {
            if (command->parsed()) return command->get_name();
        }
        return {};
    }

    // The help that explains the command line given so far.
    std::string HelpCommand() const {
        const std::string command = CommandName();
        return command.empty() ? "shortcode" : "shortcode " + command;
    }

    void RefuseRepeated() const {
        for (const std::string& name : Names().all) {
            const auto found = declared_.find(name);
            if (found == declared_.end()) continue;
            std::size_t count = 0;
            for (const CLI::Option* option : found->second) count += option->count();
            if (count > 1) throw UsageError(name + " is given more than once");
        }
    }

    ToolOptions Options() const {
        ToolOptions options = bound_.options;
        for (CLI::App* command : {open_, keygen_}) {
            if (!command->parsed()) continue;
            // Options of the build commands given before it, or after it (the parser
            // hands those on to the main command).
            for (const CLI::Option* option : onMain_) {
                if (option->count() > 0)
                    throw UsageError(option->get_name() + " belongs to bitanswer and fno, not to " +
                                     command->get_name());
            }
            if (command == keygen_ && options.operand == kStandardOutputName) {
                throw UsageError("keygen writes the private key to a file, not to standard output",
                                 "shortcode keygen");
            }
            options.command = command == open_ ? ToolCommand::Open : ToolCommand::Keygen;
            return options;
        }
        if (bitanswer_->parsed()) {
            options.command = ToolCommand::Bitanswer;
        } else if (fno_->parsed()) {
            options.command = ToolCommand::Fno;
        } else {
            throw UsageError("no command given (bitanswer, fno, open or keygen)");
        }

        RefuseRepeated();
        // Given on the main command and on the command, which the parser does not see.
        if (bound_.qr && bound_.noQr) throw UsageError("--qr and --no-qr exclude each other");
        QrOutputOptions& output = options.output;
        output.terminal = bound_.qr ? TerminalQr::On : bound_.noQr ? TerminalQr::Off : TerminalQr::Auto;
        if (!output.pngPath.empty() && output.pngPath == output.svgPath) {
            throw UsageError("--png and --svg name the same file '" + output.pngPath + "'");
        }
        if (output.ImageOnStandardOutput() && bound_.qr)
            throw UsageError("--qr draws on standard output, which the image '-' takes");
        return options;
    }

    CLI::App main_;
    CLI::App* bitanswer_ = nullptr;
    CLI::App* fno_ = nullptr;
    CLI::App* open_ = nullptr;
    CLI::App* keygen_ = nullptr;
    Bound bound_;
    std::map<std::string, std::vector<CLI::Option*>> declared_;
    std::vector<const CLI::Option*> onMain_;
};

}  // namespace

ToolOptions ParseCommandLine(int argc, const char* const* argv) { return Parser().Parse(argc, argv); }
