#pragma once
// The one link object behind the exported functions: the real serial port, the steady clock,
// the shared settings and the host's interaction, wired to the protocol.
#include "EcuProtocol.h"
#include "FlashProgrammer.h"
#include "HostInteraction.h"
#include "LogDownload.h"
#include "LoggerControl.h"
#include "QtSerialTransport.h"
#include "SerialLink.h"
#include "SteadyClock.h"
#include "common/SettingsStore.h"

namespace ecutalk {

class CLinkInstance {
  public:
    CLinkInstance();
    CLinkInstance(const CLinkInstance&) = delete;
    CLinkInstance& operator=(const CLinkInstance&) = delete;

    CEcuProtocol& Protocol() { return protocol_; }
    CFlashProgrammer& Flash() { return flash_; }
    CLoggerControl& Logger() { return logger_; }
    CLogDownload& Downloads() { return downloads_; }
    IClock& Clock() { return clock_; }
    CSerialLink& Link() { return link_; }
    CHostInteraction& Interaction() { return interaction_; }

  private:
    common::CQtSettingsStore settings_;
    CSteadyClock clock_;
    CQtSerialTransport transport_;
    CHostInteraction interaction_;
    CSerialLink link_;
    CEcuProtocol protocol_;
    CFlashProgrammer flash_;
    CLoggerControl logger_;
    CLogDownload downloads_;
};

// Created on first use, destroyed when the library is unloaded.
CLinkInstance& TheLink();

// Sends the library's messages and windows to ui instead of the host's (nullptr: back to the
// host's). Internal: tests reach it by linking the static core.
void SetUserInteraction(common::IUserInteraction* ui);

}  // namespace ecutalk
