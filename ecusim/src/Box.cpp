/*
 * Simulates a box with its ECU behind it. Bytes from the host go through Receive into the line
 * assembler, and each finished line is dispatched to the registered command handlers. Each answer
 * then passes through the fault plan and is queued with a due time, and TakeOutput hands out what
 * has come due. SImpl owns all the shared state: ECU memory, session, boot loader, logger, file
 * storage and the output queue. Advance and Drive move the driving model, refresh the live values
 * in memory, and feed both recorders.
 */
#include "ecusim/Box.h"

#include <algorithm>
#include <ctime>
#include <deque>

#include "BootLoader.h"
#include "CommandDispatcher.h"
#include "EcuImage.h"
#include "EngineCalibration.h"
#include "FaultInjector.h"
#include "FileCommands.h"
#include "LineAssembler.h"
#include "LiveValues.h"
#include "LogFileStore.h"
#include "LogRecorder.h"
#include "LoggerCommands.h"
#include "LoggerRecorder.h"
#include "MemoryCommands.h"
#include "SBoxSession.h"
#include "SessionCommands.h"
#include "common/DrivingModel.h"

namespace ecusim {

namespace {
// Upper bound in seconds on one Advance step, on the logger pre-fill and on the delay of a late
// answer, so an absurd value cannot stall the box for hours.
constexpr double kMaxAdvanceSeconds = 3600.0;

// What the ECU reports before the car first moves: engine idling, battery charged.
common::SDriveState IdleState() {
    // Written to memory by the constructor, so live-data reads before any Advance see a plausible
    // idle engine rather than zeros.
    common::SDriveState state;
    state.engineRpm = 1100;
    state.batteryV = 13.8;
    state.waterTempC = 25;
    state.oilTempC = 23;
    state.manifoldKPa = 35;
    return state;
}
}  // namespace

// Members are built in declaration order, and several handlers hold references to earlier members.
// Reordering the member list below can hand a handler an unbuilt object.
struct CBox::SImpl {
    explicit SImpl(const SBoxConfig& configIn)
        : config(configIn),
          assembler(configIn.maxLineLength),
          injector(configIn.seed),
          memoryCommands(memory, [this] { return session.EcuAnswers(); }),
          sessionCommands(session, memory),
          bootLoader(memory, session, faults, injector, configIn.programmingGuard,
                     [this](std::string line, std::chrono::steady_clock::time_point due) {
                         // Announcements from the boot loader get the same carriage return the box
                         // adds to ordinary answers.
                         line.push_back('\r');
                         Queue(std::move(line), due);
                     }),
          logger([this] { return clock(); }),
          logStore(configIn.logFilesPath),
          fileCommands(logStore, faults),
          recorder(logStore) {
        // Copied into the session after the boot loader is built, which has already set the
        // session's ecuRunning flag.
        session.requireGo = config.requireGo;
        session.canBitRateCode = config.canBitRateCode;
        session.ecuCanBitRateCode = config.ecuCanBitRateCode;
        session.identity = config.identity;
        session.echoIdentity = config.echoIdentity;
        BuildEcuImage(config, memory);
        // Order of registration matters. As the boot loader's Register and RegisterRecorder note,
        // handlers added later see a shared prefix first.
        memoryCommands.Register(dispatcher);
        sessionCommands.Register(dispatcher);
        bootLoader.Register(dispatcher);
        logger.Register(dispatcher);
        fileCommands.Register(dispatcher);
        RegisterRecorder();
        // Set here, before anything that reads the clock runs. The logger's clock lambda only
        // calls through this, so it picks up this clock or a later SetClock one.
        clock = [] { return std::chrono::steady_clock::now(); };
        ShowState(IdleState());
        if (config.loggerPrefillSeconds > 0)
            loggerRecorder.PreFill(std::min(config.loggerPrefillSeconds, kMaxAdvanceSeconds),
                                   [this](double s) { return Drive(s); });
    }

