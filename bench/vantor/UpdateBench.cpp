// The update check's costs: downloading a 50 MB installer from a local HTTP server through the
// check's transfer into the private folder, against a plain libcurl loop writing the same file; and
// the start-up step that builds the page tree and runs the silent check, with no update location,
// with one that cannot be reached, and with a server that accepts and never answers. The delay the
// check adds must stay within its time-out (2000 ms).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "UpdateTestSupport.h"
#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/app/HostRelay.h"
#include "vantor/app/MainFrame.h"
#include "vantor/app/StartupController.h"
#include "vantor/app/UpdateBridge.h"
#include "vantor/ecu/Interface.h"
#include "vantor/update/CurlTransfer.h"
#include "vantor/update/PrivateFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace vantor::update;
using namespace vantor::update::testing;

constexpr std::size_t kInstallerBytes = std::size_t{50} << 20;

// One server and one 50 MB installer for all download runs.
struct SSite {
    SSite() {
        root = fs::path(dir.path().toStdString());
        std::string bytes(kInstallerBytes, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        WriteFile(root / "site" / "Vantor_Setup.exe", bytes);
        server = std::make_unique<CUpdateServer>(EServerKind::Http, root / "site");
    }
    QTemporaryDir dir;
    fs::path root;
    std::unique_ptr<CUpdateServer> server;
};

SSite& Site() {
    static SSite site;
    return site;
}

void BM_DownloadThroughTheCheck(benchmark::State& state) {
    SSite& site = Site();
    std::string error;
    const auto folder = CPrivateFolder::Open(site.root / "cache", &error);
    if (!folder) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string url = site.server->BaseUrl() + "Vantor_Setup.exe";
    for (auto _ : state) {
        const int fd = folder->CreateFile("Vantor_Setup.exe", &error);
        CCurlTransfer transfer;
        const STransferResult r =
            transfer.Fetch(url, std::int64_t{512} << 20, [&](const char* data, std::size_t size) {
                return ::write(fd, data, size) == static_cast<ssize_t>(size);
            });
        ::close(fd);
        if (r.status != ETransferStatus::Ok || r.bytes != static_cast<std::int64_t>(kInstallerBytes))
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInstallerBytes));
}
BENCHMARK(BM_DownloadThroughTheCheck)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_DownloadPlainCurlLoop(benchmark::State& state) {
    SSite& site = Site();
    const std::string url = site.server->BaseUrl() + "Vantor_Setup.exe";
    const std::string path = (site.root / "plain.bin").string();
    for (auto _ : state) {
        FILE* out = std::fopen(path.c_str(), "wb");
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_WRITEDATA, out);
        const CURLcode code = curl_easy_perform(c);
        curl_easy_cleanup(c);
        std::fclose(out);
        if (code != CURLE_OK) state.SkipWithError("plain download failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kInstallerBytes));
}
BENCHMARK(BM_DownloadPlainCurlLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A loopback port that cannot be reached: its listener never accepts and its queue is full, so
// further connection attempts go unanswered, as a host that is down.
class CBlackHole {
  public:
    CBlackHole() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 0);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        for (int i = 0; i < 3; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
            fillers_.push_back(s);
        }
        ::usleep(100000);
    }
    ~CBlackHole() {
        for (int s : fillers_) ::close(s);
        ::close(listener_);
    }
    int Port() const { return port_; }

  private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

// A listener that accepts (through its queue) and never answers.
class CSilentServer {
  public:
    CSilentServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listener_, 16);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~CSilentServer() { ::close(listener_); }
    int Port() const { return port_; }

  private:
    int listener_ = -1;
    int port_ = 0;
};

// The start-up step: the main window, its page tree and the silent check after it.
void StartUp(benchmark::State& state, const std::string& updateUrl) {
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    WriteFile(root / "scripts" / "constants.lua", "SAVECALLENGTH = 256\nSetMemSize(524288)\n");
    WriteFile(root / "scripts" / "var_engine.lua", "function Setup() end\n");
    for (auto _ : state) {
        common::CMemorySettingsStore store;
        common::CScriptedInteraction ui;
        vantor::app::CHostRelay relay;
        vantor::ecu::CInterface iface(store, ui, relay);
        vantor::app::CStartupController startup(store, ui, iface, relay);
        store.WriteText(common::kVantorKey, "ScriptPath0", (root / "scripts").string());
        if (!updateUrl.empty()) store.WriteText(common::kVantorKey, "UpdateURL", updateUrl);
        startup.ReadSettings();
        auto frame = std::make_unique<vantor::app::CMainFrame>(startup, iface, store, ui);
        relay.Attach(frame.get());
        frame->BuildPages();
        relay.Detach();
        frame.reset();
    }
}

void BM_StartUpWithoutUpdateLocation(benchmark::State& state) { StartUp(state, {}); }
BENCHMARK(BM_StartUpWithoutUpdateLocation)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartUpWithUnreachableUpdateLocation(benchmark::State& state) {
    const CBlackHole hole;
    StartUp(state, "http://127.0.0.1:" + std::to_string(hole.Port()) + "/");
}
BENCHMARK(BM_StartUpWithUnreachableUpdateLocation)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartUpWithSilentUpdateServer(benchmark::State& state) {
    const CSilentServer silent;
    StartUp(state, "http://127.0.0.1:" + std::to_string(silent.Port()) + "/");
}
BENCHMARK(BM_StartUpWithSilentUpdateServer)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
