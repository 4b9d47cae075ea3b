#pragma once
#include <string>
#include <vector>

// Runs the commands (argument vectors; no shell) one after another in a detached
// process, stopping at the first that exits with status 0; input and output go to
// /dev/null. Returns at once: false when no command's program exists or no process
// could be started.
bool ZentarilRunFirstSucceedingInBackground(const std::vector<std::vector<std::string>>& commands);