    // The model's state passes through the RAM calibration before it reaches the live values, so
    // calibration writes change what the host reads.
    void ShowState(const common::SDriveState& modelState) {
        // The engine runs as the calibration in RAM says.
        const common::SDriveState state = CEngineCalibration(memory, kRamCalibration).Apply(modelState);
        WriteLiveValues(state, memory);
        const auto inputs = AnalogueInputs(state);
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // Channels a test fixed with SetAnalogueInput keep their value. Only the others follow
            // the model.
            if (!session.analogueFixed[i]) session.analogue[i] = inputs[i];
        }
    }

    void Advance(double seconds) {
        // Runs even for zero or negative seconds, so a guard window that has ended still starts
        // the program.
        bootLoader.Tick(clock());
        // Written as a negation so NaN is also rejected.
        if (!(seconds > 0)) return;
        // While the logger runs the car moves in the logger's steps, each one recorded.
        loggerRecorder.Advance(std::min(seconds, kMaxAdvanceSeconds),
                               logger.Status() == CLoggerCommands::kLogging && session.ecuRunning,
                               logger.Block(), [this](double s) { return Drive(s); });
    }

    // Returns the model's lap number so the logger recorder can mark each new lap.
    int Drive(double seconds) {
        // Made on first use: most boxes in tests never drive, and the circuit takes a while to plan.
        if (!model) model.emplace(config.seed);
        if (seconds > 0) model->Step(seconds);
        ShowState(model->State());
        recorder.Sample(model->State(), seconds);
        return model->State().lap;
    }

