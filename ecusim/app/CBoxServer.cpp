#include "CBoxServer.h"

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
                       std::function<void()> onVanish)
    : m_box(box),
      m_master(masterFd),
      m_pacer(baud),
      m_baud(baud),
      m_log(log),
      m_onVanish(std::move(onVanish)),
      m_lastAdvance(std::chrono::steady_clock::now()) {}

void CBoxServer::ReadInput(TimePoint now) {
    char buffer[kReadChunk];
    const ssize_t count = ::read(m_master, buffer, sizeof(buffer));
    if (count > 0) {
        m_noClient = false;
        const auto bytes = static_cast<std::size_t>(count);
        m_incoming.push_back({m_pacer.Arrival(now, bytes), std::string(buffer, bytes)});
        m_incomingBytes += bytes;
    } else if (count < 0 && errno == EIO) {
        m_noClient = true;  // the port is closed on the host's side
    }
}

void CBoxServer::DeliverInput(TimePoint now) {
    std::size_t delivered = 0;
    while (delivered < m_incoming.size() && m_incoming[delivered].arrival <= now) {
        const std::size_t before = m_box.ReceivedLines().size();
        m_box.Receive(m_incoming[delivered].bytes);
        m_incomingBytes -= m_incoming[delivered].bytes.size();
        if (m_log) {
            const auto& lines = m_box.ReceivedLines();
            for (std::size_t i = before; i < lines.size(); ++i) *m_log << "> " << Printable(lines[i]) << "\n";
        }
        ++delivered;
    }
    m_incoming.erase(m_incoming.begin(), m_incoming.begin() + static_cast<std::ptrdiff_t>(delivered));
}

void CBoxServer::WriteOutput(TimePoint now) {
    const std::string produced = m_box.TakeOutput();
    if (!produced.empty()) {
        if (m_outgoing.size() + produced.size() > kMaxOutgoing) {
            if (m_log) *m_log << "< (lost, nobody reads) " << Printable(produced) << "\n";
        } else {
            if (m_log) *m_log << "< " << Printable(produced) << "\n";
            // A new burst: its first slice is counted from now, not from a byte's worth later.
            if (m_pacer.Queued() == 0) m_lastWrite = now;
            m_outgoing += produced;
            m_pacer.Queue(now, produced.size());
        }
    }
    if (m_box.OutputPaused() || m_outgoing.empty()) return;
    const std::size_t sendable = m_pacer.Sendable(now);
    if (sendable == 0) return;
    const ssize_t written = ::write(m_master, m_outgoing.data(), sendable);
    if (written > 0) {
        m_lastWrite = now;
        m_outgoing.erase(0, static_cast<std::size_t>(written));
        m_pacer.Sent(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
        // Nobody listens: what a box sends to an unplugged cable is lost.
        m_pacer.Sent(m_outgoing.size());
        m_outgoing.clear();
    }
}

CBoxServer::TimePoint CBoxServer::NextWake(TimePoint now) const {
    TimePoint wake = std::min(now + kIdleWake, m_lastAdvance + kLivePeriod);
    if (!m_incoming.empty()) wake = std::min(wake, m_incoming.front().arrival);
    if (const auto due = m_box.NextDueTime()) wake = std::min(wake, *due);
    if (m_pacer.Queued() > 0 && !m_box.OutputPaused()) wake = std::min(wake, OutputWake());
    return std::max(wake, now);
}

CBoxServer::TimePoint CBoxServer::OutputWake() const {
    return OutputWake(m_pacer.NextByteDone(), m_pacer.Queued(), m_lastWrite, m_baud);
}

CBoxServer::TimePoint CBoxServer::OutputWake(TimePoint nextByteDone, std::size_t queued, TimePoint lastWrite,
                                             std::uint32_t baud) {
    if (queued == 0) return TimePoint::max();
    // Never earlier than the next byte is across; no sooner than a slice after the last write;
    // but no later than the whole queue is across, so the end of an answer is not held back.
    const TimePoint allDone = nextByteDone + CWirePacer::WireTime(queued - 1, baud);
    return std::min(std::max(nextByteDone, lastWrite + kOutputSlice), allDone);
}

void CBoxServer::Run(const volatile std::sig_atomic_t& stop) {
    // The default timer slack (50 us) would add to every wake that ends a command's arrival or an
    // answer; a line has no such slack.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (stop == 0) {
        auto now = std::chrono::steady_clock::now();
        if (now - m_lastAdvance >= kLivePeriod) {
            m_box.Advance(std::chrono::duration<double>(now - m_lastAdvance).count());
            m_lastAdvance = now;
        }
        if (m_box.Vanished()) {
            if (!m_vanishHandled) {
                m_vanishHandled = true;
                m_incoming.clear();
                m_outgoing.clear();
                if (m_log) *m_log << "vanished\n";
                if (m_onVanish) m_onVanish();
                m_master = -1;
            }
            ::usleep(20000);
            continue;
        }
        DeliverInput(now);
        if (m_box.Vanished()) continue;
        WriteOutput(now);

        now = std::chrono::steady_clock::now();
        auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(NextWake(now) - now);
        if (m_noClient) wait = std::max<std::chrono::nanoseconds>(wait, kNoClientPoll);
        pollfd entry{m_master, static_cast<short>(m_incomingBytes < kMaxIncoming ? POLLIN : 0), 0};
        timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                         static_cast<long>(wait.count() % 1000000000)};
        if (m_noClient) {
            // The terminal reports hang-up until someone opens the port; look again after a pause.
            nanosleep(&timeout, nullptr);
            m_noClient = false;
            if (m_incomingBytes < kMaxIncoming) ReadInput(std::chrono::steady_clock::now());
            continue;
        }
        const int ready = ::ppoll(&entry, 1, &timeout, nullptr);
        if (ready > 0) {
            if (entry.revents & POLLIN) {
                ReadInput(std::chrono::steady_clock::now());
            } else if (entry.revents & (POLLHUP | POLLERR)) {
                m_noClient = true;
            }
        }
    }
}

}  // namespace ecusim
