// clsQuilCall: the bridge to the external call library. A request is an XML command document,
// written compactly and passed through the keyed scrambler; the reply is the raw body of the
// answer, read back piece by piece. The library is an in-process stand-in found by name through
// the bridge's loader, never a file found on a search path.
#pragma once

#include "clsString.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace quilbase {
class clsXML;
}

// The five entry points of the library. Handles are ints; a user handle is valid above 0.
class clsQuilCallLibrary {
public:
    virtual ~clsQuilCallLibrary() = default;
    virtual int CallRegisterUser() = 0;
    virtual void CallFreeUser(int user) = 0;
    // 0 when the request was carried out and its reply waits in pieces.
    virtual int CallExecute(int user, const char* request, int length) = 0;
    // The size of the next piece.
    virtual int CallGetBufferSize(int user) = 0;
    // 0 when the next piece (of the announced size) was copied; non-zero when none is left.
    virtual int CallPopBuffer(int user, char* destination) = 0;
};

struct clsQuilCallOptions {
    // The request key the program and the library share (obfuscation, not secrecy).
    static constexpr uint64_t kDefaultKey = 0x4D49424F51434C4CULL;
    uint64_t Key = kDefaultKey;
    // Certificates to trust, a PEM file; empty for the system's store.
    quilbase::clsString CaFile;
    // A start announcement ("page=ping") gives up sooner than a download.
    long PingTimeoutSeconds = 3;
    long FileTimeoutSeconds = 60;
};

// Makes the library of that name, or null when there is none.
using clsQuilCallLoader = std::function<std::unique_ptr<clsQuilCallLibrary>(const quilbase::clsString& name)>;

// The library the program knows: "QuilCall.dll", web commands over HTTPS with libcurl.
std::unique_ptr<clsQuilCallLibrary> LoadStandardQuilCall(const quilbase::clsString& name,
                                                         const clsQuilCallOptions& options);

class clsQuilCall {
public:
    clsQuilCall() = default;
    ~clsQuilCall();
    clsQuilCall(const clsQuilCall&) = delete;
    clsQuilCall& operator=(const clsQuilCall&) = delete;

    // True at once when a library is loaded; else loads it and registers a user. A failure
    // leaves the bridge empty, so the next request tries again.
    bool Load(const quilbase::clsString& name);
    // True means failure. The reply is emptied first and holds every piece in order.
    bool Execute(const quilbase::clsXML& request, quilbase::clsString& reply);

    bool Loaded() const { return library_ != nullptr; }
    const quilbase::clsString& LibraryName() const { return name_; }
    // Replaces how libraries are found; takes effect at the next load.
    void SetLoader(clsQuilCallLoader loader) { loader_ = std::move(loader); }
    void SetKey(uint64_t key) { key_ = key; }

private:
    void Release();

    std::unique_ptr<clsQuilCallLibrary> library_;
    int user_ = 0;
    quilbase::clsString name_;
    clsQuilCallLoader loader_;
    uint64_t key_ = clsQuilCallOptions::kDefaultKey;
};
