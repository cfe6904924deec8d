#pragma once
// constants.lua run in a fresh script state, as each programming command does before it reads
// its globals. Errors in the script are ignored (what it set before the error stands); a run
// stopped at the script bounds is reported in the status text.
#include <memory>
#include <string>

#include "vantor/ecu/Interface.h"
#include "vantor/ecu/LuaBinding.h"
#include "vantor/ecu/ScriptState.h"

namespace vantor::programming {

class CConstantsRun {
  public:
    explicit CConstantsRun(ecu::CInterface& iface)
        : context_(&iface, &iface.Settings(), &iface.Ui(), &iface.Host(), iface.ScriptFolder()),
          state_(std::make_unique<ecu::CScriptState>(context_)) {
        std::string error;
        if (!state_->RunConstants(&error) && state_->LimitReached())
            iface.Host().SetStatusText(ecu::lua::ScriptErrorText("constants.lua", error));
    }
    lua_State* L() const { return state_->L(); }

  private:
    ecu::SScriptContext context_;  // must outlive the state
    std::unique_ptr<ecu::CScriptState> state_;
};

// Sets a flag for the life of a scope.
class CRunningFlag {
  public:
    explicit CRunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~CRunningFlag() { flag_ = false; }
    CRunningFlag(const CRunningFlag&) = delete;
    CRunningFlag& operator=(const CRunningFlag&) = delete;

  private:
    bool& flag_;
};

}  // namespace vantor::programming
