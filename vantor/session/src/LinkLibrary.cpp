#include "vantor/session/LinkLibrary.h"

#include <dlfcn.h>

namespace vantor::session {

bool CLinkLibrary::Load(const std::string& path) {
    Unload();
    error_.clear();
    if (path.empty()) {
        error_ = "no library name";
        return false;
    }
    // RTLD_LOCAL keeps the library's own symbols from resolving anybody else's names. RTLD_NODELETE keeps its
    // code mapped after dlclose: a link library built on Qt leaves objects (serial port notifiers, caches)
    // whose destructors would otherwise run on unmapped code at exit.
    void* raw = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (raw == nullptr) {
        const char* why = dlerror();
        error_ = why != nullptr ? why : "cannot load " + path;
        return false;
    }
    handle_ = std::shared_ptr<void>(raw, [](void* h) { dlclose(h); });
    path_ = path;
    return true;
}

void CLinkLibrary::Unload() {
    handle_.reset();
    path_.clear();
}

void* CLinkLibrary::Symbol(const char* name) const {
    if (handle_ == nullptr || name == nullptr) return nullptr;
    dlerror();
    return dlsym(handle_.get(), name);
}

}  // namespace vantor::session
