// Global script functions of the data logger: the configuration block, sending it, start,
// stop and the status queries.
#include "ApiSupport.h"
#include "vantor/ecu/GlobalApi.h"

namespace vantor::ecu::api {
namespace {

// After the final progress message, the progress window stays open for this many milliseconds
// before it closes.
constexpr std::uint32_t kConfigureLoggerWaitMs = 3000;

CInterface* Iface(lua_State* L) { return Ctx(L).iface; }

// The script's double is narrowed to a 32-bit float, the size the configuration block stores.
float FloatArg(lua_State* L, int index) { return static_cast<float>(lua::ArgNumber(L, index)); }
// The argument is read as a 32-bit unsigned value and its bits are taken as signed.
std::int32_t I32Arg(lua_State* L, int index) { return static_cast<std::int32_t>(U32Arg(L, index)); }

int ResetLoggerConfFn(lua_State* L) {
    if (Args(L) != 0 || Iface(L) == nullptr) return 0;
    Iface(L)->LoggerConfig().Reset();
    return 0;
}

int SetLoggerHeaderFn(lua_State* L) {
    if (Iface(L) == nullptr) return 0;
    // Any count other than 15 leaves the header as it was and, when there is a user interface,
    // says so.
    if (Args(L) != 15) {
        if (Ctx(L).ui != nullptr)
            Ctx(L).ui->Message("Incorrect number of parameters passed to LUA_SetLoggerHeader", "Error");
        return 0;
    }
    SLoggerHeader h;
    h.text1 = TextArg(L, 1);
    h.value2 = FloatArg(L, 2);
    h.value3 = FloatArg(L, 3);
    h.value4 = FloatArg(L, 4);
    h.value5 = FloatArg(L, 5);
    h.value6 = I32Arg(L, 6);
    h.text2 = TextArg(L, 7);
    h.value8 = I32Arg(L, 8);
    // Argument 9 is clamped to 0..70, so 90 is stored as 70 and -3 as 0.
    h.value9 = static_cast<std::int32_t>(lua::ArgClamped(L, 9, 0, 70));
    h.text10 = TextArg(L, 10);
    h.text11 = TextArg(L, 11);
    h.text12 = TextArg(L, 12);
    h.text13 = TextArg(L, 13);
    h.text14 = TextArg(L, 14);
    h.text15 = TextArg(L, 15);
    Iface(L)->LoggerConfig().SetHeader(h);
    return 0;
}

int AddLoggerChannelFn(lua_State* L) {
    const int n = Args(L);
    // Sixteen arguments give a channel with tableId -1; a seventeenth supplies the table id.
    if ((n != 16 && n != 17) || Iface(L) == nullptr) return 0;
    SLoggerChannel c;
    c.name = TextArg(L, 1);
    c.longName = TextArg(L, 2);
    c.unit = TextArg(L, 3);
    c.bufferOffset = static_cast<std::int32_t>(lua::ArgClamped(L, 4, 0, 127));
    // The clamps match the limits in SLoggerChannel: a buffer length of 0 becomes 1, a frequency
    // of 250 becomes 100.
    c.bufferLength = static_cast<std::int32_t>(lua::ArgClamped(L, 5, 1, 2));
    c.frequency = static_cast<std::int32_t>(lua::ArgClamped(L, 6, 1, 100));
    c.decimals = static_cast<std::int32_t>(lua::ArgClamped(L, 7, 0, 3));
    c.signedText = TextArg(L, 8);
    c.topAlarm = FloatArg(L, 9);
    c.lowAlarm = FloatArg(L, 10);
    c.offset1 = FloatArg(L, 11);
    c.gain1 = FloatArg(L, 12);
    c.offset2 = FloatArg(L, 13);
    c.gain2 = FloatArg(L, 14);
    c.topRange = FloatArg(L, 15);
    c.bottomRange = FloatArg(L, 16);
    c.tableId = n == 17 ? I32Arg(L, 17) : -1;
    // AddChannel's result is not passed on: once 71 channels exist, further calls change nothing
    // and the script is not told.
    Iface(L)->LoggerConfig().AddChannel(c);
    return 0;
}

int ConfigureLoggerFn(lua_State* L) {
    if (Args(L) != 0 || Iface(L) == nullptr) return 0;
    CInterface& iface = *Iface(L);
    const SLinkFunctions& link = iface.Link();
    common::IUserInteraction& ui = iface.Ui();
    IHostWindow& host = iface.Host();
    bool started = false;
    // When offline, a session is opened just for sending (freeing the image first) and closed
    // again at the end; without Start, or when Start fails, the script gets no result at all.
    if (!iface.IsOnline()) {
        // Without a link library there is no session to send with: keep the image.
        if (!link.Start) return 0;
        iface.FreeImage();
        if (!link.Start(1)) return 0;
        started = true;
    }
    const CLoggerConfig& config = iface.LoggerConfig();
    // The bar's range is the 4201 four-byte items of the block, and the last update fills it
    // whether or not sending succeeded.
    ui.OpenProgress("Configuring Data Logger", "Please wait...",
                    static_cast<std::int64_t>(CLoggerConfig::kItemCount));
    host.HideForDialog();
    bool ok = false;
    // With no ProgFlashMem in the link library, ok stays false and the user sees "Configuration
    // Failed".
    if (link.ProgFlashMem) {
        CProgressBridge bridge([&ui](std::uint32_t index) {
            ui.UpdateProgress(index, "Configuration in Progress");
            ui.PumpMessages();
        });
        ok = link.ProgFlashMem(config.Block().data(), static_cast<std::uint32_t>(CLoggerConfig::kItemCount),
                               bridge.Callback());
    }
    ui.UpdateProgress(static_cast<std::int64_t>(CLoggerConfig::kItemCount),
                      ok ? "Data Logger Configuration Completed" : "Data Logger Configuration Failed");
    iface.Sleep(kConfigureLoggerWaitMs);
    ui.CloseProgress();
    host.RestoreAfterDialog();
    // The host's own progress display is reset to range 0..20 at value 0 after the dialog.
    host.SetProgressRange(0, 20);
    host.SetProgressValue(0);
    // Only a session this call started is stopped; one that was already online stays up.
    if (started && link.Stop) link.Stop();
    return PushInt(L, ok ? 1 : 0);
}

int SelectLoggerChannelsFn(lua_State* L) {
    if (Args(L) != 0 || Ctx(L).host == nullptr) return 0;
    // The host gets the script state itself to work with.
    Ctx(L).host->SelectLoggerChannels(L);
    return 0;
}

template <bool Start>
int LoggingFn(lua_State* L) {
    if (Args(L) != 0 || Iface(L) == nullptr) return 0;
    const SLinkFunctions& link = Iface(L)->Link();
    // The answer is 1 only when the link library has the function and it returns true; a missing
    // function answers 0.
    auto function = Start ? link.StartLogging : link.StopLogging;
    return PushInt(L, function && function() ? 1 : 0);
}

int ReceiveLoggerDataFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    const std::string query = TextArg(L, 1);
    // Only the first character counts: "status" is read as 's' and "time" as 't'; an empty text or
    // any other first character returns nothing.
    if (query.empty() || (query[0] != 's' && query[0] != 't')) return 0;
    const SLinkFunctions& link = Iface(L)->Link();
    const std::int32_t answer =
        link.ReceiveLoggerData ? link.ReceiveLoggerData(static_cast<std::uint8_t>(query[0])) : 0;
    // 't' returns the raw integer, while 's' returns the status name, which is "" for codes
    // StatusName does not know; with no ReceiveLoggerData the answer is 0.
    if (query[0] == 't') return PushInt(L, answer);
    const std::string name = CLoggerConfig::StatusName(answer);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// Name-to-function table for the logger API; StartLogging and StopLogging are two instances of one
// template.
const SApiFunction kFunctions[] = {
    {"ResetLoggerConf", &Guarded<ResetLoggerConfFn>},
    {"SetLoggerHeader", &Guarded<SetLoggerHeaderFn>},
    {"AddLoggerChannel", &Guarded<AddLoggerChannelFn>},
    {"ConfigureLogger", &Guarded<ConfigureLoggerFn>},
    {"SelectLoggerChannels", &Guarded<SelectLoggerChannelsFn>},
    {"StartLogging", &Guarded<LoggingFn<true>>},
    {"StopLogging", &Guarded<LoggingFn<false>>},
    {"ReceiveLoggerData", &Guarded<ReceiveLoggerDataFn>},
};

}  // namespace

// The table has static storage, so the pointer stays valid; its size goes back through count.
const SApiFunction* LoggerFunctions(std::size_t* count) {
    *count = std::size(kFunctions);
    return kFunctions;
}

}  // namespace vantor::ecu::api
