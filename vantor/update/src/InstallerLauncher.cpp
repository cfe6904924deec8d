/*
 * Builds the installer command as its path plus the silent argument, starts it detached with the
 * installer's own folder as its working folder, and writes the command as text, quoting any part
 * that holds a space.
 */
#include "vantor/update/InstallerLauncher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

namespace vantor::update {

SInstallerCommand InstallerCommand(const std::string& path) { return {path, {kSilentArgument}}; }

bool StartInstaller(const SInstallerCommand& command, std::string* error) {
    QStringList arguments;
    for (const std::string& a : command.arguments) arguments << QString::fromStdString(a);
    const QString program = QString::fromStdString(command.program);
    // A detached process does not depend on this program staying open, so the installer keeps
    // running after the program exits.
    if (!QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath())) {
        if (error) *error = "cannot start \"" + command.program + "\"";
        return false;
    }
    return true;
}

std::string CommandLineText(const SInstallerCommand& command) {
    const auto quoted = [](const std::string& s) {
        // Example: "/a b/setup" becomes "\"/a b/setup\"", and "/opt/setup" stays as it is.
        return s.find(' ') == std::string::npos ? s : "\"" + s + "\"";
    };
    std::string line = quoted(command.program);
    for (const std::string& a : command.arguments) line += " " + quoted(a);
    return line;
}

}  // namespace vantor::update
