/*
 * Checks a password against the hash on a user's line, and rewrites the file when a password is
 * set. Both paths read the whole file through ReadLines and split a line at its first tab. The
 * check looks for the name and runs at most one hash; the store computes the new hash first, edits
 * the lines in memory and puts the finished file in place by a rename. Nothing is cached between
 * calls, so a changed file counts at the next check.
 */
#include "clsCredentials.h"

#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using quilbase::clsString;

namespace {

// A hash line is far below this; anything longer is not a credentials file.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

// Appends the lines without their line ends. On false, lines may already hold part of the file, so
// callers must not use it then.
bool ReadLines(const clsString& path, std::vector<std::string>& lines)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path.c_str(), error);
    if (error || size > kMaxFileSize) return false;
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // A file saved with CRLF would otherwise carry the '\r' into the hash text, and no
        // password would match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return !in.bad();
}

std::string NameOf(const std::string& line) { return line.substr(0, line.find('\t')); }

} // namespace

clsString clsCredentials::DefaultPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    // An empty variable counts as unset: with HOME=/home/u the path becomes
    // /home/u/.config/Quil/Mibo/credentials.
    if (config && *config) {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.config";
    }
    return clsString((base + "/Quil/Mibo/credentials").c_str());
}

bool clsCredentials::Verify(const clsString& path, const clsString& user, const clsString& password)
{
    // Builds a plain clsCredentials, so a HashMatches overridden in a derived class plays no part
    // here.
    return clsCredentials(path).Accepts(user, password);
}

bool clsCredentials::Accepts(const clsString& user, const clsString& password) const
{
    if (sodium_init() < 0) return false;
    std::vector<std::string> lines;
    if (!ReadLines(path_, lines)) return false;
    const std::string name(user.c_str(), static_cast<size_t>(user.Length()));
    std::string standIn;
    for (const std::string& line : lines) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // Comparing the tab's position with the name's length first demands the whole name: "ann"
        // does not match the line of "anna".
        if (!name.empty() && tab == name.size() && line.compare(0, tab, name) == 0)
            return HashMatches(line.substr(tab + 1), password);
        if (standIn.empty()) standIn = line.substr(tab + 1);
    }
    if (!standIn.empty()) HashMatches(standIn, password);
    return false;
}

bool clsCredentials::HashMatches(const std::string& hash, const clsString& password) const
{
    const auto length = static_cast<unsigned long long>(password.Length());
    return crypto_pwhash_str_verify(hash.c_str(), password.c_str(), length) == 0;
}

bool clsCredentials::SetPassword(const clsString& path, const clsString& user, const clsString& password,
                                 HashCost cost)
{
    const std::string name(user.c_str(), static_cast<size_t>(user.Length()));
    // A tab or line end would break the line format: the name "a\tb" would be read back as user
    // "a".
    if (name.empty() || name.find_first_of("\t\r\n", 0, 3) != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    if (sodium_init() < 0) return false;
    char hash[crypto_pwhash_STRBYTES];
    const bool minimum = cost == HashCost::Minimum;
    const unsigned long long opsLimit = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t memLimit = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(hash, password.c_str(), static_cast<unsigned long long>(password.Length()), opsLimit,
                          memLimit) != 0)
        return false;

    std::vector<std::string> lines;
    std::error_code error;
    if (std::filesystem::exists(path.c_str(), error) && !ReadLines(path, lines)) return false;
    // The old entry goes and the new one is appended, so a user has one line and moves to the end.
    // Empty lines are dropped as well.
    std::erase_if(lines, [&name](const std::string& line) { return line.empty() || NameOf(line) == name; });
    lines.push_back(name + "\t" + hash);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";

    const std::filesystem::path target(path.c_str());
    std::filesystem::create_directories(target.parent_path(), error);
    // The temporary file sits beside the target because a rename cannot cross file systems.
    const std::string temp = target.string() + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A file left by an earlier writer may have kept wider rights.
    bool written = ::fchmod(fd, 0600) == 0 &&
                   ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    // The close comes first in the expression so that the descriptor is released even after a
    // failed write.
    written = (::close(fd) == 0) && written;
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
