// A loopback HTTPS server for download tests: openssl s_server serving a folder of the test,
// with a certificate the test makes (and a second one it does not trust).
#pragma once

#include "AppTestSupport.h"
#include "Patience.h"

#include <QProcess>

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace apptest {

// Port 0 stays in the zeroed address, so bind lets the kernel pick an unused loopback port, and
// getsockname reads back which one it was. The socket is closed before returning so that the
// server can bind the same number.
inline int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// Only a TCP connect, with no TLS handshake: true means something is listening on the loopback
// port, not that its certificate is good.
inline bool Accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return ok;
}

inline bool MakeCertificate(const std::filesystem::path& folder, const char* name)
{
    const QString base = QString::fromStdString((folder / name).string());
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", base + ".key", "-out", base + ".pem", "-days", "2", "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

// Serves dir/www at Site(); "server.pem" is the certificate to trust, "estraneo.pem" another.
class HttpsSite : public ScratchHome {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeCertificate(dir.path, "server"));
        ASSERT_TRUE(MakeCertificate(dir.path, "estraneo"));
        // The folder must exist before the server starts, since it becomes the working directory
        // from which -WWW resolves the requested paths.
        std::filesystem::create_directories(dir.path / "www");
        port = FreePort();
        server.setWorkingDirectory(QString::fromStdString((dir.path / "www").string()));
        server.start(QStringLiteral("openssl"),
                     {"s_server", "-WWW", "-quiet", "-accept", QStringLiteral("127.0.0.1:%1").arg(port), "-cert",
                      QString::fromStdString((dir.path / "server.pem").string()), "-key",
                      QString::fromStdString((dir.path / "server.key").string())});
        ASSERT_TRUE(server.waitForStarted(kEventPatienceMs));
        // A started process is not yet a listening one, so the port is polled every 50 ms until it
        // accepts or the patience runs out.
        for (int i = 0; i < kEventPatienceMs / 50 && !Accepts(port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(Accepts(port));
    }
    void TearDown() override
    {
        // Stopped and waited for here, because a QProcess destroyed while its process still runs
        // prints a Qt warning.
        server.kill();
        server.waitForFinished(kEventPatienceMs);
    }

    std::string Site() const { return "https://127.0.0.1:" + std::to_string(port); }
    // A file the server hands out under /path.
    void Serve(const std::string& path, const std::string& bytes)
    {
        // The path must be relative: "a/b.txt" lands in www/a/b.txt and is fetched as Site() +
        // "/a/b.txt", while a leading slash would replace the www folder altogether.
        const std::filesystem::path file = dir.path / "www" / path;
        std::filesystem::create_directories(file.parent_path());
        WriteAll(file.c_str(), bytes);
    }

    QProcess server;
    int port = 0;
};

} // namespace apptest
