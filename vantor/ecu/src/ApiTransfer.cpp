// Global script functions that move whole calibrations and recordings.
#include "ApiSupport.h"
#include "vantor/ecu/GlobalApi.h"
#include "vantor/logread/LoggerDownload.h"

namespace vantor::ecu::api {
namespace {

// Each function below returns no result to the script when no interface is set.
CInterface* Iface(lua_State* L) { return Ctx(L).iface; }

// The argument count is not checked here; ScriptLoadCAL receives it and returns -1 unless it is 2,
// but only after it has asked for a file.
int LoadCALFn(lua_State* L) {
    if (Iface(L) == nullptr) return 0;
    return PushInt(L, Iface(L)->Transfer().ScriptLoadCAL(U32Arg(L, 1), Args(L)));
}

int LoadCALRAMFn(lua_State* L) {
    // Two arguments are required, but only the address is used.
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    return PushInt(L, Iface(L)->Transfer().ScriptLoadCALRAM(U32Arg(L, 1)));
}

int SaveCALFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    return PushInt(L, Iface(L)->Transfer().ScriptSaveCAL(U32Arg(L, 1), U32Arg(L, 2)));
}

int CompareCALFn(lua_State* L) {
    // The count goes to ScriptCompareCAL, which returns -1 unless it is 2 and does so before
    // opening any dialog.
    if (Iface(L) == nullptr) return 0;
    return PushInt(L, Iface(L)->Transfer().ScriptCompareCAL(U32Arg(L, 1), U32Arg(L, 2), Args(L)));
}

// The logger download reads through the interface (ranges, base pointer) and moves the main
// window's progress bar.
class CInterfaceLoggerMemory final : public logread::ILoggerMemory {
  public:
    // Holds the interface only by reference. DownloadLogFn keeps the object on its own stack for
    // the length of one download.
    explicit CInterfaceLoggerMemory(CInterface& iface) : iface_(iface) {}
    bool Read(std::uint32_t address, std::uint8_t* out, std::uint32_t length,
              const std::function<void(std::uint32_t)>& progress) override {
        // Each count goes first to the download's own callback, if it has one, and then the host
        // pumps messages so the window stays responsive.
        return iface_.GetBlock(address, out, length, [this, &progress](std::uint32_t count) {
            if (progress) progress(count);
            iface_.Host().PumpMessages();
        });
    }
    void SetProgressRange(int low, int high) override { iface_.Host().SetProgressRange(low, high); }
    void SetProgressValue(int value) override { iface_.Host().SetProgressValue(value); }

  private:
    CInterface& iface_;
};

// Reconstructing recordings from the logger's memory needs an online session; offline it runs
// and does nothing.
int DownloadLogFn(lua_State* L) {
    // The wrong argument count is the only case that gives -1.
    if (Args(L) != 8) return PushInt(L, -1);
    SScriptContext& ctx = Ctx(L);
    // A missing interface, UI or settings, or no online session, gives 0 without reading anything.
    if (ctx.iface == nullptr || ctx.ui == nullptr || ctx.settings == nullptr || !ctx.iface->IsOnline())
        return PushInt(L, 0);
    logread::SLogReadArgs args;
    // The eight arguments form four address and length pairs, in this order: control, channel,
    // ring, header.
    args.controlAddress = U32Arg(L, 1);
    args.controlLength = U32Arg(L, 2);
    args.channelAddress = U32Arg(L, 3);
    args.channelLength = U32Arg(L, 4);
    args.ringAddress = U32Arg(L, 5);
    args.ringLength = U32Arg(L, 6);
    args.headerAddress = U32Arg(L, 7);
    args.headerLength = U32Arg(L, 8);
    CInterfaceLoggerMemory memory(*ctx.iface);
    logread::SDownloadOptions options;
    options.folder = logread::LogDataFolder(*ctx.settings);
    // The result of the download is not examined; the script gets 0 either way.
    logread::DownloadLog(args, memory, *ctx.ui, options);
    return PushInt(L, 0);
}

template <bool Download>
int LogFilesOverSerialFn(lua_State* L) {
    if (Args(L) != 0 || Iface(L) == nullptr) return 0;
    const SLinkFunctions& link = Iface(L)->Link();
    // The template argument selects the link function, so one body serves both script names.
    auto function = Download ? link.DownloadAllLogFilesOverSerial : link.DeleteAllLogFilesOverSerial;
    common::IUserInteraction* ui = Ctx(L).ui;
    // When the link does not provide the function, the user is told if a UI exists, and the script
    // gets no result.
    if (!function) {
        if (ui != nullptr) {
            ui->Message(
                Download ? "Failed to call DownloadAllLogFilesOverSerial (pfn_downloadAllLogFilesOverSerial)"
                         : "Failed to call DeleteAllLogFilesOverSerial (pfn_deleteAllLogFilesOverSerial)",
                "hmm");
        }
        return 0;
    }
    bool ok = false;
    if (ui != nullptr) {
        // The busy cursor is held while the link call runs.
        common::CBusyCursor busy(*ui);
        ok = function();
    } else {
        ok = function();
    }
    // On failure the script gets no value (nil). On success it gets true.
    if (!ok) return 0;
    lua_pushboolean(L, 1);
    return 1;
}

const SApiFunction kFunctions[] = {
    {"LoadCAL", &Guarded<LoadCALFn>},
    {"LoadCALRAM", &Guarded<LoadCALRAMFn>},
    {"SaveCAL", &Guarded<SaveCALFn>},
    {"CompareCAL", &Guarded<CompareCALFn>},
    {"DownloadLog", &Guarded<DownloadLogFn>},
    {"DownloadAllLogFilesOverSerial", &Guarded<LogFilesOverSerialFn<true>>},
    {"DeleteAllLogFilesOverSerial", &Guarded<LogFilesOverSerialFn<false>>},
};

}  // namespace

const SApiFunction* TransferFunctions(std::size_t* count) {
    *count = std::size(kFunctions);
    return kFunctions;
}

}  // namespace vantor::ecu::api
