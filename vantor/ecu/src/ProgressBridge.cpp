#include "vantor/ecu/Interface.h"

namespace vantor::ecu {
namespace {
// The link library's callback carries no context, so the bridge in force is remembered here.
// Everything runs on the user-interface thread; thread_local keeps other threads (tests run
// in parallel processes, never threads, but a library should not assume so) apart.
thread_local CProgressBridge* tCurrentBridge = nullptr;
}  // namespace

CProgressBridge::CProgressBridge(ProgressFunction function) : function_(std::move(function)) {
    previous_ = tCurrentBridge;
    tCurrentBridge = this;
}

CProgressBridge::~CProgressBridge() { tCurrentBridge = previous_; }

LinkProgressFn CProgressBridge::Callback() const {
    return function_ ? &CProgressBridge::Trampoline : nullptr;
}

void CProgressBridge::Trampoline(unsigned int count) {
    CProgressBridge* bridge = tCurrentBridge;
    if (bridge == nullptr || !bridge->function_) return;
    // The library is C: nothing may unwind through it.
    try {
        bridge->function_(count);
    } catch (...) {
    }
}

}  // namespace vantor::ecu
