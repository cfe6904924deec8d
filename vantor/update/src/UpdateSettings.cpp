/*
 * Reads the update address and the publisher key as texts from the settings store under the
 * program's key; nothing is checked or trimmed here.
 */
#include "vantor/update/UpdateSettings.h"

#include "vantor/update/UpdateTexts.h"

namespace vantor::update {

SUpdateSettings ReadUpdateSettings(const common::ISettingsStore& store) {
    SUpdateSettings s;
    s.url = store.ReadText(common::kVantorKey, kUpdateUrlSetting);
    s.publisherKey = store.ReadText(common::kVantorKey, kPublisherKeySetting);
    return s;
}

}  // namespace vantor::update
