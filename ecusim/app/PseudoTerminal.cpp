#include "PseudoTerminal.h"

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
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        error_ = std::string("posix_openpt: ") + std::strerror(errno);
        return false;
    }
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error_ = std::string("grantpt/unlockpt: ") + std::strerror(errno);
        Close();
        return false;
    }
    char name[256] = {};
    if (ptsname_r(master_, name, sizeof(name)) != 0) {
        error_ = std::string("ptsname: ") + std::strerror(errno);
        Close();
        return false;
    }
    slavePath_ = name;
    // Raw 8-bit bytes both ways: the box's protocol is not text for a terminal to cook. XON and XOFF
    // reach the box as bytes, which handles them itself.
    termios settings{};
    if (tcgetattr(master_, &settings) == 0) {
        cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        tcsetattr(master_, TCSANOW, &settings);
    }
    const int flags = fcntl(master_, F_GETFL);
    if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
        error_ = std::string("fcntl: ") + std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

void CPseudoTerminal::Close() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

}  // namespace ecusim
