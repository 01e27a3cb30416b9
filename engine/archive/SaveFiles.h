// The files a save leaves beside an archive file, and the clearing of old ones.
//
// Backups: the archive's name with its extension (from the last "." of the file name) replaced
// by ".~" + incremental release + "_" + n; newest is the highest release, then the highest n.
// Temporary file: the archive's whole name + ".~save-" + six letters or digits (mkstemp). The
// save holds it under an exclusive flock until it is renamed into place, so a file with that
// marker that nobody holds was left by a save that never finished.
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

} // namespace ortanis::savefiles
