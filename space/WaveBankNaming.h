#pragma once

#include "space/SpaceTableKey.h"

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

// The user's home folder: HOME when set and not empty, else the password
// database entry of the current user; empty when neither gives one.
std::string ZentarilHomeFolder();
// Home folder of one user from the password database; empty when there is no entry.
std::string HomeFolderFromPasswd(uid_t uid);

// "<home>/Library/Application Support/Zentaril/WaveBank", or empty without a home.
std::string WaveBankRoot();

// Candidate paths of a key under the four naming schemes, in probe order
// (flat, pair folder, nested folder, root file); schemes that do not apply
// to the key are left out. Empty without a home folder.
std::vector<std::string> WaveBankCandidatePaths(const SpaceTableKey& key, bool tune);

// Finds the key's file in the wave bank: the first candidate that is a readable
// regular file. On success `path` holds its full path (cut to the buffer).
// Nothing is probed for a null buffer or a size of 1 or less.
bool WaveFindCacheFile(const SpaceTableKey& key, bool tune, char* path, size_t pathSize);

// True when `path` names a regular file this process can open for reading.
// Never blocks, even on a named pipe.
bool IsReadableRegularFile(const char* path);
