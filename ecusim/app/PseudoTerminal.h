// The master side of a pseudo-terminal pair in raw mode; the host opens the slave as its serial port.
#pragma once

#include <string>

namespace ecusim {

class CPseudoTerminal {
  public:
    CPseudoTerminal() = default;
    ~CPseudoTerminal();
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    // False with Error() set when the pair cannot be made.
    bool Open();
    void Close();

    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }
    const std::string& Error() const { return error_; }

  private:
    int master_ = -1;
    std::string slavePath_;
    std::string error_;
};

}  // namespace ecusim
