#pragma once
// What the update tests share: a local HTTP or FTP server over a folder (Python's http.server and
// pyftpdlib, started per test), an Ed25519 key pair made with OpenSSL to sign installers, and a
// stand-in installer that records how it was started.
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantor::update::testing {

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

enum class EServerKind { Http, Ftp };

inline const char* SchemeOf(EServerKind kind) { return kind == EServerKind::Http ? "http" : "ftp"; }

// The server runs while the object lives; it serves root at BaseUrl().
class CUpdateServer {
  public:
    CUpdateServer(EServerKind kind, const std::filesystem::path& root) : kind_(kind) {
        process_.setProgram("/usr/bin/python3");
        process_.setArguments(
            {QStringLiteral(UPDATE_SERVER_SCRIPT), SchemeOf(kind), QString::fromStdString(root.string())});
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start();
        if (!process_.waitForStarted(10000)) throw std::runtime_error("the test server did not start");
        QElapsedTimer clock;
        clock.start();
        while (!process_.canReadLine() && clock.elapsed() < 15000) process_.waitForReadyRead(500);
        bool ok = false;
        port_ = QString::fromUtf8(process_.readLine()).trimmed().toInt(&ok);
        if (!ok || port_ <= 0) throw std::runtime_error("the test server gave no port");
    }
    ~CUpdateServer() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    CUpdateServer(const CUpdateServer&) = delete;
    CUpdateServer& operator=(const CUpdateServer&) = delete;

    std::string BaseUrl(const std::string& folder = {}) const {
        return std::string(SchemeOf(kind_)) + "://127.0.0.1:" + std::to_string(port_) + "/" +
               (folder.empty() ? "" : folder + "/");
    }
    int Port() const { return port_; }

  private:
    EServerKind kind_;
    QProcess process_;
    int port_ = 0;
};

// An Ed25519 key pair; the public key as the UpdatePublisherKey setting holds it.
class CSigningKey {
  public:
    CSigningKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {
        if (!key_) throw std::runtime_error("no Ed25519 key");
    }
    ~CSigningKey() { EVP_PKEY_free(key_); }
    CSigningKey(const CSigningKey&) = delete;
    CSigningKey& operator=(const CSigningKey&) = delete;

    // Base64 of the public key's DER form: the line between a PEM file's markers.
    std::string PublicKeyText() const {
        unsigned char* der = nullptr;
        const int n = i2d_PUBKEY(key_, &der);
        std::string out(static_cast<std::size_t>(4 * ((n + 2) / 3)) + 1, '\0');
        const int m = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), der, n);
        OPENSSL_free(der);
        out.resize(static_cast<std::size_t>(m));
        return out;
    }

    // The 64-byte detached signature over data.
    std::string Sign(const std::string& data) const {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        std::size_t size = 64;
        std::string sig(size, '\0');
        const bool ok = EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_) == 1 &&
                        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &size,
                                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
        EVP_MD_CTX_free(ctx);
        if (!ok) throw std::runtime_error("signing failed");
        sig.resize(size);
        return sig;
    }

  private:
    EVP_PKEY* key_;
};

// A shell script standing in for the installer: it writes its own path and its arguments, one per
// line, to record (through a temporary name, so the record appears whole).
inline std::string StandInInstaller(const std::filesystem::path& record) {
    const std::string r = record.string();
    return "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + r + ".part' && mv '" + r + ".part' '" + r + "'\n";
}

// Waits for the stand-in's record (it runs detached); empty when none came.
inline std::vector<std::string> WaitForRecord(const std::filesystem::path& record, int timeoutMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!std::filesystem::exists(record) && clock.elapsed() < timeoutMs) QThread::msleep(20);
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace vantor::update::testing
