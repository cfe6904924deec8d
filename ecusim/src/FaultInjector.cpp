/*
 * Decides, answer by answer, which planned faults apply, and garbles answers. A rule hits at one
 * fixed answer number, or on every check while its next counter is above zero. Decide checks all
 * seven answer rules, so each counted rule loses one count per answer. Garble draws positions from
 * a seeded xorshift generator, so the same seed replays the same garbling.
 */
#include "FaultInjector.h"

namespace ecusim {

CFaultInjector::CFaultInjector(std::uint32_t seed) : state_(0x9E3779B97F4A7C15ULL ^ seed) {}

bool CFaultInjector::Hits(SFaultRule& rule, std::uint64_t answerNumber) {
    bool hit = false;
    // An at of 0 means no fixed answer. When the fixed answer and a counted hit coincide, they
    // give one hit but still use up a count.
    if (rule.at != 0 && rule.at == answerNumber) hit = true;
    if (rule.next != 0) {
        // An "every answer" rule (the largest count) never runs out.
        if (rule.next != SFaultRule::kEveryAnswer) --rule.next;
        hit = true;
    }
    return hit;
}

SFaultHits CFaultInjector::Decide(SFaultPlan& plan, std::uint64_t answerNumber) {
    SFaultHits hits;
    hits.vanish = Hits(plan.vanish, answerNumber);
    hits.stall = Hits(plan.stall, answerNumber);
    hits.drop = Hits(plan.drop, answerNumber);
    hits.garble = Hits(plan.garble, answerNumber);
    hits.late = Hits(plan.late, answerNumber);
    hits.reset = Hits(plan.reset, answerNumber);
    hits.unplug = Hits(plan.unplug, answerNumber);
    return hits;
}

std::uint32_t CFaultInjector::NextRandom() {
    // xorshift64*: reproducible for a given seed, good enough to pick a position.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::uint32_t>((state_ * 0x2545F4914F6CDD1DULL) >> 32);
}

std::string CFaultInjector::Garble(const std::string& answer) {
    static constexpr char kNotHex[] = "ghjkmnpqrstuvwxyz";
    std::string garbled = answer;
    // The last character is dropped first. "1A2B" becomes "1A2", then one of those three
    // characters is replaced; a one-character answer ends up empty.
    if (!garbled.empty()) garbled.pop_back();
    if (!garbled.empty()) {
        const std::size_t position = NextRandom() % garbled.size();
        garbled[position] = kNotHex[NextRandom() % (sizeof(kNotHex) - 1)];
    }
    return garbled;
}

}  // namespace ecusim
