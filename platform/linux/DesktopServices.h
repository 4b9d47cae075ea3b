#pragma once
#include <string>
#include <string_view>
#include <vector>

// Clipboard, web browser and file manager, reached through desktop programs run with an
// argument vector: the texts handed over are never read by a shell.

// Puts the text on the clipboard ("xclip -i -selection c"). False only when the program
// could not be run to its end (a missing xclip runs and does nothing).
bool DesktopCopyToClipboard(std::string_view text);

// Replaces `buffer` with the clipboard text ("xclip -o -selection c"); true only when xclip
// ended with exit code 0 (it fails when the clipboard holds no text).
bool DesktopPasteFromClipboard(std::vector<unsigned char>& buffer);

// Opens the URL with the desktop's default handler ("xdg-open"); true on exit code 0.
bool DesktopOpenURL(const char* url);

// Asks the file manager to show the file ("gdbus call ... ShowItems"). True when gdbus ran
// to its end, whatever it answered.
bool DesktopRevealPath(const char* path);

// The argument vectors the functions above run, for the ones that take text.
std::vector<std::string> DesktopOpenURLArgs(const char* url);
std::vector<std::string> DesktopRevealPathArgs(const char* path);
