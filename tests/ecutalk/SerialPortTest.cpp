// The real serial transport on a pseudo-terminal: opening, configuring, and reads that wake as
// soon as bytes arrive, with and without a Qt application object in the host.
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "QtSerialTransport.h"
#include "SerialLink.h"
#include "SteadyClock.h"

namespace ecutalk {
namespace {

// The test plays the device through the master side, while the transport opens the slave by
// Path(). If openpty fails, Path() stays empty and both descriptors stay -1, which the destructor
// skips.
class PseudoTerminal {
  public:
    PseudoTerminal() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) path_ = name;
    }
    ~PseudoTerminal() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    const std::string& Path() const { return path_; }
    // ASSERT_EQ inside a void helper only returns from this helper on failure; the calling test is
    // marked failed but keeps running.
    void Send(const std::string& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The master is blocking, so each read waits for the transport's output. A read of zero or an
    // error ends the loop early, and fewer than count bytes come back.
    std::string Receive(std::size_t count) const {
        std::string out;
        while (out.size() < count) {
            char buf[256];
            const ssize_t n = ::read(master_, buf, std::min(sizeof buf, count - out.size()));
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// This is the shared body of the two tests that differ only in whether a QCoreApplication exists.
// The transport must behave the same either way.
void ExpectTransportWorks() {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.Path().empty());
    CQtSerialTransport transport;
    ASSERT_TRUE(transport.Open(pty.Path(), 234000)) << transport.LastError();
    ASSERT_TRUE(transport.Write("q\r", 5000));
    EXPECT_EQ(pty.Receive(2), "q\r");

    // Bytes that arrive while a read waits wake it at once, long before its time-out.
    std::thread sender([&] {
        // The delay lets the main thread already be blocked in Read when the bytes arrive, so the
        // timing check below measures a wake-up rather than data that was already waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.Send("1a2b\r");
    });
    char buf[64];
    const auto t0 = std::chrono::steady_clock::now();
    std::size_t n = transport.Read(buf, sizeof buf, 5000);
    const auto waited = std::chrono::steady_clock::now() - t0;
    // The first Read may return only part of the five bytes "1a2b\r", so the loop keeps reading
    // with 1 s time-outs until all five are in buf.
    sender.join();
    while (n < 5) n += transport.Read(buf + n, sizeof buf - n, 1000);
    EXPECT_EQ(std::string(buf, n), "1a2b\r");
    EXPECT_LT(waited, std::chrono::milliseconds(2000));

    // Nothing there: a zero time-out returns at once.
    EXPECT_EQ(transport.Read(buf, sizeof buf, 0), 0u);
    transport.Close();
    EXPECT_FALSE(transport.IsOpen());
}

TEST(SerialPort, WorksWithoutAQtApplication) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    ExpectTransportWorks();
}

TEST(SerialPort, WorksInsideAQtApplication) {
    int argc = 1;
    char name[] = "ecutalk_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    ExpectTransportWorks();
}

TEST(SerialPort, MissingPortDoesNotOpen) {
    CQtSerialTransport transport;
    EXPECT_FALSE(transport.Open("/nonexistent/ttyNONE", 234000));
    EXPECT_NE(transport.LastError(), 0u);
    char buf[4];
    EXPECT_EQ(transport.Read(buf, 4, 10), 0u);
    EXPECT_FALSE(transport.Write("x", 10));
}

// The link finds its port through the stored settings, here the pseudo-terminal's path. Two lines
// sent in one write must come back as two separate ReadLine results.
TEST(SerialPort, LinkReadsTwoLinesThatArriveTogether) {
    PseudoTerminal pty;
    common::CMemorySettingsStore settings;
    settings.WriteText(common::kVantorKey, kComPortValue, pty.Path());
    CQtSerialTransport transport;
    CSteadyClock clock;
    CSerialLink link(transport, clock, settings);
    ASSERT_TRUE(link.Open());
    ASSERT_TRUE(link.SendLine("s005200000000"));
    // The 13-character command plus the carriage return the link appends gives the 14 bytes read
    // here.
    EXPECT_EQ(pty.Receive(14), "s005200000000\r");
    pty.Send("12\r34\r");
    EXPECT_EQ(link.ReadLine(1000), std::optional<std::string>("12"));
    // "34" is already buffered from the same read, so a zero time-out still returns it. The next
    // ReadLine finds nothing and returns nullopt.
    EXPECT_EQ(link.ReadLine(0), std::optional<std::string>("34"));
    EXPECT_EQ(link.ReadLine(0), std::nullopt);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(link.ReadLine(50), std::nullopt);
    // An empty read with a 50 ms time-out waits the whole 50 ms rather than returning early.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace ecutalk
