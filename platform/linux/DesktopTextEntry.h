#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// zenity's entry dialog, shown without blocking the editor: a detached thread waits for the
// answer and hands it to the task thread.

// Title "Edit <name>" (just "Edit" when `paramName` is null), attached to the editor window.
std::vector<std::string> DesktopTextEntryArgs(const char* paramName, uint32_t windowId, const char* initialText);

// Runs the dialog on a detached thread. A confirmed answer (zenity's text with its trailing
// line feed, at most 2047 bytes) reaches `onAnswer` in a one-shot task of the task thread,
// under the task lock; a cancelled or failed dialog calls nothing. `onAnswer` must itself
// check that what it refers to still exists. False when the thread could not be started.
bool DesktopBeginTextEntry(std::vector<std::string> argv, std::function<void(const std::string&)> onAnswer);
