/*
 * Reads the arguments once, from left to right, into option values, switches and positional
 * arguments, and stops at the first error. The argument after a valued option is always taken as
 * its value, even if it starts with "-". If a valued option is repeated, the last value wins.
 */
#include "cli/cli_args.h"

namespace mireva::cli {

bool CliArgs::parse(const std::vector<std::string>& args, const std::set<std::string>& valued,
                    const std::set<std::string>& flags, std::string& error, size_t maxPositionals) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (valued.count(a)) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            values_[a] = args[++i];
        } else if (flags.count(a)) {
            flags_.insert(a);
        } else if (!a.empty() && a[0] != '-' && positionals_.size() < maxPositionals) {
            positionals_.push_back(a);
        } else {
            error = "unknown argument: " + a;
            return false;
        }
    }
    return true;
}

std::optional<std::string> CliArgs::value(const std::string& name) const {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

}  // namespace mireva::cli
