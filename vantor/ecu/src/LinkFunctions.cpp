/*
 * Fills an SLinkFunctions table of library entry points from raw addresses, chosen by name. A
 * name's position in kLinkFunctionNames selects, through VisitSlot, the member it goes into.
 * BindLinkFunctions asks a lookup callback for every listed name, AssignLinkFunction sets one
 * slot, and CountBoundLinkFunctions counts the non-null slots. Store copies each address into its
 * typed slot bit for bit.
 */
#include "vantor/ecu/LinkFunctions.h"

#include <cstring>
#include <string>

namespace vantor::ecu {
namespace {

// The slots in lookup order, as pointers to members of one common shape. Function pointers
// of different types share size and representation on every platform we build for; the
// binding only copies addresses.
template <typename T>
void Store(T& slot, void* address) {
    // Rejects at compile time any slot type whose size differs from a data pointer, since the
    // memcpy below copies exactly that many bytes.
    static_assert(sizeof(T) == sizeof(void*));
    T value;
    // Copying the pointer's bytes avoids a cast between an object pointer and a function pointer.
    std::memcpy(&value, &address, sizeof value);
    slot = value;
}

template <typename T>
bool IsSet(const T& slot) {
    // Generic, so one lambda in CountBoundLinkFunctions works for every slot type.
    return slot != nullptr;
}

template <typename F>
bool VisitSlot(SLinkFunctions& f, std::size_t index, F&& visit) {
    // The case numbers must follow the order of kLinkFunctionNames: the name at position 3 lands
    // in GetByte, so reordering either side puts an address into a slot of the wrong type.
    switch (index) {
        case 0:
            visit(f.Clear);
            return true;
        case 1:
            visit(f.Start);
            return true;
        case 2:
            visit(f.Stop);
            return true;
        case 3:
            visit(f.GetByte);
            return true;
        case 4:
            visit(f.GetWord);
            return true;
        case 5:
            visit(f.GetDWord);
            return true;
        case 6:
            visit(f.GetSTOffset);
            return true;
        case 7:
            visit(f.GetRAMStart);
            return true;
        case 8:
            visit(f.GetStaticTable);
            return true;
        case 9:
            visit(f.SetByte);
            return true;
        case 10:
            visit(f.SetWord);
            return true;
        case 11:
            visit(f.SetDWord);
            return true;
        case 12:
            visit(f.GetBlock);
            return true;
        case 13:
            visit(f.SetBlock);
            return true;
        case 14:
            visit(f.ProgBlock);
            return true;
        case 15:
            visit(f.ProgFlashMem);
            return true;
        case 16:
            visit(f.StartLogging);
            return true;
        case 17:
            visit(f.StopLogging);
            return true;
        case 18:
            visit(f.GetCANBaud);
            return true;
        case 19:
            visit(f.SetCANBaud);
            return true;
        case 20:
            visit(f.SendData);
            return true;
        case 21:
            visit(f.ReceiveData);
            return true;
        case 22:
            visit(f.ReceiveLoggerData);
            return true;
        case 23:
            visit(f.DownloadAllLogFilesOverSerial);
            return true;
        case 24:
            visit(f.DeleteAllLogFilesOverSerial);
            return true;
        case 25:
            visit(f.GetADC);
            return true;
        case 26:
            visit(f.Endian);
            return true;
        case 27:
            visit(f.RegisterLUAFunctions);
            return true;
        case 28:
            visit(f.SetError);
            return true;
        case 29:
            visit(f.GetError);
            return true;
        case 30:
            visit(f.SetVerify);
            return true;
        // Indices past 30, the SetVerify slot, touch nothing and report false.
        default:
            return false;
    }
}

}  // namespace

// Searches the name table in order; the first match decides, and a name not in the table returns
// false and leaves functions unchanged.
bool AssignLinkFunction(SLinkFunctions& functions, std::string_view name, void* address) {
    for (std::size_t i = 0; i < kLinkFunctionNames.size(); ++i) {
        if (kLinkFunctionNames[i] == name) {
            // Passes on VisitSlot's result, so a listed name whose index has no slot also returns
            // false.
            return VisitSlot(functions, i, [address](auto& slot) { Store(slot, address); });
        }
    }
    return false;
}

SLinkFunctions BindLinkFunctions(const std::function<void*(const char* name)>& lookup) {
    SLinkFunctions functions;
    // With an empty std::function the table is returned as default-constructed, without any
    // lookup.
    if (!lookup) return functions;
    for (std::size_t i = 0; i < kLinkFunctionNames.size(); ++i) {
        // lookup takes a null-terminated C string, which a string_view need not provide, hence the
        // copy.
        const std::string name(kLinkFunctionNames[i]);
        void* address = lookup(name.c_str());
        // Whatever lookup returns is stored, a null result included; VisitSlot's result is
        // ignored, so an index without a slot is skipped.
        VisitSlot(functions, i, [address](auto& slot) { Store(slot, address); });
    }
    return functions;
}

std::size_t CountBoundLinkFunctions(const SLinkFunctions& functions) {
    // VisitSlot takes a mutable table, so counting works on a copy and leaves the caller's const
    // table untouched.
    SLinkFunctions copy = functions;
    std::size_t count = 0;
    // An index with no slot adds nothing, because VisitSlot then never calls the lambda.
    for (std::size_t i = 0; i < kLinkFunctionCount; ++i) {
        VisitSlot(copy, i, [&count](auto& slot) { count += IsSet(slot) ? 1 : 0; });
    }
    return count;
}

}  // namespace vantor::ecu
