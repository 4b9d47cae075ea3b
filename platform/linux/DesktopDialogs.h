#pragma once
#include <string>
#include <vector>

// File, folder, colour and message dialogs shown by zenity. Each call blocks its thread until
// the user closes the dialog. Texts go to zenity as separate arguments, never through a shell.

// Message-box kinds and results, numbered as the framework numbers them.
enum EDesktopMsgBoxType : int
{
  kMsgBoxOK = 0,
  kMsgBoxOKCancel = 1,
  kMsgBoxAbortRetryIgnore = 2,
  kMsgBoxYesNoCancel = 3,
  kMsgBoxYesNo = 4,
  kMsgBoxRetryCancel = 5,
};
enum EDesktopMsgBoxResult : int
{
  kMsgBoxNoResult = 0,
  kMsgBoxResultOK = 1,
  kMsgBoxResultCancel = 2,
  kMsgBoxResultRetry = 4,
  kMsgBoxResultYes = 6,
  kMsgBoxResultNo = 7,
};

struct DesktopColor
{
  int A = 255, R = 0, G = 0, B = 0;
};

enum class EDesktopDialogOutcome
{
  kFailed, // zenity could not be run to its end
  kCancelled,
  kChosen,
};

// File dialog for opening or saving. `fileName` is the initial selection (joined to the start
// folder unless absolute) and receives the chosen path, or becomes empty. The dialog opens in
// `startFolder`; `extensionList` is "ext" or "ext1,ext2" (null or empty: no filter).
EDesktopDialogOutcome DesktopPromptForFile(std::string& fileName, const std::string& startFolder, bool save,
                                           const char* extensionList);
std::vector<std::string> DesktopFileDialogArgs(const std::string& fileName, const std::string& startFolder, bool save,
                                               const char* extensionList);

// Folder dialog; `folder` is the initial folder and receives the chosen one, or becomes empty.
EDesktopDialogOutcome DesktopPromptForDirectory(std::string& folder);
std::vector<std::string> DesktopFolderDialogArgs(const std::string& folder);

// Colour dialog; true when a colour was chosen, which then replaces `colour`.
bool DesktopPromptForColor(DesktopColor& colour, const char* title);
std::vector<std::string> DesktopColorDialogArgs(const DesktopColor& colour, const char* title);
// Reads zenity's "rgba(r,g,b,a)" or "rgb(r,g,b)" reply.
bool DesktopParseColorReply(const std::string& reply, DesktopColor& colour);

// Message box of one of the kinds above; the result as EDesktopMsgBoxResult, 0 when zenity
// could not be run.
int DesktopShowMessageBox(const char* text, const char* caption, int type);
std::vector<std::string> DesktopMessageBoxArgs(const char* text, const char* caption, int type);
int DesktopMessageBoxResult(int type, int exitCode, const std::string& output);

// The last line of a reply, without trailing line breaks.
std::string DesktopLastLine(std::string reply);