    // Seen before the logger's own handlers (which then act on the same line): a run that starts
    // is recorded, and one that stops is written to the file storage.
    void RegisterRecorder() {
        dispatcher.Add("ST", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
            const auto status = logger.Status();
            // Only the exact command from a configured or stopped logger starts a recording; a
            // longer line starting with ST does not. Returning nullopt lets the logger's own
            // handler answer the same line.
            if (line == "ST" &&
                (status == CLoggerCommands::kConfigured || status == CLoggerCommands::kStopped))
                recorder.Start(static_cast<std::int32_t>(std::time(nullptr)));
            return std::nullopt;
        });
        dispatcher.Add("SP", [this](std::string_view line) -> std::optional<CBox::SAnswer> {
            if (line == "SP" && logger.Status() == CLoggerCommands::kLogging) recorder.Stop(nullptr);
            return std::nullopt;
        });
    }

    void Queue(std::string bytes, std::chrono::steady_clock::time_point due) {
        // A vanished or unplugged box produces no output at all, including boot loader
        // announcements and Emit calls.
        if (vanished || unplugged || bytes.empty()) return;
        output.push_back({due, std::move(bytes)});
    }

    void Vanish() {
        vanished = true;
        output.clear();
    }

    void HandleLine(std::string line) {
        if (line.empty()) return;  // a bare carriage return is no command
        // Every non-empty line is kept, even while stalled, so tests can see what reached a box
        // that does not answer.
        received.push_back(line);
        if (stalled) return;
        bootLoader.Tick(clock());
        const auto answer = dispatcher.Dispatch(received.back());
        // A frame fault in the boot loader takes priority over its answer, and it uses no answer
        // number.
        if (bootLoader.VanishRequested()) {
            applied.push_back(EFault::Vanish);
            Vanish();
            return;
        }
        // Only answered lines count toward answerCount. Fault rules planned for answer K therefore
        // skip silent commands.
        if (!answer || !answer->answered) return;

        // Answers are counted from 1, as fault rules written as at expect.
        const std::uint64_t number = ++answerCount;
        const SFaultHits hits = injector.Decide(faults, number);
        auto note = [this](bool hit, EFault fault) {
            if (hit) applied.push_back(fault);
        };
        note(hits.vanish, EFault::Vanish);
        note(hits.stall, EFault::Stall);
        note(hits.drop, EFault::Drop);
        note(hits.garble, EFault::Garble);
        note(hits.late, EFault::Late);
        note(hits.reset, EFault::Reset);
        note(hits.unplug, EFault::Unplug);
        // Precedence when several rules hit at once is vanish, then unplug, then stall, then drop.
        // All hits are still recorded in applied.
        if (hits.vanish) {
            Vanish();
            return;
        }
        if (hits.unplug) {
            unplugged = true;
            ++unplugs;
            // Anything already queued is lost with the unplug, as on a pulled cable.
            output.clear();
            return;
        }
        if (hits.stall) {
            stalled = true;
            return;
        }
        if (hits.drop) return;

        // Garbling happens before the carriage return is added, so the line end survives. Raw
        // answers get no carriage return at all.
        std::string bytes = hits.garble ? injector.Garble(answer->line) : answer->line;
        if (!answer->raw) bytes.push_back('\r');
        if (hits.reset) bytes.insert(bytes.begin(), '\x18');
        auto due = clock();
        // With lateSeconds 0.2 the answer becomes due 200 ms after now. Anything queued behind it
        // then waits too, since TakeOutput is strict FIFO.
        if (hits.late && faults.lateSeconds > 0) {
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(std::min(faults.lateSeconds, kMaxAdvanceSeconds)));
        }
        Queue(std::move(bytes), due);
    }

    // A restarted box starts with no relay, no pause, no stall and an empty parser. Any
    // half-received line is discarded, but ECU memory and answerCount carry over.
    void PlugIn() {
        if (!unplugged) return;
        unplugged = false;
        stalled = false;
        paused = false;
        session.relaying = false;
        assembler = CLineAssembler(config.maxLineLength);
        output.clear();
    }

    void Receive(std::string_view bytes) {
        if (vanished || unplugged) return;
        // The event buffer is reused between calls to avoid reallocating it for every chunk.
        events.clear();
        assembler.Feed(bytes, events);
        for (auto& event : events) {
            // A line in this same chunk may have vanished or unplugged the box. The events after
            // it are then discarded unseen.
            if (vanished || unplugged) return;
            switch (event.kind) {
                case CLineAssembler::SEvent::EKind::Line:
                    HandleLine(std::move(event.line));
                    break;
                case CLineAssembler::SEvent::EKind::ParserReset:
                    // A parser reset byte is the only way out of a stall.
                    stalled = false;
                    break;
                case CLineAssembler::SEvent::EKind::XOff:
                    paused = true;
                    break;
                case CLineAssembler::SEvent::EKind::XOn:
                    paused = false;
                    break;
            }
        }
    }

    struct SPending {
        std::chrono::steady_clock::time_point due;
        std::string bytes;
    };

    SBoxConfig config;
    SBoxSession session;
    CEcuMemory memory;
    CLineAssembler assembler;
    CCommandDispatcher dispatcher;
    CFaultInjector injector;
    SFaultPlan faults;
    std::optional<common::CDrivingModel> model;
    CMemoryCommands memoryCommands;
    CSessionCommands sessionCommands;
    CBootLoader bootLoader;
    CLoggerCommands logger;
    CLogFileStore logStore;
    CFileCommands fileCommands;
    CLogRecorder recorder;
    CLoggerRecorder loggerRecorder{memory};
    Clock clock;
    std::deque<SPending> output;
    std::vector<CLineAssembler::SEvent> events;
    std::vector<std::string> received;
    std::vector<EFault> applied;
    std::uint64_t answerCount = 0;
    bool vanished = false;
    bool unplugged = false;
    std::uint32_t unplugs = 0;
    bool stalled = false;
    bool paused = false;
};

CBox::CBox(const SBoxConfig& config) : impl_(std::make_unique<SImpl>(config)) {}
CBox::~CBox() = default;

void CBox::Receive(std::string_view bytes) { impl_->Receive(bytes); }

