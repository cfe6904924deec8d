/*
 * Parses a fault option, "kind" or "kind:arguments", into the matching rule of an SFaultPlan. It
 * returns an empty string on success and an error text otherwise. Arguments are comma-separated:
 * at most one count (N, all or @N), plus one duration for late and unplug. Without a count the
 * rule hits the next answer once. The plan changes only after the whole text parses, and only the
 * fields given are overwritten.
 */
#include "ecusim/FaultOption.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace ecusim {

namespace {
std::optional<std::uint64_t> ParseCount(std::string_view text) {
    std::uint64_t value = 0;
    if (text.empty()) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits. No sign is accepted, "12x" fails the end check, and values
    // past 2^64 - 1 report an error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "200ms", "0.5s", "2s"; at most an hour.
std::optional<double> ParseDuration(std::string_view text) {
    double scale = 0;
    // "ms" is tested before "s" because every text ending in "ms" also ends in "s".
    if (text.ends_with("ms")) {
        scale = 0.001;
        text.remove_suffix(2);
    } else if (text.ends_with("s")) {
        scale = 1.0;
        text.remove_suffix(1);
    } else {
        return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    value *= scale;
    // Example: "0.5s" gives 0.5 and "200ms" gives 0.2. "4000s" exceeds the hour and fails, as does
    // a negative such as "-1s".
    if (!std::isfinite(value) || value < 0 || value > 3600) return std::nullopt;
    return value;
}

// Empty parts are kept. "1,,2" gives three parts with an empty middle one, and a trailing comma
// gives an empty last part; either then fails the count parse.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + 1);
    }
    return parts;
}
}  // namespace

std::string ApplyFaultOption(std::string_view text, SFaultPlan& plan) {
    const auto colon = text.find(':');
    const std::string_view kind = text.substr(0, colon);
    const std::string_view arguments =
        colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    const std::string bad = "bad fault \"" + std::string(text) + "\"";

    if (kind == "vanish-after") {
        const auto count = ParseCount(arguments);
        // vanish-after:N hits the answer after the first N, so at = N + 1. The UINT64_MAX check
        // stops that addition from wrapping to 0, which would mean no fixed answer.
        if (!count || *count >= UINT64_MAX) return bad + ": expected vanish-after:N";
        plan.vanish.at = *count + 1;
        return {};
    }

    SFaultRule* rule = nullptr;
    if (kind == "drop")
        rule = &plan.drop;
    else if (kind == "garble")
        rule = &plan.garble;
    else if (kind == "late")
        rule = &plan.late;
    else if (kind == "stall")
        rule = &plan.stall;
    else if (kind == "vanish")
        rule = &plan.vanish;
    else if (kind == "reset")
        rule = &plan.reset;
    else if (kind == "unplug")
        rule = &plan.unplug;
    else if (kind == "no-ack")
        rule = &plan.noHeaderAck;
    else if (kind == "garble-frame")
        rule = &plan.garbleFrame;
    else if (kind == "vanish-at-frame")
        rule = &plan.vanishAtFrame;
    else if (kind == "cut-chunk")
        rule = &plan.cutChunk;
    else if (kind == "no-file-done")
        rule = &plan.noFileDone;
    else if (kind == "bad-file-done")
        rule = &plan.badFileDone;
    if (rule == nullptr) return bad + ": unknown kind";
    // A bare kind is accepted, but "kind:" with nothing after it is rejected.
    if (colon != std::string_view::npos && arguments.empty()) return bad + ": nothing after the colon";

    SFaultRule result;
    const bool takesDelay = kind == "late" || kind == "unplug";
    std::optional<double> delay;
    bool counted = false;
    if (!arguments.empty()) {
        for (std::string_view part : Split(arguments, ',')) {
            // For late and unplug, the first part that parses as a duration becomes the delay, in
            // either order with the count. A second duration falls through to the count parse and
            // fails.
            if (takesDelay && !delay) {
                if ((delay = ParseDuration(part))) continue;
            }
            if (counted) return bad;
            counted = true;
            if (part == "all") {
                result.next = SFaultRule::kEveryAnswer;
            } else if (part.starts_with('@')) {
                const auto at = ParseCount(part.substr(1));
                if (!at || *at == 0) return bad + ": answer numbers count from 1";
                result.at = *at;
            } else {
                const auto count = ParseCount(part);
                // kEveryAnswer is reserved for "all", so a numeric count must stay below it.
                if (!count || *count == 0 || *count >= SFaultRule::kEveryAnswer)
                    return bad + ": expected a count";
                result.next = static_cast<std::uint32_t>(*count);
            }
        }
    }
    // An @N given alone leaves next untouched, so any earlier count on the rule survives.
    if (!counted) result.next = 1;
    // The delay is stored in the plan rather than the rule, so it applies to every hit of that
    // kind.
    if (delay) (kind == "late" ? plan.lateSeconds : plan.unplugSeconds) = *delay;
    if (result.next != 0) rule->next = result.next;
    if (result.at != 0) rule->at = result.at;
    return {};
}

}  // namespace ecusim
