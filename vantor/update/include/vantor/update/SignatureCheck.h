#pragma once
// The publisher's detached Ed25519 signature over the whole installer, checked with OpenSSL.
#include <string>

namespace vantor::update {

enum class ESignatureStatus {
    Valid,
    NoKey,               // the publisher key setting is empty
    BadKey,              // the setting holds no Ed25519 public key
    MalformedSignature,  // not 64 bytes (raw or as base64 text)
    Mismatch,            // the signature does not verify
    ReadFailed,          // the file could not be read
};

// The publisher key: a PEM public key, or base64 of the key's DER form (the line between the PEM
// markers) or of its 32 raw bytes. The signature: 64 raw bytes or their base64 text. fd is an open
// descriptor of the file to check (read from its start, not through its name).
ESignatureStatus VerifyDetachedSignature(const std::string& publisherKey, int fd,
                                         const std::string& signature);

}  // namespace vantor::update
