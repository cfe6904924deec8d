#pragma once
// The maker's help web page: the setting HelpURL, opened in the desktop's browser. Only web
// addresses are opened, so a changed setting cannot make the program start a local file or program.
#include <string>

#include "common/SettingsStore.h"

namespace vantor::app {

inline constexpr const char* kHelpUrlValue = "HelpURL";

// The address to open, or empty when text is not an http or https address with a host.
std::string CheckHelpUrl(const std::string& text);
std::string HelpUrl(const common::ISettingsStore& settings);

}  // namespace vantor::app
