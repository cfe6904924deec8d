#pragma once
// Loads the link library the settings name (asking for a file when they name none) and
// binds its entry points by name into the memory-access object.
#include <cstddef>
#include <string>

#include "vantor/ecu/Interface.h"

namespace vantor::session {

inline constexpr const char* kDllNameValue = "DLLName";
inline constexpr const char* kChooseLinkLibraryTitle = "Choose devuzud interface to Load";

// The file dialog's filter, naming the platform's shared-library suffix.
std::string LinkLibraryFilter();

struct SLinkLoadResult {
    bool loaded = false;         // a module is loaded (its slots may still be partly empty)
    std::string path;            // the name it was loaded by (empty when none)
    std::string error;           // why loading failed
    std::size_t boundCount = 0;  // slots that hold an entry point
};

// Reads DLLName; when empty asks for a file (the main window hidden meanwhile) and stores
// the choice, or an empty text when cancelled. Then empties every slot, drops the module
// loaded before, loads the named one and binds every name it exports. Without a name or
// with a module that will not load, the program stays offline-only.
SLinkLoadResult LoadLinkLibrary(ecu::CInterface& iface);

// The same binding for a given file, leaving the settings alone (command-line use).
SLinkLoadResult LoadLinkLibraryFile(ecu::CInterface& iface, const std::string& path);

}  // namespace vantor::session
