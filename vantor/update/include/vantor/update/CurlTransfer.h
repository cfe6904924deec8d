#pragma once
// Transfers from the update location through libcurl: ftp (anonymous), http, https and file
// addresses, the system's proxy settings (the *_proxy variables), never from a cache. Every wait is
// bounded: connecting, and any stretch without data, end the transfer after the time-out.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vantor::update {

struct STransferLimits {
    long connectTimeoutMs = 2000;  // name lookup and connection
    long stallTimeoutMs = 2000;    // no byte and no answer for this long ends the transfer
};

enum class ETransferStatus {
    Ok,
    NoHandle,    // libcurl could not be set up
    OpenFailed,  // not reached, refused, not found, an HTTP failure, a scheme that is not allowed
    Dropped,     // opened, then cut short, stalled or shorter than announced
    TooLarge,    // more than the limit the caller gave
    SinkFailed,  // the caller could not keep the data (a short write)
};

struct STransferResult {
    ETransferStatus status = ETransferStatus::NoHandle;
    std::int64_t bytes = 0;       // bytes passed to the sink
    std::int64_t announced = -1;  // length the server announced, -1 when it did not
    std::string error;            // libcurl's text, or what else went wrong
};

// Takes a block of received data; false stops the transfer as a failed write.
using DataSink = std::function<bool(const char* data, std::size_t size)>;

class CCurlTransfer {
  public:
    explicit CCurlTransfer(STransferLimits limits = {});
    ~CCurlTransfer();
    CCurlTransfer(const CCurlTransfer&) = delete;
    CCurlTransfer& operator=(const CCurlTransfer&) = delete;

    // False when libcurl gave no handle.
    bool Valid() const { return curl_ != nullptr; }

    // Whether url can be opened, without its body; announced is its length when the server says.
    // Takes at most the connect and the stall time-out together.
    STransferResult Probe(const std::string& url);

    // The body of url into sink. More than maxBytes is TooLarge, unless truncate is set: then the
    // first maxBytes are kept and the transfer ends there as a success (a read of one block).
    // A body shorter than the length the server announced is Dropped. A short read (bounded) takes
    // at most the connect and the stall time-out together, so a server that sends a byte now and
    // then cannot hold it; a long download is only bounded by the stall time-out and maxBytes.
    STransferResult Fetch(const std::string& url, std::int64_t maxBytes, const DataSink& sink,
                          bool truncate = false, bool bounded = false);

  private:
    struct SFetchState;
    void Prepare(const std::string& url, bool bounded);
    STransferResult Finish(int code, const SFetchState* state);

    void* curl_ = nullptr;     // CURL*
    void* headers_ = nullptr;  // curl_slist*
    STransferLimits limits_;
    char errorBuffer_[256] = {};
};

// base with "/" added when it has none, then name.
std::string JoinUrl(std::string_view base, std::string_view name);

}  // namespace vantor::update
