// Global script functions that talk to the user, the main window, the settings and the link
// library's auxiliary entry points.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ApiSupport.h"
#include "vantor/ecu/GlobalApi.h"

namespace vantor::ecu::api {
namespace {

// The value name under the directories key that holds the data folder; SetLogFolder and
// GetLogFolder both use it, so they read and write the same setting.
constexpr const char* kLogFolderValue = "Data";
// How many characters of the link library's baud answer are kept: GetCANBaud ends the text at this
// index and copies at most this many bytes into the script's array.
constexpr std::size_t kCanBaudTextLength = 6;

// Each accessor may return null because a context can be built without that service, so every
// function below checks the one it uses before calling it.
CInterface* Iface(lua_State* L) { return Ctx(L).iface; }
IHostWindow* Host(lua_State* L) { return Ctx(L).host; }
common::IUserInteraction* Ui(lua_State* L) { return Ctx(L).ui; }
common::ISettingsStore* Settings(lua_State* L) { return Ctx(L).settings; }

int GetCANBaudFn(lua_State* L) {
    // The array in argument 2 is checked before the link is asked, so a call with a bad array
    // never reaches the link library.
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    std::size_t count = 0;
    if (ArrayElements(L, 2, &count) == nullptr) return 0;
    const SLinkFunctions& link = Iface(L)->Link();
    if (!link.GetCANBaud) return 0;
    char buffer[32] = {};
    bool ok = false;
    // The busy cursor is held only for the duration of the link call; without a user interface the
    // same call is made with no cursor.
    if (Ui(L) != nullptr) {
        common::CBusyCursor busy(*Ui(L));
        ok = link.GetCANBaud(buffer);
    } else {
        ok = link.GetCANBaud(buffer);
    }
    if (!ok) return 0;
    // Writing NUL at index 6 caps the text at six characters even when the link filled more of the
    // 32-byte buffer; a NUL earlier in the buffer still ends it sooner.
    buffer[kCanBaudTextLength] = '\0';
    // Elements 0 to 5 get the answer's bytes read as unsigned (0 to 255), and the rest get 0: an
    // 8-element array ends with two zeros, while a 4-element array gets only the first four bytes.
    std::int32_t* elements = ArrayElements(L, 2, &count);
    for (std::size_t i = 0; i < count; ++i) {
        elements[i] = i < kCanBaudTextLength ? static_cast<unsigned char>(buffer[i]) : 0;
    }
    if (Host(L) != nullptr) Host(L)->SetEcuPaneText(std::string("Online: ") + buffer);
    return 0;
}

int SetCANBaudFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    CInterface& iface = *Iface(L);
    // Changing the baud rate is refused while online, and the script sees only the error code set
    // on the interface.
    if (iface.IsOnline()) {
        iface.SetError(8);
        return 0;
    }
    if (!iface.Link().SetCANBaud) {
        iface.SetError(DEVUZUD_FAILED_CONNECT);
        return 0;
    }
    // Only the low byte of argument 1 is sent, e.g. 0x1F4 goes out as 0xF4.
    const auto code = static_cast<std::uint8_t>(U32Arg(L, 1) & 0xFF);
    if (Ui(L) != nullptr) {
        common::CBusyCursor busy(*Ui(L));
        iface.Link().SetCANBaud(code);
    } else {
        iface.Link().SetCANBaud(code);
    }
    return 0;
}

int DisconnectFn(lua_State* L) {
    if (Args(L) != 0 || Host(L) == nullptr) return 0;
    // The host goes offline and the user is told only when the host reports being online, so a
    // second Disconnect shows no message.
    if (!Host(L)->IsOnline()) return 0;
    Host(L)->GoOffline(true);
    if (Ui(L) != nullptr) Ui(L)->Message("Lost communications with ECU - going offline", "Comms Failure");
    return 0;
}

int ReceiveDataFn(lua_State* L) {
    if (Args(L) != 2 || Iface(L) == nullptr) return 0;
    CInterface& iface = *Iface(L);
    if (!iface.IsOnline()) {
        iface.SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return 0;
    }
    std::int32_t result = 0;
    // With no ReceiveData in the link library the result stays 0 and is returned to the script as
    // a normal answer.
    if (iface.Link().ReceiveData) {
        result = iface.Link().ReceiveData(static_cast<std::uint8_t>(U32Arg(L, 1) & 0xFF),
                                          static_cast<std::uint8_t>(U32Arg(L, 2) & 0xFF));
    }
    // A negative result means the link is lost: the user is told, the error is set, and the script
    // gets no result, where zero or more comes back as an integer.
    if (result >= 0) return PushInt(L, result);
    if (Ui(L) != nullptr) Ui(L)->Message("Disconnected from ECU", "Error");
    iface.SetError(DEVUZUD_FAILED_NOT_CONNECTED);
    return 0;
}

int GetADCFn(lua_State* L) {
    if (Args(L) != 1 || Iface(L) == nullptr) return 0;
    CInterface& iface = *Iface(L);
    // Offline and a missing GetADC both answer 0, but only the offline case sets an error; the
    // channel is masked to its low byte.
    if (!iface.IsOnline()) {
        iface.SetError(DEVUZUD_FAILED_NOT_CONNECTED);
        return PushU32(L, 0);
    }
    if (!iface.Link().GetADC) return PushU32(L, 0);
    return PushU32(L, iface.Link().GetADC(static_cast<std::uint8_t>(U32Arg(L, 1) & 0xFF)));
}

int GetRegStrFn(lua_State* L) {
    if (Args(L) != 1 || Settings(L) == nullptr) return 0;
    const std::string text = Settings(L)->ReadText(common::kVantorKey, TextArg(L, 1));
    // The setting text is cut to common::kMaxSettingText bytes before it reaches the script.
    lua_pushlstring(L, text.data(), std::min(text.size(), common::kMaxSettingText));
    return 1;
}

int GetRegValFn(lua_State* L) {
    if (Args(L) != 1 || Settings(L) == nullptr) return 0;
    return PushU32(L, Settings(L)->ReadNumber(common::kVantorKey, TextArg(L, 1)));
}

int SetRegStrFn(lua_State* L) {
    if (Args(L) != 2 || Settings(L) == nullptr) return 0;
    Settings(L)->WriteText(common::kVantorKey, TextArg(L, 1), TextArg(L, 2));
    return 0;
}

int SetRegValFn(lua_State* L) {
    if (Args(L) != 2 || Settings(L) == nullptr) return 0;
    Settings(L)->WriteNumber(common::kVantorKey, TextArg(L, 1), U32Arg(L, 2));
    return 0;
}

// ProgBlock (address, array, length): a script cannot name memory, so the data comes as an
// array, one byte per element; at most size(array) bytes are programmed.
int ProgBlockFn(lua_State* L) {
    if (Args(L) != 3 || Iface(L) == nullptr) return 0;
    std::size_t count = 0;
    const std::int32_t* elements = ArrayElements(L, 2, &count);
    if (elements == nullptr) return 0;
    const SLinkFunctions& link = Iface(L)->Link();
    if (!link.ProgBlock) return 0;
    // The length is the smaller of argument 3 and the array's size: asking for 100 bytes with a
    // 64-element array programs 64.
    const std::uint32_t length = std::min<std::uint32_t>(U32Arg(L, 3), static_cast<std::uint32_t>(count));
    std::vector<std::uint8_t> data(length);
    // Elements are 32-bit integers, so each is copied down to its low byte into one contiguous
    // buffer the link can take, e.g. 0x1FF becomes 0xFF.
    for (std::uint32_t i = 0; i < length; ++i) data[i] = static_cast<std::uint8_t>(elements[i] & 0xFF);
    common::IUserInteraction* ui = Ui(L);
    // The programming progress: the frame index halved on the progress window's bar.
    CProgressBridge bridge([ui](std::uint32_t index) {
        if (ui == nullptr) return;
        ui->UpdateProgress(index / 2, "Programming in Progress");
        ui->PumpMessages();
    });
    // The bridge is a local that lives until the function returns, so the callback it hands out
    // stays valid for the whole ProgBlock call.
    link.ProgBlock(U32Arg(L, 1), data.data(), length, bridge.Callback());
    return 0;
}

int SetLogFolderFn(lua_State* L) {
    if (Args(L) != 0 || Settings(L) == nullptr || Ui(L) == nullptr) return 0;
    const std::string current = Settings(L)->ReadText(common::kKestomirDirectoriesKey, kLogFolderValue);
    const std::string chosen = Ui(L)->ChooseFolder("Choose Data Folder...", current);
    // Whatever ChooseFolder returns is stored, and the script always gets true once this point is
    // reached.
    Settings(L)->WriteText(common::kKestomirDirectoriesKey, kLogFolderValue, chosen);
    lua_pushboolean(L, 1);
    return 1;
}

int GetLogFolderFn(lua_State* L) {
    if (Args(L) != 0 || Settings(L) == nullptr) return 0;
    // Unlike GetRegStr, the folder text is pushed whole, without a length cut.
    const std::string folder = Settings(L)->ReadText(common::kKestomirDirectoriesKey, kLogFolderValue);
    lua_pushlstring(L, folder.data(), folder.size());
    return 1;
}

int MessageBoxFn(lua_State* L) {
    if (Args(L) != 1 || Ui(L) == nullptr) return 0;
    // ArgShownText keeps at most lua::kMaxShownTextBytes of the script's text, so a huge string
    // cannot stall the window that lays it out.
    Ui(L)->Message(lua::ArgShownText(L, 1), "Vantor");
    return 0;
}

int MessageFn(lua_State* L) {
    if (Args(L) != 1 || Host(L) == nullptr) return 0;
    Host(L)->SetStatusText(lua::ArgShownText(L, 1));
    return 0;
}

// ModalBox and ModalBoxTimed are the same function.
int ModalBoxFn(lua_State* L) {
    if (Args(L) != 1 || Host(L) == nullptr) return 0;
    // Any nonzero first argument passes true; zero passes false.
    Host(L)->ModalBoxShow(U32Arg(L, 1) != 0);
    return 0;
}

int ModalBoxTitleFn(lua_State* L) {
    if (Args(L) != 1 || Host(L) == nullptr) return 0;
    Host(L)->ModalBoxTitle(lua::ArgShownText(L, 1));
    return 0;
}

int ModalBoxTextFn(lua_State* L) {
    if (Args(L) != 1 || Host(L) == nullptr) return 0;
    Host(L)->ModalBoxText(lua::ArgShownText(L, 1));
    return 0;
}

int ProgressRangeFn(lua_State* L) {
    if (Args(L) != 2 || Host(L) == nullptr) return 0;
    Host(L)->SetProgressRange(IntArg(L, 1), IntArg(L, 2));
    return 0;
}

int ProgressValueFn(lua_State* L) {
    if (Args(L) != 1 || Host(L) == nullptr) return 0;
    Host(L)->SetProgressValue(IntArg(L, 1));
    return 0;
}

int InterpolateFn(lua_State* L) {
    if (Args(L) != 2) return 0;
    // Whenever exactly two arguments are given, the answer is -1 and the arguments are not read.
    return PushInt(L, -1);
}

// This is registered without Guarded since it can throw nothing; scripts calling these names get
// no results.
int NoEffectFn(lua_State*) { return 0; }

int SetPageHelpTextFn(lua_State* L) {
    if (Args(L) != 1 || Host(L) == nullptr) return 0;
    Host(L)->SetPageHelpText(lua::ArgShownText(L, 1));
    return 0;
}

// Name-to-function table for the host API; each body that can throw is wrapped in Guarded, so a
// C++ exception reaches the script as an error.
const SApiFunction kFunctions[] = {
    {"GetCANBaud", &Guarded<GetCANBaudFn>},
    {"SetCANBaud", &Guarded<SetCANBaudFn>},
    {"Disconnect", &Guarded<DisconnectFn>},
    {"ReceiveData", &Guarded<ReceiveDataFn>},
    {"GetADC", &Guarded<GetADCFn>},
    {"GetRegStr", &Guarded<GetRegStrFn>},
    {"GetRegVal", &Guarded<GetRegValFn>},
    {"SetRegStr", &Guarded<SetRegStrFn>},
    {"SetRegVal", &Guarded<SetRegValFn>},
    {"ProgBlock", &Guarded<ProgBlockFn>},
    {"SetLogFolder", &Guarded<SetLogFolderFn>},
    {"GetLogFolder", &Guarded<GetLogFolderFn>},
    {"MessageBox", &Guarded<MessageBoxFn>},
    {"Message", &Guarded<MessageFn>},
    {"ModalBox", &Guarded<ModalBoxFn>},
    {"ModalBoxTimed", &Guarded<ModalBoxFn>},
    {"ModalBoxTitle", &Guarded<ModalBoxTitleFn>},
    {"ModalBoxText", &Guarded<ModalBoxTextFn>},
    {"ProgressRange", &Guarded<ProgressRangeFn>},
    {"ProgressValue", &Guarded<ProgressValueFn>},
    {"Interpolate", &Guarded<InterpolateFn>},
    {"SetTracerParams", &NoEffectFn},
    {"SetTracerBkpts", &NoEffectFn},
    {"LabJackAvailable", &NoEffectFn},
    {"SetPageHelpText", &Guarded<SetPageHelpTextFn>},
};

}  // namespace

// The table is static, so the pointer stays valid for the program's life; its size goes back
// through count.
const SApiFunction* HostFunctions(std::size_t* count) {
    *count = std::size(kFunctions);
    return kFunctions;
}

}  // namespace vantor::ecu::api
