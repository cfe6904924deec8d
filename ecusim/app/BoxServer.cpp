#include "BoxServer.h"

#include <poll.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace ecusim {

namespace {
using namespace std::chrono_literals;
constexpr auto kLivePeriod = 20ms;    // how often the driving model moves on
constexpr auto kIdleWake = 20ms;      // also bounds the reaction to a stop request
constexpr auto kNoClientPoll = 10ms;  // nobody has the port open: the terminal reports hang-up at once
// Paced output leaves in slices of this length rather than byte by byte: one wake per slice instead
// of one per byte time (43 us at the default rate) keeps the program cheap on a busy machine. No
// byte is handed over before it has crossed the line, and the last byte of a burst goes out on time.
constexpr auto kOutputSlice = 1ms;
constexpr std::size_t kMaxIncoming = 64 * 1024;  // beyond this, leave bytes in the terminal (flow control)
constexpr std::size_t kReadChunk = 4096;
// A host that sends but never reads fills the terminal; past this the box's transmit buffer overflows.
constexpr std::size_t kMaxOutgoing = 256 * 1024;

std::string Printable(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        if (c == '\r') {
            text += "\\r";
        } else if (c >= 0x20 && c < 0x7F && c != '\\') {
            text.push_back(static_cast<char>(c));
        } else {
            text += "\\x";
            text.push_back(kDigits[c >> 4]);
            text.push_back(kDigits[c & 0xF]);
        }
    }
    return text;
}
}  // namespace

CBoxServer::CBoxServer(CBox& box, int masterFd, std::uint32_t baud, std::ostream* log,
                       std::function<void()> onGone, std::function<int()> onBack)
    : box_(box),
      master_(masterFd),
      pacer_(baud),
      baud_(baud),
      log_(log),
      onGone_(std::move(onGone)),
      onBack_(std::move(onBack)),
      lastAdvance_(std::chrono::steady_clock::now()) {}

void CBoxServer::ReadInput(TimePoint now) {
    char buffer[kReadChunk];
    const ssize_t count = ::read(master_, buffer, sizeof(buffer));
    if (count > 0) {
        noClient_ = false;
        const auto bytes = static_cast<std::size_t>(count);
        incoming_.push_back({pacer_.Arrival(now, bytes), std::string(buffer, bytes)});
        incomingBytes_ += bytes;
    } else if (count < 0 && errno == EIO) {
        noClient_ = true;  // the port is closed on the host's side
    }
}

void CBoxServer::DeliverInput(TimePoint now) {
    std::size_t delivered = 0;
    while (delivered < incoming_.size() && incoming_[delivered].arrival <= now) {
        const std::size_t before = box_.ReceivedLines().size();
        box_.Receive(incoming_[delivered].bytes);
        incomingBytes_ -= incoming_[delivered].bytes.size();
        if (log_) {
            const auto& lines = box_.ReceivedLines();
            for (std::size_t i = before; i < lines.size(); ++i) *log_ << "> " << Printable(lines[i]) << "\n";
        }
        ++delivered;
    }
    incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(delivered));
}

