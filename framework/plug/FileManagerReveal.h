#pragma once
#include <string>
#include <vector>

// The argument vector that asks the desktop's file manager to show `path`
// ("gdbus call ... org.freedesktop.FileManager1.ShowItems"). The path travels as one
// quoted string in GLib's variant text format; no shell ever sees it.
std::vector<std::string> FileManagerShowItemsArgs(const std::string& path);