// Returns an empty string while the host has sent XOFF, and everything queued stays held.
std::string CBox::TakeOutput() {
    std::string bytes;
    if (impl_->paused) return bytes;
    const auto now = impl_->clock();
    // In order: a held-back answer holds back everything after it, as on a real line.
    while (!impl_->output.empty() && impl_->output.front().due <= now) {
        bytes += impl_->output.front().bytes;
        impl_->output.pop_front();
    }
    return bytes;
}

bool CBox::HasPendingOutput() const { return !impl_->output.empty(); }

std::optional<std::chrono::steady_clock::time_point> CBox::NextDueTime() const {
    if (impl_->output.empty()) return std::nullopt;
    return impl_->output.front().due;
}

void CBox::SetClock(Clock clock) {
    // An empty clock function is ignored, so the box always has a usable clock.
    if (clock) impl_->clock = std::move(clock);
}

void CBox::Advance(double seconds) { impl_->Advance(seconds); }
CEcuMemory& CBox::Memory() { return impl_->memory; }
const CEcuMemory& CBox::Memory() const { return impl_->memory; }
SFaultPlan& CBox::Faults() { return impl_->faults; }
const SBoxConfig& CBox::Config() const { return impl_->config; }
const std::vector<std::string>& CBox::ReceivedLines() const { return impl_->received; }
const std::vector<EFault>& CBox::AppliedFaults() const { return impl_->applied; }
std::uint64_t CBox::AnswerCount() const { return impl_->answerCount; }
// Bytes are queued as given, with no carriage return and no fault plan applied.
void CBox::Emit(std::string_view bytes) { impl_->Queue(std::string(bytes), impl_->clock()); }
bool CBox::Vanished() const { return impl_->vanished; }
bool CBox::Unplugged() const { return impl_->unplugged; }
std::uint32_t CBox::Unplugs() const { return impl_->unplugs; }
void CBox::PlugIn() { impl_->PlugIn(); }
bool CBox::Stalled() const { return impl_->stalled; }
bool CBox::OutputPaused() const { return impl_->paused; }
bool CBox::Relaying() const { return impl_->session.relaying; }
int CBox::CanBitRateCode() const { return impl_->session.canBitRateCode; }

void CBox::SetAnalogueInput(int channel, std::uint16_t value) {
    // Channels out of range are ignored without effect.
    if (channel < 0 || channel >= kAnalogueChannels) return;
    impl_->session.analogue[static_cast<std::size_t>(channel)] = value;
    // Pins the channel: ShowState stops overwriting it from the model from now on.
    impl_->session.analogueFixed[static_cast<std::size_t>(channel)] = true;
}

void CBox::SetIgnition(bool on) {
    // Ticks first so a guard window that ended before this call is settled before the ignition
    // changes. For example, a valid program starts running before the power is cut.
    impl_->bootLoader.Tick(impl_->clock());
    impl_->bootLoader.SetIgnition(on, impl_->clock());
}
bool CBox::IgnitionOn() const { return impl_->bootLoader.IgnitionOn(); }
bool CBox::EcuRunning() const {
    // Ticks first, so a const query can still start the program once the guard window has ended.
    impl_->bootLoader.Tick(impl_->clock());
    return impl_->session.ecuRunning;
}
bool CBox::ProgramValid() const { return impl_->bootLoader.ProgramValid(); }
std::uint32_t CBox::CompletedProgrammingRuns() const { return impl_->bootLoader.CompletedRuns(); }
const std::vector<std::uint8_t>& CBox::LoggerBlock() const { return impl_->logger.Block(); }
std::uint32_t CBox::LoggerItemsReceived() const { return impl_->logger.ItemsReceived(); }
std::uint32_t CBox::LoggerStatus() const { return impl_->logger.Status(); }
const CLoggerMemory& CBox::LoggerMemory() const { return impl_->loggerRecorder.Memory(); }

void CBox::AddHandler(std::string prefix, Handler handler) {
    // An empty handler is ignored rather than registered.
    if (handler) impl_->dispatcher.Add(std::move(prefix), std::move(handler));
}

}  // namespace ecusim
