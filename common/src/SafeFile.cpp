#include "common/SafeFile.h"

#include <QFile>
#include <QString>
#include <cstdio>

#include "common/AtomicFile.h"

namespace common {

namespace {
QString ToQ(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::string* error) {
    CAtomicFile file;
    if (!file.Open(path, error)) return false;
    (void)file.Write(bytes.data(), bytes.size());  // a failed write makes Commit fail and say why
    return file.Commit(error);
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text, std::string* error) {
    return WriteFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        error);
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& out, std::uintmax_t maxBytes,
                   std::string* error) {
    QFile file(ToQ(path));
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, "Cannot open " + path.string() + ": " + file.errorString().toStdString());
        return false;
    }
    const qint64 size = file.size();
    if (size < 0 || static_cast<std::uintmax_t>(size) > maxBytes) {
        SetError(error, "File " + path.string() + " is too large");
        return false;
    }
    out.resize(static_cast<std::size_t>(size));
    qint64 done = 0;
    while (done < size) {
        qint64 n = file.read(reinterpret_cast<char*>(out.data()) + done, size - done);
        if (n <= 0) break;
        done += n;
    }
    if (done != size) {
        SetError(error, "Cannot read " + path.string() + ": " + file.errorString().toStdString());
        out.clear();
        return false;
    }
    return true;
}

}  // namespace common
