// What the archive server's benchmarks share: a scratch folder with credentials of its own (one
// user), a new archive in it served over loopback, and client connections to it.
#pragma once

#include "OrtanisClient.h"
#include "OrtanisServer.h"
#include "clsCredentials.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace benchserver {

struct Connection {
    TQuilTcpClient tcp{nullptr};
    TOrtanisClient archive{nullptr};
    ~Connection() { archive.SetQuilTcpClient(nullptr); }
};

class Served {
public:
    // The folder, its user, the archive and its server, not yet listening: the caller may fill
    // the archive and set the server up first.
    bool Make(const char* name, const char* user, const char* password, clsCredentials::HashCost cost)
    {
        folder_ = std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        // The credentials of the run stay in its own folder, never in the user's settings.
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        if (!clsCredentials::SetPassword(clsCredentials::DefaultPath(), user, password, cost)) return false;
        archive = std::make_unique<TOrtanisArchive>(nullptr);
        if (!archive->New((folder_ / "banco.qls").c_str(), "")) return false;
        server = std::make_unique<TOrtanisServer>(nullptr);
        server->SetHost("127.0.0.1");
        server->SetOrtanisArchive(archive.get());
        return true;
    }
    bool Listen()
    {
        server->SetConnected(true);
        return server->Connected();
    }
    quilbase::clsString Address() const { return server->Socket()->AddressText(); }
    int Port() const { return static_cast<int>(Address().AfterLast(':').ToUInt64(0)); }

    // Its connections go first.
    ~Served()
    {
        if (server) server->SetConnected(false);
        server.reset();
        archive.reset();
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    std::unique_ptr<TOrtanisArchive> archive;
    std::unique_ptr<TOrtanisServer> server;

private:
    std::filesystem::path folder_;
};

} // namespace benchserver
