/*
 * Wraps one libcurl easy handle that is reused for every request of an update check. Prepare
 * resets the handle and applies the same protocol, redirect, timeout and header options each time.
 * Probe asks only for the headers to learn the announced size, and Fetch streams the body into a
 * caller's sink under a byte limit. Finish turns libcurl's code and the write callback's state
 * into one STransferResult, with checks in a fixed order. File addresses are checked before
 * libcurl opens them. The object owns the header list and the error buffer, so both stay valid
 * across requests.
 */
#include "vantor/update/CurlTransfer.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <optional>

#include "vantor/update/UpdateTexts.h"

namespace vantor::update {

namespace {

// Errors that mean the request never opened: nothing was reached, nothing was found, or it was
// refused. Every other error after opening is a transfer cut short.
bool IsOpenFailure(CURLcode code) {
    // Finish uses this only when no byte has arrived. A refused or unreachable request with zero
    // bytes becomes OpenFailed, and the same error after data has arrived becomes Dropped.
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_FTP_ACCEPT_FAILED:
        case CURLE_FTP_WEIRD_PASS_REPLY:
        case CURLE_FTP_ACCEPT_TIMEOUT:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FTP_CANT_GET_HOST:
        case CURLE_FTP_COULDNT_SET_TYPE:
        case CURLE_FTP_COULDNT_RETR_FILE:
        case CURLE_FTP_PORT_FAILED:
        case CURLE_FTP_COULDNT_USE_REST:
        case CURLE_HTTP_RETURNED_ERROR:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_FILE_COULDNT_READ_FILE:
        case CURLE_LDAP_CANNOT_BIND:
        case CURLE_TOO_MANY_REDIRECTS:
        case CURLE_LOGIN_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_USE_SSL_FAILED:
        case CURLE_SSL_ISSUER_ERROR:
            return true;
        default:
            return false;
    }
}

// A file address must name a regular file: libcurl would open a FIFO and wait for a writer for
// ever, or read a device without end. Empty when the address is not a file address or is fine.
std::optional<std::string> LocalFileProblem(const std::string& url) {
    // When the URL handle cannot be made, no problem is reported and the request goes on to
    // libcurl.
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<std::string> problem;
    char* scheme = nullptr;
    char* path = nullptr;
    // The chain stops at the first step that fails. An unparsable address or a scheme other than
    // "file" leaves the problem empty. The path is URL-decoded, so "%20" is a space before stat. A
    // path that stat cannot reach is left for libcurl to report.
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && std::string(scheme) == "file" &&
        curl_url_get(u, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK) {
        struct stat st {};
        if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode))
            problem = std::string(path) + " is not a regular file";
    }
    // curl_free takes null, so these lines run whichever step stopped the chain.
    curl_free(scheme);
    curl_free(path);
    curl_url_cleanup(u);
    return problem;
}

}  // namespace

// Shared by Fetch, its write callback and Finish. sink, maxBytes and truncate go in; bytes and the
// three flags come out. Finish reads the flags in the order truncated, tooLarge, sinkFailed.
struct CCurlTransfer::SFetchState {
    const DataSink* sink = nullptr;
    std::int64_t maxBytes = 0;
    bool truncate = false;
    std::int64_t bytes = 0;
    bool tooLarge = false;
    bool truncated = false;
    bool sinkFailed = false;
};

CCurlTransfer::CCurlTransfer(STransferLimits limits) : limits_(limits) {
    // This may be null; Probe and Fetch go through Valid() before using it.
    curl_ = curl_easy_init();
    // Both spellings: HTTP/1.0 caches read the second.
    auto* list = curl_slist_append(nullptr, "Cache-Control: no-cache");
    // If the second append fails, the list keeps only the first header. If the first fails,
    // headers_ is null and requests go without either header.
    if (list) {
        auto* more = curl_slist_append(list, "Pragma: no-cache");
        if (more) list = more;
    }
    headers_ = list;
}

CCurlTransfer::~CCurlTransfer() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
    curl_slist_free_all(static_cast<curl_slist*>(headers_));
}

void CCurlTransfer::Prepare(const std::string& url, bool bounded) {
    CURL* c = static_cast<CURL*>(curl_);
    // The reset clears every option of the previous request, such as NOBODY from Probe or the
    // write callback from Fetch, so each request starts from the same settings.
    curl_easy_reset(c);
    // The buffer is cleared first so that Finish can tell whether libcurl wrote a message for this
    // request.
    errorBuffer_[0] = '\0';
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp,http,https,file");
    // Redirects may only go to http or https, so a server cannot send the request on to a file or
    // ftp address.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kAgentName);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(headers_));
    // An HTTP status of 400 or more becomes CURLE_HTTP_RETURNED_ERROR, which IsOpenFailure counts
    // as a failure to open.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    // libcurl counts the stall in whole seconds; round up so no wait is shorter than asked.
    const long stallSeconds = std::max(1L, (limits_.stallTimeoutMs + 999) / 1000);
    // With these two options, libcurl aborts the transfer when fewer than 1 byte per second arrive
    // on average over stallSeconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, stallSeconds);
    curl_easy_setopt(c, CURLOPT_FTP_USE_EPSV, 1L);
    // A bounded request is also capped as a whole at connectTimeoutMs + stallTimeoutMs.
    if (bounded) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits_.connectTimeoutMs + limits_.stallTimeoutMs);
}

