#pragma once
// Where the update check looks and whom it trusts, from the program's settings.
#include <string>

#include "common/SettingsStore.h"

namespace vantor::update {

struct SUpdateSettings {
    std::string url;           // UpdateURL: the update location (ftp, http, https or file); empty: none
    std::string publisherKey;  // UpdatePublisherKey: the Ed25519 public key installers are signed with
};

SUpdateSettings ReadUpdateSettings(const common::ISettingsStore& store);

}  // namespace vantor::update
