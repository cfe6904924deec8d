/*
 * Checks a downloaded file against a detached Ed25519 signature with OpenSSL. The publisher key
 * may be PEM text, base64 of the raw 32-byte key, or base64 of a DER public key, and any key that
 * is not Ed25519 is refused. The signature may be 64 raw bytes or base64 text. The file is mapped
 * and verified in one call, because Ed25519 verification takes the whole message at once. Each
 * stage that fails gives its own ESignatureStatus.
 */
#include "vantor/update/SignatureCheck.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <vector>

namespace vantor::update {

namespace {

constexpr std::size_t kEd25519KeySize = 32;
constexpr std::size_t kEd25519SignatureSize = 64;

// Example: "  ab \n" becomes "ab", and a text of only spaces becomes empty.
std::string Trimmed(const std::string& text) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    const auto first = std::find_if(text.begin(), text.end(), notSpace);
    const auto last = std::find_if(text.rbegin(), text.rend(), notSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

// Strict base64 (no white space inside); nullopt on anything else.
std::optional<std::vector<unsigned char>> DecodeBase64(const std::string& text) {
    // Base64 comes in groups of 4 characters that give 3 bytes. A 44-character text gets a 33-byte
    // buffer.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=')
            return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    std::size_t size = static_cast<std::size_t>(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) --size;
    out.resize(size);
    return out;
}

struct SKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, SKeyFree>;

KeyPtr ParseKey(const std::string& setting) {
    const std::string text = Trimmed(setting);
    EVP_PKEY* key = nullptr;
    // Any text holding a PEM marker is read as PEM. Everything else must be base64.
    if (text.find("-----BEGIN") != std::string::npos) {
        BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
        if (bio) {
            key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
            BIO_free(bio);
        }
    } else if (const auto bytes = DecodeBase64(text)) {
        // Exactly 32 bytes is taken as a raw Ed25519 key. Any other length is parsed as a DER
        // public key.
        if (bytes->size() == kEd25519KeySize) {
            key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes->data(), bytes->size());
        } else {
            const unsigned char* p = bytes->data();
            key = d2i_PUBKEY(nullptr, &p, static_cast<long>(bytes->size()));
            // A DER key followed by extra bytes is refused.
            if (key && p != bytes->data() + bytes->size()) {
                EVP_PKEY_free(key);
                key = nullptr;
            }
        }
    }
    KeyPtr owned(key);
    // This type check covers all three ways in, so a valid RSA or EC key still gives BadKey.
    if (owned && EVP_PKEY_get_id(owned.get()) != EVP_PKEY_ED25519) owned.reset();
    return owned;
}

std::optional<std::vector<unsigned char>> ParseSignature(const std::string& signature) {
    // A 64-character text is taken as raw bytes. Base64 for 64 bytes is 88 characters, so the two
    // forms cannot be mixed up.
    if (signature.size() == kEd25519SignatureSize)
        return std::vector<unsigned char>(signature.begin(), signature.end());
    auto decoded = DecodeBase64(Trimmed(signature));
    if (decoded && decoded->size() == kEd25519SignatureSize) return decoded;
    return std::nullopt;
}

// The file's bytes for the one-shot verification Ed25519 needs, mapped rather than copied.
class CMappedFile {
  public:
    // A negative descriptor, a failed fstat or a file that is not regular leave Ok() false. The
    // size is fixed when the object is built.
    explicit CMappedFile(int fd) {
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
        size_ = static_cast<std::size_t>(st.st_size);
        // mmap refuses zero length, so an empty file counts as read with no mapping.
        if (size_ == 0) {
            ok_ = true;
            return;
        }
        void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) return;
        data_ = p;
        ok_ = true;
    }
    ~CMappedFile() {
        if (data_) ::munmap(data_, size_);
    }
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;
    bool Ok() const { return ok_; }
    const unsigned char* Data() const {
        // An empty file still gets a non-null pointer, which EVP_DigestVerify is then given with
        // size 0.
        static const unsigned char kEmpty = 0;
        return data_ ? static_cast<const unsigned char*>(data_) : &kEmpty;
    }
    std::size_t Size() const { return size_; }

  private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    bool ok_ = false;
};

}  // namespace

ESignatureStatus VerifyDetachedSignature(const std::string& publisherKey, int fd,
                                         const std::string& signature) {
    // Statuses come in this order: missing key, unusable key, malformed signature, unreadable
    // file, then the verification itself.
    if (Trimmed(publisherKey).empty()) return ESignatureStatus::NoKey;
    const KeyPtr key = ParseKey(publisherKey);
    if (!key) return ESignatureStatus::BadKey;
    const auto sig = ParseSignature(signature);
    if (!sig) return ESignatureStatus::MalformedSignature;
    const CMappedFile file(fd);
    if (!file.Ok()) return ESignatureStatus::ReadFailed;

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // A context that cannot be allocated is reported as Mismatch, so the file is not accepted.
    if (!ctx) return ESignatureStatus::Mismatch;
    // Ed25519 takes no separate digest, so the digest argument must be null.
    bool valid = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key.get()) == 1 &&
                 EVP_DigestVerify(ctx, sig->data(), sig->size(), file.Data(), file.Size()) == 1;
    EVP_MD_CTX_free(ctx);
    return valid ? ESignatureStatus::Valid : ESignatureStatus::Mismatch;
}

}  // namespace vantor::update
