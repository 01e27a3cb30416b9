// The external call library the program loads as "QuilCall.dll": it undoes the request's keyed
// transform, reads the command document and carries out its web command over HTTPS with libcurl.
// Certificates and host names are always checked; plain HTTP is refused, redirects included.
// The reply waits as the pieces libcurl delivered, in order.
#include "clsQuilCall.h"

#include "clsXML.h"

#include <curl/curl.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

using quilbase::clsString;
using quilbase::clsXML;

namespace {

// A reply larger than this is refused rather than held in memory.
constexpr size_t kMaxReplyBytes = 512u * 1024u * 1024u;

// What ReadCommand takes from the document; ping only selects the shorter or longer time limit
// option, the body is sent either way.
struct WebCommand {
    std::string type;
    std::string url;
    std::string body; // the fields, form-encoded
    bool ping = false;
};

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Copies by length, so a zero byte inside the text does not cut it short.
std::string Bytes(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

// Fails when the command node or its URL is missing; a command without fields is valid and leaves
// the body empty. The curl handle is needed only for escaping.
bool ReadCommand(const clsString& text, CURL* curl, WebCommand& command)
{
    clsXML document(text, nullptr, nullptr);
    clsXML* node = document.Find("quil/commands/command");
    if (!node) return false;
    command.type = Bytes(node->Attribute("type"));
    command.url = Bytes(node->ChildText("url"));
    if (command.url.empty()) return false;
    if (clsXML* fields = node->Child("fields")) {
        for (int i = 0; i < fields->Children().Count(); ++i) {
            const clsXML* field = fields->Children().Item(i);
            const std::string name = Bytes(field->Attribute("name"));
            const std::string value = Bytes(field->Text());
            if (name == "page" && value == "ping") command.ping = true;
            // Escaping keeps separators inside a field from splitting it: name "a b" with value
            // "1&2" becomes "a%20b=1%262". For an empty string the length 0 makes libcurl measure
            // the text itself, which gives an empty result.
            char* n = curl_easy_escape(curl, name.data(), static_cast<int>(name.size()));
            char* v = curl_easy_escape(curl, value.data(), static_cast<int>(value.size()));
            if (n && v) {
                if (!command.body.empty()) command.body += '&';
                command.body += std::string(n) + "=" + v;
            }
            // Both strings belong to libcurl and go back through curl_free, which accepts null.
            curl_free(n);
            curl_free(v);
        }
    }
    return true;
}

class CurlQuilCall final : public clsQuilCallLibrary {
public:
    explicit CurlQuilCall(clsQuilCallOptions options) : options_(std::move(options))
    {
        // curl_global_init has to run before the other libcurl calls, and once for the process
        // however many objects are made.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }

    int CallRegisterUser() override
    {
        // Indexing creates the empty reply queue whose presence marks the user as registered. Ids
        // start at 1 and are not reused after CallFreeUser.
        replies_[++lastUser_];
        return lastUser_;
    }

    void CallFreeUser(int user) override { replies_.erase(user); }

    // Returns -1 when no transfer was attempted, 1 when it failed or the server answered 400 or
    // above, and 0 when the reply is ready to be popped.
    int CallExecute(int user, const char* request, int length) override
    {
        const auto found = replies_.find(user);
        if (found == replies_.end() || length < 0 || (length > 0 && !request)) return -1;
        // The previous reply goes first, so after a failed call the user has no old pieces left to
        // read.
        found->second.clear();
        clsString text;
        if (length > 0) text.Append(request, length);
        text.Unscramble(options_.Key);

        std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
        if (!curl) return -1;
        WebCommand command;
        if (!ReadCommand(text, curl.get(), command)) return -1;

        Reply reply;
        CURL* c = curl.get();
        std::string url = command.url;
        // A get carries its fields in the query: "x?a=1" with body "b=2" becomes "x?a=1&b=2",
        // while "x" becomes "x?b=2".
        if (command.type == "get" && !command.body.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + command.body;
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!options_.CaFile.IsEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, options_.CaFile.c_str());
        const long timeout = command.ping ? options_.PingTimeoutSeconds : options_.FileTimeoutSeconds;
        // The one limit covers the whole transfer, and the connection phase within it.
        curl_easy_setopt(c, CURLOPT_TIMEOUT, timeout);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, timeout);
        // Keeps libcurl from using signals for timeouts, which do not mix with several threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlQuilCall::Receive);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
        if (command.type != "get") {
            // This option makes the request a POST, so each type other than "get", an unknown one
            // included, is posted. For "patch" the next line changes only the verb and the body
            // stays.
            curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, command.body.c_str());
            if (command.type == "patch") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PATCH");
        }
        const CURLcode result = curl_easy_perform(c);
        long status = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
        // An error page is no reply: it must never be saved as the file asked for.
        if (result != CURLE_OK || status >= 400) return 1;
        // Pieces move to the user only after full success, so a partial reply cannot be popped.
        found->second = std::move(reply.pieces);
        return 0;
    }

    // The size of the next piece, to be asked before each CallPopBuffer. Receive stores no empty
    // piece, so 0 means nothing is left: pieces of 16384 and 100 bytes give 16384, 100, then 0.
    int CallGetBufferSize(int user) override
    {
        const auto found = replies_.find(user);
        if (found == replies_.end() || found->second.empty()) return 0;
        return static_cast<int>(found->second.front().size());
    }

    int CallPopBuffer(int user, char* destination) override
    {
        const auto found = replies_.find(user);
        if (found == replies_.end() || found->second.empty() || !destination) return 1;
        const std::string& piece = found->second.front();
        // Writes exactly the announced bytes and no terminating zero; the destination must have
        // room for them.
        piece.copy(destination, piece.size());
        found->second.pop_front();
        return 0;
    }

private:
    struct Reply {
        std::deque<std::string> pieces;
        size_t total = 0;
    };

    static size_t Receive(char* data, size_t size, size_t count, void* context)
    {
        auto* reply = static_cast<Reply*>(context);
        const size_t n = size * count;
        if (n == 0) return 0;
        // Returning less than given makes libcurl stop with an error.
        if (reply->total + n > kMaxReplyBytes) return 0;
        reply->pieces.emplace_back(data, n);
        reply->total += n;
        return n;
    }

    clsQuilCallOptions options_;
    std::map<int, std::deque<std::string>> replies_;
    int lastUser_ = 0;
};

} // namespace

std::unique_ptr<clsQuilCallLibrary> LoadStandardQuilCall(const clsString& name, const clsQuilCallOptions& options)
{
    if (name.CompareNoCase("QuilCall.dll") != 0) return nullptr;
    return std::make_unique<CurlQuilCall>(options);
}
