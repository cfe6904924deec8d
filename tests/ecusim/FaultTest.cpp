// Faults the box can be told to make, and how they are written on the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoxTestSupport.h"
#include "ecusim/FaultOption.h"

namespace ecusim::test {
namespace {

// On a freshly built fixture this read is answered "00\r".
constexpr const char* kRead = "s005200040100";
constexpr const char* kAnswer = "00\r";

// Answers to n identical reads, one string per read (empty when nothing came).
std::vector<std::string> Reads(SBoxFixture& fixture, int n) {
    std::vector<std::string> answers;
    // Each entry is everything the box had sent by the time of that read, so held answers that
    // come out later land in a later entry.
    for (int i = 0; i < n; ++i) answers.push_back(fixture.Exchange(kRead));
    return answers;
}

TEST(Faults, DropTheNextAnswers) {
    SBoxFixture fixture;
    // next counts down: the next two answers are dropped, and each drop is logged in
    // AppliedFaults.
    fixture.box.Faults().drop.next = 2;
    EXPECT_EQ(Reads(fixture, 4), (std::vector<std::string>{"", "", kAnswer, kAnswer}));
    EXPECT_EQ(fixture.box.AppliedFaults(), (std::vector<EFault>{EFault::Drop, EFault::Drop}));
}

TEST(Faults, DropAnswerNumberK) {
    SBoxFixture fixture;
    fixture.box.Faults().drop.at = 3;
    // Answers are counted over every command that has one; writes do not count.
    fixture.Exchange("q");
    fixture.Exchange("s00560004020001");
    EXPECT_EQ(Reads(fixture, 3), (std::vector<std::string>{kAnswer, "", kAnswer}));
    EXPECT_EQ(fixture.box.AnswerCount(), 4u);
}

TEST(Faults, GarbledAnswersHaveTheWrongLengthAndANonHexCharacter) {
    SBoxFixture fixture;
    fixture.box.Faults().garble.next = 1;
    // The normal answer is eight hex digits and a carriage return. The garbled one is one
    // character short and holds a character outside 0-9a-f.
    const std::string garbled = fixture.Exchange("s005000040100");
    ASSERT_EQ(garbled.size(), 8u);  // 7 characters and the carriage return
    EXPECT_EQ(garbled.back(), '\r');
    EXPECT_NE(garbled.substr(0, 7).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(fixture.Exchange("s005000040100"), "00000000\r");
}

TEST(Faults, LateAnswersHoldBackWhatFollows) {
    SBoxFixture fixture;
    // The late answer is held for 0.2 s on the fake clock. The answer to "c" waits behind it, and
    // both arrive together and in order once 0.2 s has passed, not at 0.199 s.
    fixture.box.Faults().late.next = 1;
    fixture.box.Faults().lateSeconds = 0.2;
    EXPECT_EQ(fixture.Exchange(kRead), "");
    EXPECT_TRUE(fixture.box.HasPendingOutput());
    EXPECT_EQ(fixture.Exchange("c"), "");  // queued behind the late answer, as on a line
    fixture.clock.Step(0.199);
    EXPECT_EQ(fixture.box.TakeOutput(), "");
    ASSERT_TRUE(fixture.box.NextDueTime().has_value());
    fixture.clock.Step(0.001);
    EXPECT_EQ(fixture.box.TakeOutput(), std::string(kAnswer) + "1000kbps\r");
    EXPECT_FALSE(fixture.box.HasPendingOutput());
    EXPECT_FALSE(fixture.box.NextDueTime().has_value());
}

TEST(Faults, StallLastsUntilTheParserReset) {
    SBoxFixture fixture;
    // Answer 1 is normal. From answer 2 on nothing comes back, and the stall does not wear off by
    // itself.
    fixture.box.Faults().stall.at = 2;
    EXPECT_EQ(Reads(fixture, 1), (std::vector<std::string>{kAnswer}));
    EXPECT_EQ(Reads(fixture, 3), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(fixture.box.Stalled());
    // A stalled box takes nothing in: this write is lost.
    fixture.Exchange("s00560004010011");
    EXPECT_EQ(fixture.Exchange("q"), "");
    // The same 0x18-and-NULs reset as in the input tests ends the stall. The next read gives "00",
    // which shows that the write sent during the stall was never applied.
    fixture.box.Receive(std::string("\x18") + std::string(995, '\0'));
    EXPECT_FALSE(fixture.box.Stalled());
    EXPECT_EQ(Reads(fixture, 1), (std::vector<std::string>{kAnswer}));
}

TEST(Faults, VanishedBoxIsGoneForGood) {
    SBoxFixture fixture;
    // The first read's answer is held late. The second read reaches vanish.at, the held answer is
    // discarded with the box, and nothing comes out even after a clock step, new input or a direct
    // Emit.
    fixture.box.Faults().vanish.at = 2;
    fixture.box.Faults().late.next = 1;
    EXPECT_EQ(fixture.Exchange(kRead), "");  // late: still on its way when the box vanishes
    EXPECT_FALSE(fixture.box.Vanished());
    EXPECT_EQ(fixture.Exchange(kRead), "");
    EXPECT_TRUE(fixture.box.Vanished());
    EXPECT_FALSE(fixture.box.HasPendingOutput());
    fixture.clock.Step(1.0);
    fixture.box.Receive(std::string("\x18\rG\rq\r"));
    EXPECT_EQ(fixture.box.TakeOutput(), "");
    fixture.box.Emit("05\r");
    EXPECT_FALSE(fixture.box.HasPendingOutput());
}

TEST(Faults, UnpluggedBoxComesBackRestartedWithTheEcuMemoryKept) {
    SBoxFixture fixture;
    // The write has no answer and the read is answer 1 ("42"). "c" is answer 2, which triggers the
    // unplug, and its answer is lost.
    fixture.box.Faults().unplug.at = 2;
    fixture.Exchange("s00560004010042");
    EXPECT_EQ(Reads(fixture, 1), (std::vector<std::string>{"42\r"}));
    EXPECT_EQ(fixture.Exchange("c"), "");  // the answer goes with the box
    EXPECT_TRUE(fixture.box.Unplugged());
    EXPECT_EQ(fixture.box.Unplugs(), 1u);
    // Off the line: nothing is taken in, nothing comes out.
    fixture.box.Receive("s00560004010011\r");
    EXPECT_EQ(fixture.Exchange("q"), "");
    fixture.box.Emit("05\r");
    EXPECT_FALSE(fixture.box.HasPendingOutput());

    fixture.box.PlugIn();
    EXPECT_FALSE(fixture.box.Unplugged());
    EXPECT_FALSE(fixture.box.Relaying());  // a box that was off the line waits for "G" again
    // Before "G" is sent again, "c" is still answered even though the box is not relaying.
    EXPECT_EQ(fixture.Exchange("c"), "1000kbps\r");
    fixture.box.Receive("G\r");
    EXPECT_EQ(Reads(fixture, 1), (std::vector<std::string>{"42\r"}));
    EXPECT_EQ(fixture.box.AppliedFaults(), (std::vector<EFault>{EFault::Unplug}));
}

TEST(Faults, ResetByteGoesInFrontOfTheAnswer) {
    SBoxFixture fixture;
    fixture.box.Faults().reset.next = 1;
    // The reset fault puts a 0x18 byte in front of one answer only.
    EXPECT_EQ(fixture.Exchange(kRead), std::string("\x18") + kAnswer);
    EXPECT_EQ(fixture.Exchange(kRead), kAnswer);
}

TEST(Faults, EveryAnswerRuleNeverRunsOut) {
    SBoxFixture fixture;
    // kEveryAnswer is never counted down, so the rule drops every answer and still holds the same
    // value afterwards.
    fixture.box.Faults().drop.next = SFaultRule::kEveryAnswer;
    EXPECT_EQ(Reads(fixture, 5), (std::vector<std::string>(5, "")));
    EXPECT_EQ(fixture.box.Faults().drop.next, SFaultRule::kEveryAnswer);
}

TEST(Faults, GarblingIsReproducibleForASeed) {
    // Two boxes built with the same seed must garble three answers into identical text.
    auto garbled = [](std::uint32_t seed) {
        SBoxConfig config;
        config.seed = seed;
        SBoxFixture fixture(config);
        fixture.box.Faults().garble.next = 3;
        std::string all;
        for (int i = 0; i < 3; ++i) all += fixture.Exchange("s00530004010010");
        return all;
    };
    EXPECT_EQ(garbled(5), garbled(5));
}

struct SOptionCase {
    const char* text;
    SFaultPlan expected;
};

// Builds an expected plan by applying a captureless lambda, which converts to the function
// pointer, to a default plan.
SFaultPlan Plan(void (*edit)(SFaultPlan&)) {
    SFaultPlan plan;
    edit(plan);
    return plan;
}

// Rules are compared only on next and at.
bool SameRule(const SFaultRule& a, const SFaultRule& b) { return a.next == b.next && a.at == b.at; }

// A bare name arms the rule for the next answer. ":n" sets a count, ":@k" sets the answer number,
// and "all" means every answer. Times take an ms or s suffix: "late:2" is a count, while
// "late:200ms" is a delay. "vanish-after:n" sets at to n+1, so 4 gives 5 and 0 gives 1.
const SOptionCase kOptionCases[] = {
    {"drop", Plan([](SFaultPlan& p) { p.drop.next = 1; })},
    {"drop:3", Plan([](SFaultPlan& p) { p.drop.next = 3; })},
    {"garble:@7", Plan([](SFaultPlan& p) { p.garble.at = 7; })},
    {"stall", Plan([](SFaultPlan& p) { p.stall.next = 1; })},
    {"reset:all", Plan([](SFaultPlan& p) { p.reset.next = SFaultRule::kEveryAnswer; })},
    {"vanish-after:4", Plan([](SFaultPlan& p) { p.vanish.at = 5; })},
    {"vanish-after:0", Plan([](SFaultPlan& p) { p.vanish.at = 1; })},
    {"late:200ms", Plan([](SFaultPlan& p) {
         p.late.next = 1;
         p.lateSeconds = 0.2;
     })},
    {"late:1.5s,@3", Plan([](SFaultPlan& p) {
         p.late.at = 3;
         p.lateSeconds = 1.5;
     })},
    {"late:2", Plan([](SFaultPlan& p) { p.late.next = 2; })},
    {"unplug", Plan([](SFaultPlan& p) { p.unplug.next = 1; })},
    {"unplug:300ms,@3", Plan([](SFaultPlan& p) {
         p.unplug.at = 3;
         p.unplugSeconds = 0.3;
     })},
    {"no-ack", Plan([](SFaultPlan& p) { p.noHeaderAck.next = 1; })},
    {"garble-frame:@7", Plan([](SFaultPlan& p) { p.garbleFrame.at = 7; })},
    {"vanish-at-frame:@100", Plan([](SFaultPlan& p) { p.vanishAtFrame.at = 100; })},
};

TEST(FaultOptions, Table) {
    // Each option is applied to a fresh plan and must return an empty message. Every rule and both
    // times are compared, so an option that touched another field would fail.
    for (const SOptionCase& option : kOptionCases) {
        SCOPED_TRACE(option.text);
        SFaultPlan plan;
        ASSERT_EQ(ApplyFaultOption(option.text, plan), "");
        const SFaultPlan& expected = option.expected;
        EXPECT_TRUE(SameRule(plan.drop, expected.drop));
        EXPECT_TRUE(SameRule(plan.garble, expected.garble));
        EXPECT_TRUE(SameRule(plan.late, expected.late));
        EXPECT_TRUE(SameRule(plan.stall, expected.stall));
        EXPECT_TRUE(SameRule(plan.vanish, expected.vanish));
        EXPECT_TRUE(SameRule(plan.reset, expected.reset));
        EXPECT_TRUE(SameRule(plan.unplug, expected.unplug));
        EXPECT_TRUE(SameRule(plan.noHeaderAck, expected.noHeaderAck));
        EXPECT_TRUE(SameRule(plan.garbleFrame, expected.garbleFrame));
        EXPECT_TRUE(SameRule(plan.vanishAtFrame, expected.vanishAtFrame));
        EXPECT_DOUBLE_EQ(plan.lateSeconds, expected.lateSeconds);
        EXPECT_DOUBLE_EQ(plan.unplugSeconds, expected.unplugSeconds);
    }
}

TEST(FaultOptionErrors, BadTextLeavesThePlanAlone) {
    // The rejected forms include zero or negative counts and times, junk or missing values, too
    // many or repeated parts, a huge count or time, and a time where the rule takes none
    // ("drop:200ms").
    for (const char* text : {"", "fly", "drop:", "drop:0", "drop:-1", "drop:x", "drop:@0", "drop:2,3",
                             "late:-5ms", "late:99999s", "vanish-after", "vanish-after:x", "drop:99999999999",
                             "late:10ms,20ms,3", "unplug:", "unplug:-1s", "drop:200ms"}) {
        SFaultPlan plan;
        EXPECT_NE(ApplyFaultOption(text, plan), "") << text;
        // Besides a non-empty message, the plan must be left with none of these four rules armed.
        EXPECT_FALSE(plan.drop.Armed() || plan.late.Armed() || plan.vanish.Armed() || plan.unplug.Armed())
            << text;
    }
}

}  // namespace
}  // namespace ecusim::test
