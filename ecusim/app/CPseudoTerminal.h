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

    int MasterFd() const { return m_master; }
    const std::string& SlavePath() const { return m_slavePath; }
    const std::string& Error() const { return m_error; }

  private:
    int m_master = -1;
    std::string m_slavePath;
    std::string m_error;
};

}  // namespace ecusim