void CBoxServer::WriteOutput(TimePoint now) {
    const std::string produced = box_.TakeOutput();
    if (!produced.empty()) {
        if (outgoing_.size() + produced.size() > kMaxOutgoing) {
            if (log_) *log_ << "< (lost, nobody reads) " << Printable(produced) << "\n";
        } else {
            if (log_) *log_ << "< " << Printable(produced) << "\n";
            // A new burst: its first slice is counted from now, not from a byte's worth later.
            if (pacer_.Queued() == 0) lastWrite_ = now;
            outgoing_ += produced;
            pacer_.Queue(now, produced.size());
        }
    }
    if (box_.OutputPaused() || outgoing_.empty()) return;
    const std::size_t sendable = pacer_.Sendable(now);
    if (sendable == 0) return;
    const ssize_t written = ::write(master_, outgoing_.data(), sendable);
    if (written > 0) {
        lastWrite_ = now;
        outgoing_.erase(0, static_cast<std::size_t>(written));
        pacer_.Sent(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        // Nobody listens: what a box sends to an unplugged cable is lost.
        pacer_.Sent(outgoing_.size());
        outgoing_.clear();
    }
}

CBoxServer::TimePoint CBoxServer::NextWake(TimePoint now) const {
    TimePoint wake = std::min(now + kIdleWake, lastAdvance_ + kLivePeriod);
    if (!incoming_.empty()) wake = std::min(wake, incoming_.front().arrival);
    if (const auto due = box_.NextDueTime()) wake = std::min(wake, *due);
    if (pacer_.Queued() > 0 && !box_.OutputPaused()) wake = std::min(wake, OutputWake());
    return std::max(wake, now);
}

CBoxServer::TimePoint CBoxServer::OutputWake() const {
    return OutputWake(pacer_.NextByteDone(), pacer_.Queued(), lastWrite_, baud_);
}

CBoxServer::TimePoint CBoxServer::OutputWake(TimePoint nextByteDone, std::size_t queued, TimePoint lastWrite,
                                             std::uint32_t baud) {
    if (queued == 0) return TimePoint::max();
    // Never earlier than the next byte is across; no sooner than a slice after the last write;
    // but no later than the whole queue is across, so the end of an answer is not held back.
    const TimePoint allDone = nextByteDone + CWirePacer::WireTime(queued - 1, baud);
    return std::min(std::max(nextByteDone, lastWrite + kOutputSlice), allDone);
}

void CBoxServer::DropLine() {
    incoming_.clear();
    incomingBytes_ = 0;
    outgoing_.clear();
    pacer_.Sent(pacer_.Queued());
}

void CBoxServer::HandleUnplugged(TimePoint now) {
    if (!unplugHandled_) {
        unplugHandled_ = true;
        DropLine();
        backAt_ = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(box_.Faults().unplugSeconds));
        if (log_) *log_ << "unplugged\n";
        if (onGone_) onGone_();
        master_ = -1;
    }
    if (now < backAt_) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(backAt_ - now);
        ::usleep(static_cast<useconds_t>(std::min<long long>(left.count(), 20000)));
        return;
    }
    master_ = onBack_ ? onBack_() : -1;
    if (master_ < 0) {
        // No port to come back on: from here on the box is as good as vanished.
        backAt_ = TimePoint::max();
        return;
    }
    unplugHandled_ = false;
    noClient_ = false;
    box_.PlugIn();
    if (log_) *log_ << "plugged in\n";
}

void CBoxServer::ApplyIgnition(const SIgnitionSignals& ignition) {
    const std::sig_atomic_t offs = ignition.offs;
    const std::sig_atomic_t ons = ignition.ons;
    if (offs != seenOffs_) {
        seenOffs_ = offs;
        box_.SetIgnition(false);
        if (log_) *log_ << "ignition off\n";
    }
    if (ons != seenOns_) {
        seenOns_ = ons;
        box_.SetIgnition(true);
        if (log_) *log_ << "ignition on\n";
    }
}

void CBoxServer::Run(const volatile std::sig_atomic_t& stop, const SIgnitionSignals* ignition) {
    // The default timer slack (50 us) would add to every wake that ends a command's arrival or an
    // answer; a line has no such slack.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (stop == 0) {
        if (ignition != nullptr) ApplyIgnition(*ignition);
        auto now = std::chrono::steady_clock::now();
        if (now - lastAdvance_ >= kLivePeriod) {
            box_.Advance(std::chrono::duration<double>(now - lastAdvance_).count());
            lastAdvance_ = now;
        }
        if (box_.Vanished()) {
            if (!vanishHandled_) {
                vanishHandled_ = true;
                DropLine();
                if (log_) *log_ << "vanished\n";
                if (onGone_) onGone_();
                master_ = -1;
            }
            ::usleep(20000);
            continue;
        }
        if (box_.Unplugged()) {
            HandleUnplugged(now);
            continue;
        }
        DeliverInput(now);
        if (box_.Vanished() || box_.Unplugged()) continue;
        WriteOutput(now);

        now = std::chrono::steady_clock::now();
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(NextWake(now) - now);
        if (noClient_) wait = std::max<std::chrono::nanoseconds>(wait, kNoClientPoll);
        pollfd entry{master_, static_cast<short>(incomingBytes_ < kMaxIncoming ? POLLIN : 0), 0};
        timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                         static_cast<long>(wait.count() % 1000000000)};
        if (noClient_) {
            // The terminal reports hang-up until someone opens the port; look again after a pause.
            nanosleep(&timeout, nullptr);
            noClient_ = false;
            if (incomingBytes_ < kMaxIncoming) ReadInput(std::chrono::steady_clock::now());
            continue;
        }
        const int ready = ::ppoll(&entry, 1, &timeout, nullptr);
        if (ready > 0) {
            if (entry.revents & POLLIN) {
                ReadInput(std::chrono::steady_clock::now());
            } else if (entry.revents & (POLLHUP | POLLERR)) {
                noClient_ = true;
            }
        }
    }
}

}  // namespace ecusim
