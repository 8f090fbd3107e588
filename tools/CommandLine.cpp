#include "CommandLine.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ToolError.h"

namespace {

// Which commands accept an option.
enum class Scope { BuildCommands, Fno };

enum class OptionId { Return, Qr, NoQr, Png, Svg, ModuleSize, Margin, Ec, RequestCode, LicenseCode, MachineId, ProductName };

struct KnownOption {
    const char* name;
    OptionId id;
    Scope scope;
    bool takesValue;
};

constexpr KnownOption kOptions[] = {
    {"--return", OptionId::Return, Scope::BuildCommands, false},
    {"--qr", OptionId::Qr, Scope::BuildCommands, false},
    {"--no-qr", OptionId::NoQr, Scope::BuildCommands, false},
    {"--png", OptionId::Png, Scope::BuildCommands, true},
    {"--svg", OptionId::Svg, Scope::BuildCommands, true},
    {"--module-size", OptionId::ModuleSize, Scope::BuildCommands, true},
    {"--margin", OptionId::Margin, Scope::BuildCommands, true},
    {"--ec", OptionId::Ec, Scope::BuildCommands, true},
    {"--request-code", OptionId::RequestCode, Scope::Fno, true},
    {"--license-code", OptionId::LicenseCode, Scope::Fno, true},
    {"--machine-id", OptionId::MachineId, Scope::Fno, true},
    {"--product-name", OptionId::ProductName, Scope::Fno, true},
};

constexpr int kLargestModuleSize = 40;
constexpr int kLargestMargin = 40;

const KnownOption* FindOption(const std::string& name) {
    for (const KnownOption& known : kOptions) {
        if (name == known.name) return &known;
    }
    return nullptr;
}

int BoundedNumber(const std::string& option, const std::string& text, int lowest, int highest) {
    const bool digitsOnly = !text.empty() && text.size() <= 3 &&
                            std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
    const int value = digitsOnly ? std::stoi(text) : -1;
    if (value < lowest || value > highest) {
        throw UsageError(option + " needs a whole number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest) + ", not '" + text + "'");
    }
    return value;
}

char ErrorCorrectionLevel(const std::string& text) {
    const std::string levels = "LMQH";
    if (text.size() == 1) {
        const char level = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        if (levels.find(level) != std::string::npos) return level;
    }
    throw UsageError("--ec needs one of L, M, Q or H, not '" + text + "'");
}

void SetOnce(std::optional<std::string>& slot, const std::string& option, const std::string& value) {
    if (slot) throw UsageError(option + " is given more than once");
    slot = value;
}

void SetPathOnce(std::string& slot, const std::string& option, const std::string& value) {
    if (value.empty()) throw UsageError(option + " needs a file name");
    if (!slot.empty()) throw UsageError(option + " is given more than once");
    slot = value;
}

void Apply(ToolOptions& options, const KnownOption& known, const std::string& value) {
    QrOutputOptions& output = options.output;
    switch (known.id) {
        case OptionId::Return: options.returnRequest = true; break;
        case OptionId::Qr: output.terminal = TerminalQr::On; break;
        case OptionId::NoQr: output.terminal = TerminalQr::Off; break;
        case OptionId::Png: SetPathOnce(output.pngPath, known.name, value); break;
        case OptionId::Svg: SetPathOnce(output.svgPath, known.name, value); break;
        case OptionId::ModuleSize: output.moduleSize = BoundedNumber(known.name, value, 1, kLargestModuleSize); break;
        case OptionId::Margin: output.margin = BoundedNumber(known.name, value, 0, kLargestMargin); break;
        case OptionId::Ec: output.errorCorrection = ErrorCorrectionLevel(value); break;
        case OptionId::RequestCode: SetOnce(options.requestCode, known.name, value); break;
        case OptionId::LicenseCode: SetOnce(options.licenseCode, known.name, value); break;
        case OptionId::MachineId: SetOnce(options.machineId, known.name, value); break;
        case OptionId::ProductName: SetOnce(options.productName, known.name, value); break;
    }
}

ToolCommand CommandNamed(const std::string& name) {
    if (name == "bitanswer") return ToolCommand::Bitanswer;
    if (name == "fno") return ToolCommand::Fno;
    if (name == "open") return ToolCommand::Open;
    throw UsageError("unknown command '" + name + "' (commands: bitanswer, fno, open)");
}

const char* CommandName(ToolCommand command) {
    switch (command) {
        case ToolCommand::Bitanswer: return "bitanswer";
        case ToolCommand::Fno: return "fno";
        case ToolCommand::Open: return "open";
        default: return "shortcode";
    }
}

void CheckScope(ToolCommand command, const KnownOption& known) {
    if (known.scope == Scope::Fno && command != ToolCommand::Fno) {
        throw UsageError(std::string(known.name) + " belongs to the fno command, not to " + CommandName(command));
    }
    if (known.scope == Scope::BuildCommands && command == ToolCommand::Open) {
        throw UsageError(std::string(known.name) + " belongs to bitanswer and fno, not to open");
    }
}

void TakeOneOperand(ToolOptions& options, const std::vector<std::string>& operands, const char* what) {
    const std::string command = CommandName(options.command);
    if (operands.empty()) throw UsageError(command + " needs " + what + " (or '-' to read it from standard input)");
    if (operands.size() > 1) {
        throw UsageError(command + " takes one operand but was given " + std::to_string(operands.size()) +
                         " (quote a text that holds spaces)");
    }
    options.operand = operands.front();
}

void CheckFnoOptions(const ToolOptions& options, const std::vector<std::string>& operands) {
    if (!operands.empty()) {
        throw UsageError("fno takes no operand ('" + operands.front() +
                         "'); its values come with --request-code, --license-code, --machine-id, --product-name");
    }
    std::string missing;
    const std::pair<const std::optional<std::string>*, const char*> required[] = {
        {&options.requestCode, "--request-code"},
        {&options.licenseCode, "--license-code"},
        {&options.machineId, "--machine-id"},
        {&options.productName, "--product-name"},
    };
    for (const auto& [value, name] : required) {
        if (*value) continue;
        if (!missing.empty()) missing += ", ";
        missing += name;
    }
    if (!missing.empty()) throw UsageError("fno is missing " + missing + " (an empty value is given as \"\")");
}

}  // namespace

ToolOptions ParseCommandLine(int argc, const char* const* argv) {
    ToolOptions options;
    bool commandSeen = false;
    bool optionsEnded = false;
    std::vector<std::string> operands;
    std::vector<const KnownOption*> given;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool looksLikeOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!looksLikeOption) {
            if (commandSeen) {
                operands.push_back(arg);
            } else {
                options.command = CommandNamed(arg);
                commandSeen = true;
            }
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            options.command = ToolCommand::Help;
            return options;
        }
        if (arg == "--version") {
            options.command = ToolCommand::Version;
            return options;
        }

        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const KnownOption* known = FindOption(name);
        if (known == nullptr) {
            throw UsageError("unknown option '" + name + "' (put '--' before an operand that begins with '-')");
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!known->takesValue) throw UsageError(name + " takes no value");
            value = arg.substr(equals + 1);
        } else if (known->takesValue) {
            if (i + 1 >= argc) throw UsageError(name + " needs a value");
            value = argv[++i];
        }
        Apply(options, *known, value);
        given.push_back(known);
    }

    if (!commandSeen) throw UsageError("no command given (bitanswer, fno or open)");
    for (const KnownOption* known : given) CheckScope(options.command, *known);
    switch (options.command) {
        case ToolCommand::Bitanswer: TakeOneOperand(options, operands, "a REQUEST text"); break;
        case ToolCommand::Open: TakeOneOperand(options, operands, "a request ADDRESS or request data"); break;
        case ToolCommand::Fno: CheckFnoOptions(options, operands); break;
        default: break;
    }
    return options;
}
