#include "CPseudoTerminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ecusim {

CPseudoTerminal::~CPseudoTerminal() { Close(); }

bool CPseudoTerminal::Open() {
    Close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        m_error = std::string("posix_openpt: ") + std::strerror(errno);
        return false;
    }
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        m_error = std::string("grantpt/unlockpt: ") + std::strerror(errno);
        Close();
        return false;
    }
    char name[256] = {};
    if (ptsname_r(m_master, name, sizeof(name)) != 0) {
        m_error = std::string("ptsname: ") + std::strerror(errno);
        Close();
        return false;
    }
    m_slavePath = name;
    // Raw 8-bit bytes both ways: the box's protocol is not text for a terminal to cook. XON and XOFF
    // reach the box as bytes, which handles them itself.
    termios settings{};
    if (tcgetattr(m_master, &settings) == 0) {
        cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        tcsetattr(m_master, TCSANOW, &settings);
    }
    const int flags = fcntl(m_master, F_GETFL);
    if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        m_error = std::string("fcntl: ") + std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

void CPseudoTerminal::Close() {
    if (m_master >= 0) ::close(m_master);
    m_master = -1;
}

}  // namespace ecusim
