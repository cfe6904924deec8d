/*
 * Reads the help address from the settings and accepts it only as an http or https URL with a
 * host; anything else gives an empty string.
 */
#include "vantor/app/HelpLink.h"

#include <QUrl>

namespace vantor::app {

std::string CheckHelpUrl(const std::string& text) {
    const QUrl url(QString::fromStdString(text).trimmed(), QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != "http" && scheme != "https") return {};
    return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string HelpUrl(const common::ISettingsStore& settings) {
    return CheckHelpUrl(settings.ReadText(common::kVantorKey, kHelpUrlValue));
}

}  // namespace vantor::app