// state is null for Probe. libcurl's own message is preferred over the generic text for the code.
STransferResult CCurlTransfer::Finish(int rawCode, const SFetchState* state) {
    const CURLcode code = static_cast<CURLcode>(rawCode);
    CURL* c = static_cast<CURL*>(curl_);
    STransferResult r;
    r.bytes = state ? state->bytes : 0;
    curl_off_t length = -1;
    // libcurl gives -1 here when the size is not known.
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) r.announced = length;
    r.error = errorBuffer_[0] ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code));
    // This is checked first because the callback returns 0 after cutting a block, which libcurl
    // reports as a write error. Here that stop was asked for, so the result is Ok.
    if (state && state->truncated) {
        r.status = ETransferStatus::Ok;
        r.error.clear();
        return r;
    }
    if (state && state->tooLarge) {
        r.status = ETransferStatus::TooLarge;
        r.error = "more than " + std::to_string(state->maxBytes) + " bytes";
        return r;
    }
    if (state && state->sinkFailed) {
        r.status = ETransferStatus::SinkFailed;
        r.error = "the received data could not be stored";
        return r;
    }
    // libcurl refuses the body with this code when the announced size is over
    // CURLOPT_MAXFILESIZE_LARGE. That option is set only for Fetch without truncate.
    if (code == CURLE_FILESIZE_EXCEEDED) {
        r.status = ETransferStatus::TooLarge;
        return r;
    }
    if (code != CURLE_OK) {
        r.status =
            IsOpenFailure(code) && r.bytes == 0 ? ETransferStatus::OpenFailed : ETransferStatus::Dropped;
        return r;
    }
    // This applies only to Fetch, and truncated fetches have already returned. Example: with 1000
    // announced and 900 received, the result is Dropped with "received 900 of 1000 bytes".
    if (state && r.announced >= 0 && r.bytes != r.announced) {
        r.status = ETransferStatus::Dropped;
        r.error = "received " + std::to_string(r.bytes) + " of " + std::to_string(r.announced) + " bytes";
        return r;
    }
    r.status = ETransferStatus::Ok;
    r.error.clear();
    return r;
}

STransferResult CCurlTransfer::Probe(const std::string& url) {
    if (!Valid()) return {ETransferStatus::NoHandle, 0, -1, "no transfer handle"};
    if (auto problem = LocalFileProblem(url)) return {ETransferStatus::OpenFailed, 0, -1, *problem};
    Prepare(url, true);
    CURL* c = static_cast<CURL*>(curl_);
    // Asks for headers only, so no write callback is needed and the bytes count stays 0.
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    return Finish(curl_easy_perform(c), nullptr);
}

STransferResult CCurlTransfer::Fetch(const std::string& url, std::int64_t maxBytes, const DataSink& sink,
                                     bool truncate, bool bounded) {
    if (!Valid()) return {ETransferStatus::NoHandle, 0, -1, "no transfer handle"};
    if (auto problem = LocalFileProblem(url)) return {ETransferStatus::OpenFailed, 0, -1, *problem};
    Prepare(url, bounded);
    CURL* c = static_cast<CURL*>(curl_);
    SFetchState state;
    state.sink = &sink;
    // A negative limit becomes 0. Any data is then too large, or, with truncate, cut to nothing.
    state.maxBytes = std::max<std::int64_t>(maxBytes, 0);
    state.truncate = truncate;
    // libcurl always passes 1 as the element size, so the third argument is the block's length in
    // bytes.
    const curl_write_callback write = [](char* data, size_t, size_t size, void* user) -> size_t {
        auto* s = static_cast<SFetchState*>(user);
        std::size_t take = size;
        const std::int64_t room = s->maxBytes - s->bytes;
        // Example: with maxBytes 100, 80 bytes already taken and a 50-byte block, room is 20. With
        // truncate, 20 bytes go to the sink and the transfer ends. Without it, tooLarge is set and
        // nothing is written.
        if (static_cast<std::int64_t>(size) > room) {
            take = static_cast<std::size_t>(std::max<std::int64_t>(room, 0));
            if (s->truncate)
                s->truncated = true;
            else {
                s->tooLarge = true;
                return 0;
            }
        }
        // A block cut to 0 bytes skips the sink. A sink that refuses data ends the transfer as
        // SinkFailed.
        if (take > 0 && !(*s->sink)(data, take)) {
            s->sinkFailed = true;
            return 0;
        }
        s->bytes += static_cast<std::int64_t>(take);
        // Stopping after a truncated block ends the transfer; the caller has all it wanted.
        return s->truncated ? 0 : size;
    };
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
    // With truncate, a longer file is expected and cut, so libcurl must not refuse it by its
    // announced size.
    if (!truncate) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(state.maxBytes));
    return Finish(curl_easy_perform(c), &state);
}

// Examples: "a" and "b" give "a/b", "a/" and "b" give "a/b", and an empty base gives "/b".
std::string JoinUrl(std::string_view base, std::string_view name) {
    std::string url(base);
    if (url.empty() || url.back() != '/') url += '/';
    url += name;
    return url;
}

}  // namespace vantor::update
