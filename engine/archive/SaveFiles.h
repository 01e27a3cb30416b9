// The files a save leaves beside an archive file, and the clearing of old ones.
//
// Backups: the archive's name with its extension (from the last "." of the file name) replaced
// by ".~" + incremental release + "_" + n; newest is the highest release, then the highest n.
// Temporary file: the archive's whole name + ".~save-" + six letters or digits (mkstemp). The
// save holds it under an exclusive flock until it is renamed into place, so a file with that
// marker that nobody holds was left by a save that never finished.
// Copies kept beside an archive: "<archive's whole name>.<n>.bad" holds a damaged file as it
// was found; two extensions keep it out of the backups and out of the archives of the stem.
#pragma once

#include <string>
#include <vector>

namespace ortanis::savefiles {

struct Backup {
    long long release = 0;
    long long number = 0;
    std::string path;
};

// The backups of target in its folder, newest first.
std::vector<Backup> FindBackups(const std::string& target);
// The name of the next backup of target for release: the number after the highest one that
// release has, never a freed lower one.
std::string NextBackupName(const std::string& target, int release);
// Removes every backup of target but the newest kept ones; 0 keeps all. While another archive
// file whose name has the same stem lies beside target, the backups are shared by name and none
// is removed; the owner's files (paths to the same files as any of ownerFiles) are no other archive.
void RemoveOldBackups(const std::string& target, int kept, const std::vector<std::string>& ownerFiles = {});

// Creates target's temporary file, exclusively, and locks it; the descriptor, or -1. name
// receives the file's name.
int CreateTemporary(const std::string& target, std::string& name);
// Removes the temporary files of target that interrupted saves left beside it; one that a
// running save holds stays.
void RemoveLeftovers(const std::string& target);

// What tests change in a replacement of an archive file: a call after each of its steps (a
// test ends its process there, as a crash would) and copies where links would do.
enum ReplaceStep : int { kNewFileWritten = 1, kKeptCopyWritten, kKept, kReplaced };
struct ReplaceTesting {
    void (*Step)(int step, void* data) = nullptr;
    void* Data = nullptr;
    bool CopyOnly = false;
    void At(int step) const
    {
        if (Step) Step(step, Data);
    }
};

// Gives target's file, as it is now, the name kept: a hard link, or where links are refused a
// copy written under target's temporary name and renamed to kept without replacing anything.
// 0, or the errno of the failure, with nothing left behind.
int KeepAs(const std::string& target, const std::string& kept, const ReplaceTesting& testing = {});
// Copies target, as it is now, to "<target>.<n>.bad", n the first free number. The copy's
// name, or empty with error set.
std::string KeepDamaged(const std::string& target, int& error);
// Replaces target by a copy of source, written under target's temporary name and renamed over
// it; 0 or the errno of the failure, target then as it was.
int ReplaceWithCopy(const std::string& source, const std::string& target, const ReplaceTesting& testing = {});

} // namespace ortanis::savefiles
