// The global script API: registration, argument rules, memory functions and the array library.
#include "ScriptFixture.h"

namespace vantor::ecu::test {
namespace {

using VantorEcuScriptApi = CScriptFixture;

TEST_F(VantorEcuScriptApi, EveryStateHasTheFunctionsConstantsAndStandardLibraries) {
    const auto& names = GlobalFunctionNames();
    // The state holds 66 global functions, from GetByte through GetCANBaud as the eighth to
    // StopLogging. Each name must resolve to a Lua function.
    ASSERT_EQ(names.size(), 66u);
    EXPECT_EQ(names.front(), "GetByte");
    EXPECT_EQ(names[7], "GetCANBaud");
    EXPECT_EQ(names.back(), "StopLogging");
    for (std::string_view name : names) EXPECT_EQ(TypeOf(std::string(name)), "function") << name;
    struct SConstant {
        const char* name;
        double value;
    };
    // Scripts compare against these numbers, so the values themselves are checked. MEMORY_RW 24
    // equals MEMORY_READ 8 plus MEMORY_WRITE 16.
    const SConstant constants[] = {
        {"NT_REAL", 0},
        {"NT_DEC3", 7},
        {"VN_CHECK", 2},
        {"DEVUZUD_NO_ERROR", 0},
        {"DEVUZUD_FAILED_BOUNDS", 5},
        {"DEVUZUD_VERIFY_OFF", 7},
        {"BYTE", 0},
        {"DWORD", 2},
        {"INTEL", 0},
        {"MOTOROLA", 1},
        {"MEMORY_READONLY", 2},
        {"MEMORY_READ", 8},
        {"MEMORY_WRITE", 16},
        {"MEMORY_RW", 24},
        {"DEVUZUD_FAILED_NOT_CONNECTED", 6},
    };
    for (const SConstant& c : constants) EXPECT_EQ(Number(c.name), c.value) << c.name;
    EXPECT_EQ(TypeOf("string"), "table");
    EXPECT_EQ(TypeOf("math"), "table");
    EXPECT_EQ(TypeOf("array"), "table");
    // The fixture's ctx is found again from the bare lua_State.
    EXPECT_EQ(&CScriptState::Context(state->L()), &ctx);
}

TEST_F(VantorEcuScriptApi, SignedReadsReinterpretTheValue) {
    // Read high byte first under MOTOROLA: the word at 0 is 0xFFFF (65535, or -1 signed), the word
    // at 2 is 0x8000 (-32768 signed), and the double word at 4 is 0xFFFFFFFE (4294967294, or -2
    // signed).
    Image({0xFF, 0xFF, 0x80, 0x00, 0xFF, 0xFF, 0xFF, 0xFE});
    iface.SetEndian(MOTOROLA);
    EXPECT_EQ(Eval("GetByte(0)"), 255);
    EXPECT_EQ(Eval("GetChar(0)"), -1);
    EXPECT_EQ(Eval("GetWord(0)"), 65535);
    EXPECT_EQ(Eval("GetShort(0)"), -1);
    EXPECT_EQ(Eval("GetShort(2)"), -32768);
    EXPECT_EQ(Eval("GetDWord(4)"), 4294967294.0);
    EXPECT_EQ(Eval("GetInt(4)"), -2);
    // Addresses are truncated toward zero and taken modulo 2^32.
    EXPECT_EQ(Eval("GetByte(2.9)"), 0x80);
    EXPECT_EQ(Eval("GetByte(4294967296 + 2)"), 0x80);
}

TEST_F(VantorEcuScriptApi, SetFunctionsClampTheirValues) {
    struct SCase {
        const char* call;
        std::vector<std::uint8_t> expected;  // the first bytes of the image afterwards
    };
    // Unsigned byte and word setters clamp: 300 gives 0xFF, -5 gives 0, 70000 gives 0xFFFF, -1
    // gives 0. SetDWord instead wraps modulo 2^32: -1 gives 0xFFFFFFFF and 4294967296 + 5 gives 5.
    const SCase cases[] = {
        {"SetByte(0, 300)", {0xFF}},
        {"SetByte(0, -5)", {0x00}},
        {"SetByte(0, 17.9)", {17}},
        {"SetChar(0, 200)", {0x80}},
        {"SetChar(0, -200)", {0x81}},
        {"SetChar(0, -1)", {0xFF}},
        {"SetWord(0, 70000)", {0xFF, 0xFF}},
        {"SetWord(0, -1)", {0x00, 0x00}},
        {"SetShort(0, -40000)", {0x80, 0x01}},
        {"SetShort(0, 40000)", {0x80, 0x00}},
        {"SetShort(0, -2)", {0xFF, 0xFE}},
        {"SetDWord(0, -1)", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"SetDWord(0, 4294967296 + 5)", {0, 0, 0, 5}},
        {"SetInt(0, -2)", {0xFF, 0xFF, 0xFF, 0xFE}},
    };
    for (const SCase& c : cases) {
        // Each row starts from a 0x55-filled image. MOTOROLA puts the most significant byte first
        // in the expected bytes.
        Image(std::vector<std::uint8_t>(8, 0x55));
        iface.SetEndian(MOTOROLA);
        ASSERT_EQ(Run(c.call), "") << c.call;
        EXPECT_EQ(std::vector<std::uint8_t>(iface.ImageData(), iface.ImageData() + c.expected.size()),
                  c.expected)
            << c.call;
    }
}

TEST_F(VantorEcuScriptApi, WrongArgumentCountsDoNothingAndReturnNothing) {
    Image({1, 2, 3, 4});
    // A wrong argument count makes these calls return no value, so every global stays nil.
    EXPECT_EQ(Run("a = GetByte()  b = GetByte(0, 1)  c = Interpolate(1)  d = GetVerify(1)"), "");
    EXPECT_EQ(TypeOf("a"), "nil");
    EXPECT_EQ(TypeOf("b"), "nil");
    EXPECT_EQ(TypeOf("c"), "nil");
    EXPECT_EQ(TypeOf("d"), "nil");
    EXPECT_EQ(Run("SetByte(0)  SetByte(0, 9, 9)  SetEndian(1, 1)"), "");
    // Setters called with the wrong count leave the image, the byte order and the modified flag
    // untouched.
    EXPECT_EQ(iface.ImageData()[0], 1);
    EXPECT_EQ(iface.Endian(), INTEL);
    EXPECT_FALSE(iface.IsImageModified());
    // SetMemSize takes the first of one or more arguments.
    EXPECT_EQ(Run("SetMemSize(0x80000, 5, 6)"), "");
    EXPECT_EQ(iface.MemSize(), 0x80000u);
    EXPECT_EQ(Run("SetMemSize()"), "");
    // SetMemSize with no argument keeps the earlier 0x80000.
    EXPECT_EQ(iface.MemSize(), 0x80000u);
    // Interpolate with two arguments returns -1.
    EXPECT_EQ(Eval("Interpolate(1, 2)"), -1);
    // Functions with nothing to do accept anything.
    EXPECT_EQ(Run("x = SetTracerParams(1, 2, 3)  y = LabJackAvailable()  SetTracerBkpts(1, 2)"), "");
    EXPECT_EQ(TypeOf("x"), "nil");
}

TEST_F(VantorEcuScriptApi, AccessSettingsAndErrorsFromScripts) {
    EXPECT_EQ(Run("SetEndian(MOTOROLA) SetBasePtr(0x40000) SetFileBasePtr(16) SetVerify(2) "
                  "AddMemoryRange(0x40000, 0x4000, MEMORY_RW) AddMemoryRange(0x48000, 0x100, MEMORY_READ)"),
              "");
    EXPECT_EQ(iface.Endian(), MOTOROLA);
    EXPECT_EQ(iface.BasePtr(), 0x40000u);
    EXPECT_EQ(iface.FileBasePtr(), 16u);
    // SetVerify(2) counts as on, and GetVerify reports it as 1.
    EXPECT_TRUE(iface.GetVerify());
    EXPECT_EQ(Eval("GetVerify()"), 1);
    ASSERT_EQ(iface.MemoryRanges().size(), 2u);
    EXPECT_EQ(iface.MemoryRanges()[1], (SMemoryRange{0x48000, 0x100, MEMORY_READ}));
    EXPECT_EQ(Run("ClearMemoryRanges()"), "");
    EXPECT_TRUE(iface.MemoryRanges().empty());

    // No image, offline: reads fail with error 6, visible to GetError.
    EXPECT_EQ(Eval("GetByte(0)"), 0);
    EXPECT_EQ(Eval("GetError()"), DEVUZUD_FAILED_NOT_CONNECTED);
    // GetSTOffset also returns 0 and sets error 6 when offline without an image.
    EXPECT_EQ(Eval("GetSTOffset()"), 0);
    EXPECT_EQ(Eval("GetError()"), DEVUZUD_FAILED_NOT_CONNECTED);
}

TEST_F(VantorEcuScriptApi, ArrayLibraryAndItsErrors) {
    EXPECT_EQ(Run("a = array.new(3) array.set(a, 1, 7) array.set(a, 3, -1) "
                  "n = array.size(a) v1 = array.get(a, 1) v2 = array.get(a, 2) v3 = array.get(a, 3)"),
              "");
    EXPECT_EQ(Number("n"), 3);
    EXPECT_EQ(Number("v1"), 7);
    EXPECT_EQ(Number("v2"), 0);
    EXPECT_EQ(Number("v3"), 4294967295.0);  // read back unsigned

    const std::string outOfRange = Run("local a = array.new(2)\narray.get(a, 0)");
    EXPECT_NE(outOfRange.find("index out of range"), std::string::npos) << outOfRange;
    EXPECT_EQ(outOfRange.rfind("test:2:", 0), 0u) << outOfRange;  // where the script called it
    EXPECT_NE(Run("array.set(array.new(2), 3, 1)").find("index out of range"), std::string::npos);
    // Both a plain table and a userdata of another kind fail the array type check.
    EXPECT_NE(Run("array.size({})").find("`array' expected"), std::string::npos);
    EXPECT_NE(Run("array.get(io.stdout, 1)").find("`array' expected"), std::string::npos);
    EXPECT_NE(Run("array.new(-1)").find("invalid size"), std::string::npos);
    // A zero-size array is allowed and reports size 0.
    EXPECT_EQ(Run("e = array.new(0) n0 = array.size(e)"), "");
    EXPECT_EQ(Number("n0"), 0);
}

TEST_F(VantorEcuScriptApi, BlocksMoveThroughArrays) {
    Image({10, 20, 30, 40, 50, 60});
    // GetBlock(1, a) fills a with image bytes 1 to 3 (20, 30, 40) and reports progress 3 of 3 to
    // the host.
    EXPECT_EQ(Run("a = array.new(3) GetBlock(1, a) b0 = array.get(a, 1) b2 = array.get(a, 3)"), "");
    EXPECT_EQ(Number("b0"), 20);
    EXPECT_EQ(Number("b2"), 40);
    EXPECT_EQ(host.progressHigh, 3);
    EXPECT_EQ(host.progressValue, 3);
    // A failed read leaves the array as it was.
    EXPECT_EQ(Run("c = array.new(2) array.set(c, 1, 99) GetBlock(5, c) c0 = array.get(c, 1)"), "");
    EXPECT_EQ(Number("c0"), 99);
    // An empty array reads nothing.
    EXPECT_EQ(Run("GetBlock(0, array.new(0))"), "");
    // Writes take the low byte of each element.
    EXPECT_EQ(Run("w = array.new(2) array.set(w, 1, 0x1FF) array.set(w, 2, -2) SetBlock(0, w)"), "");
    EXPECT_EQ(iface.ImageData()[0], 0xFF);
    EXPECT_EQ(iface.ImageData()[1], 0xFE);
    EXPECT_TRUE(iface.IsImageModified());
    // A non-array second argument does nothing.
    EXPECT_EQ(Run("GetBlock(0, 5) SetBlock(0, {})"), "");
}

TEST_F(VantorEcuScriptApi, ErrorsNameTheScriptLine) {
    const std::string path = WriteText("broken.lua", "x = 1\nlocal t = nil\nprint(t.field)\n");
    std::string error;
    EXPECT_FALSE(state->RunFile(path, &error));
    EXPECT_NE(error.find("broken.lua:3:"), std::string::npos) << error;
    EXPECT_FALSE(state->RunFile((folder / "none.lua").string(), &error));
    EXPECT_NE(error.find("none.lua"), std::string::npos);

    EXPECT_EQ(Run("function Setup(a, b) if a == 1 then error('bad setup') end return a + b end"), "");
    EXPECT_TRUE(state->HasFunction("Setup"));
    EXPECT_FALSE(state->HasFunction("Periodic"));
    lua_pushnumber(state->L(), 2);
    lua_pushnumber(state->L(), 3);
    // Setup(2, 3) leaves 5 on the stack, which the caller pops.
    ASSERT_TRUE(state->CallFunction("Setup", 2, 1, &error));
    EXPECT_EQ(lua_tonumber(state->L(), -1), 5);
    lua_pop(state->L(), 1);
    lua_pushnumber(state->L(), 1);
    lua_pushnumber(state->L(), 3);
    EXPECT_FALSE(state->CallFunction("Setup", 2, 1, &error));
    EXPECT_EQ(error, "test:1: bad setup");
    // On failure CallFunction leaves the stack empty, arguments included.
    EXPECT_EQ(lua_gettop(state->L()), 0);
    lua_pushnumber(state->L(), 1);
    // Calling a function that is not defined also clears its pushed argument.
    EXPECT_FALSE(state->CallFunction("Periodic", 1, 0, &error));
    EXPECT_EQ(lua_gettop(state->L()), 0);
}

TEST_F(VantorEcuScriptApi, ConstantsOfTheScriptFolderRunOnRequest) {
    WriteText("constants.lua", "TITLELENGTH = 32\nSetMemSize(0x80000)\n");
    // RunConstants runs constants.lua from the script folder, so its SetMemSize reaches the
    // interface.
    state->RunConstants();
    EXPECT_EQ(Number("TITLELENGTH"), 32);
    EXPECT_EQ(iface.MemSize(), 0x80000u);
    // A faulty constants.lua is ignored.
    WriteText("constants.lua", "TITLELENGTH = 16\n error('x')\n");
    state->RunConstants();
    // The assignment before error('x') still takes effect, so a failing file keeps whatever it set
    // before the error.
    EXPECT_EQ(Number("TITLELENGTH"), 16);
}

TEST_F(VantorEcuScriptApi, InstructionAndMemoryLimitsStopRunawayScripts) {
    state->SetInstructionLimit(100000);
    const std::string error = Run("while true do end");
    EXPECT_NE(error.find("instruction limit reached"), std::string::npos) << error;
    // 0 switches a limit off, so the plain run at the end passes once both are 0.
    state->SetInstructionLimit(0);
    state->SetMemoryLimit(4 * 1024 * 1024);
    const std::string memory = Run("local t = {} for i = 1, 1e7 do t[i] = string.rep('x', 100) .. i end");
    EXPECT_NE(memory.find("not enough memory"), std::string::npos) << memory;
    state->SetMemoryLimit(0);
    EXPECT_EQ(Run("y = 1"), "");
}

TEST_F(VantorEcuScriptApi, InstructionLimitHoldsForEachCallNotForTheLifeOfTheState) {
    state->SetInstructionLimit(20000);
    ASSERT_EQ(Run("function Tick() local n = 0 for i = 1, 1000 do n = n + i end return n end\n"
                  "function Spin() while true do end end"),
              "");
    // A page timer calls its script for hours: the calls together run far past the limit.
    std::string error;
    // 200 calls of about 1000 loop steps each add up to far more than 20000 instructions. Each
    // call still passes because the count starts afresh per call.
    for (int call = 0; call < 200; ++call) {
        ASSERT_TRUE(state->CallFunction("Tick", 0, 0, &error)) << "call " << call << ": " << error;
    }
    EXPECT_FALSE(state->CallFunction("Spin", 0, 0, &error));
    EXPECT_NE(error.find("instruction limit reached"), std::string::npos) << error;
    // The state stays usable after an overrun.
    EXPECT_TRUE(state->CallFunction("Tick", 0, 0, &error)) << error;
}

TEST_F(VantorEcuScriptApi, LinkLibraryMayAddItsOwnFunctions) {
    SLinkFunctions f;
    // RegisterLUAFunctions from the link functions is expected to run for a state created
    // afterwards, here adding FROM_LIBRARY = 42.
    f.RegisterLUAFunctions = [](lua_State* L) {
        lua_pushnumber(L, 42);
        lua_setglobal(L, "FROM_LIBRARY");
    };
    iface.SetLinkFunctions(f);
    CScriptState other(ctx);
    lua_getglobal(other.L(), "FROM_LIBRARY");
    EXPECT_EQ(lua_tonumber(other.L(), -1), 42);
    lua_pop(other.L(), 1);
}

}  // namespace
}  // namespace vantor::ecu::test
