#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Reads a regular file (never a folder, FIFO or device, so it cannot block) into out,
// at most maxBytes of it; truncated tells whether the file held more. False when the
// path is null or empty, is not a regular file or cannot be read; why, when given, then
// says which in a few words for the user.
bool ZentarilReadRegularFile(const char* path, size_t maxBytes, std::string& out, bool* truncated = nullptr,
                             std::string* why = nullptr);

// Sets *why to text when why is given: how the readers hand their reasons back.
inline void ZentarilSayWhy(std::string* why, std::string text)
{
  if (why) *why = std::move(text);
}

// Writes data to path so that an existing file is only replaced once the new one is
// complete: a temporary file in the same folder, flushed and closed, is renamed over
// it. False, with the old file untouched and no temporary left, when anything fails.
bool ZentarilWriteFileReplacing(const char* path, std::string_view data);
