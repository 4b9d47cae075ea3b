#pragma once
#include <string>

// The full path of an executable regular file named name on PATH, searched as execvp
// does (an empty entry is the current folder; without PATH, /usr/local/bin:/usr/bin:/bin),
// or name itself when it holds a '/'. Empty when there is none.
std::string FindProgramOnPath(const std::string& name);
