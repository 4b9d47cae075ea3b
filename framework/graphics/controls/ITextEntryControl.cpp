/*
 * Edits one line of UTF-8 text in a box drawn over the editor. CreateTextEntry opens it with the
 * initial text selected; key presses then change the string and the caret until CommitEdit hands
 * the text to the UI or CancelEdit drops it. The caret is a byte offset that must stay between 0
 * and the string's size and on a character boundary, which is why deletion goes through MoveCaret.
 */
#include "framework/graphics/controls/ITextEntryControl.h"

#include <cstring>

#include "framework/graphics/IGraphics.h"

namespace iplug::igraphics
{
namespace
{
// Counted in bytes, so accented letters and other multi-byte characters use up more than one.
constexpr size_t kMaxLength = 1024;
constexpr IColor kSelectionColor(255, 170, 200, 255);

// UTF-8 continuation bytes have the form 10xxxxxx: in "é" (C3 A9), A9 & C0 gives 80, while C3 & C0
// gives C0 and marks a character's start.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

ITextEntryControl::ITextEntryControl() : IControl(IRECT()) { Hide(true); }

void ITextEntryControl::CreateTextEntry(const IRECT& bounds, const IText& text, const char* str)
{
  mEditRECT = bounds;
  mText = text;
  mStr = str ? str : "";
  mCaret = mStr.size();
  mSelectAll = !mStr.empty();
  mActive = true;
  // Covers the editor so that a click outside the box ends the edit.
  if (GetUI()) SetTargetAndDrawRECTs(GetUI()->GetBounds());
  Hide(false);
}

void ITextEntryControl::Close()
{
  mActive = false;
  Hide(true);
}

// Closing comes before the callback, so a second commit or cancel arriving during it finds mActive
// false and returns. Close leaves mStr alone, so the text can still be read here.
void ITextEntryControl::CommitEdit()
{
  if (!mActive) return;
  Close();
  if (GetUI()) GetUI()->SetControlValueAfterTextEdit(mStr.c_str());
}

void ITextEntryControl::CancelEdit()
{
  if (!mActive) return;
  Close();
  if (GetUI())
  {
    // The edited control has to be fetched before the next call clears the UI's record of it.
    if (IControl* c = GetUI()->GetControlInTextEntry()) c->SetDirty(false);
    GetUI()->ClearInTextEntryControl();
  }
}

bool ITextEntryControl::IsHit(float x, float y) const { return mActive && mRECT.Contains(x, y); }

void ITextEntryControl::OnMouseDown(float x, float y, const IMouseMod&)
{
  if (!mEditRECT.Contains(x, y))
  {
    CommitEdit();
    return;
  }
  // A click inside the box drops the selection and puts the caret at the end, whatever the click's
  // x position.
  mSelectAll = false;
  mCaret = mStr.size();
  SetDirty(false);
}

void ITextEntryControl::Insert(const char* utf8)
{
  if (mSelectAll)
  {
    mStr.clear();
    mCaret = 0;
    mSelectAll = false;
  }
  const size_t n = std::strlen(utf8);
  // Text that would pass the limit is dropped whole, not cut: at 1020 bytes, 4 more fit and 5 are
  // refused.
  if (mStr.size() + n > kMaxLength) return;
  mStr.insert(mCaret, utf8, n);
  mCaret += n;
}

// Steps over one whole UTF-8 character. In "aé" (3 bytes), moving left from 3 skips the
// continuation byte at 2 and stops at 1; moving right from 1 goes back to 3. At either end of the
// text the caret stays put.
void ITextEntryControl::MoveCaret(int direction)
{
  mSelectAll = false;
  if (direction < 0)
  {
    while (mCaret > 0)
    {
      --mCaret;
      if (!IsContinuationByte(mStr[mCaret])) break;
    }
  }
  else
  {
    while (mCaret < mStr.size())
    {
      ++mCaret;
      if (mCaret == mStr.size() || !IsContinuationByte(mStr[mCaret])) break;
    }
  }
}

bool ITextEntryControl::OnKeyDown(float, float, const IKeyPress& key)
{
  if (!mActive) return false;
  switch (key.VK)
  {
    case kVK_RETURN: CommitEdit(); return true;
    case kVK_ESCAPE: CancelEdit(); return true;
    case kVK_LEFT: MoveCaret(-1); break;
    case kVK_RIGHT: MoveCaret(1); break;
    case kVK_HOME:
      mSelectAll = false;
      mCaret = 0;
      break;
    case kVK_END:
      mSelectAll = false;
      mCaret = mStr.size();
      break;
    case kVK_BACK:
      if (mSelectAll)
      {
        mStr.clear();
        mCaret = 0;
        mSelectAll = false;
      }
      else if (mCaret > 0)
      {
        // MoveCaret finds where the previous character starts, so all of its bytes are erased
        // together.
        const size_t end = mCaret;
        MoveCaret(-1);
        mStr.erase(mCaret, end - mCaret);
      }
      break;
    case kVK_DELETE:
      if (mSelectAll)
      {
        mStr.clear();
        mCaret = 0;
        mSelectAll = false;
      }
      else if (mCaret < mStr.size())
      {
        // MoveCaret finds the end of the next character; the caret then returns to where it was,
        // since the text closes up towards it.
        const size_t start = mCaret;
        MoveCaret(1);
        mStr.erase(start, mCaret - start);
        mCaret = start;
      }
      break;
    default:
      if (key.C && key.VK == kVK_A)
        mSelectAll = true;
      else if (key.C && (key.VK == kVK_C || key.VK == kVK_X || key.VK == kVK_V))
        ClipboardKey(key.VK);
      else if (!key.C && static_cast<unsigned char>(key.utf8[0]) >= 0x20 && key.utf8[0] != 0x7F)
        Insert(key.utf8);
      break;
  }
  SetDirty(false);
  return true;
}

void ITextEntryControl::ClipboardKey(int vk)
{
  IGraphics* ui = GetUI();
  if (!ui) return;
  if (vk == kVK_V)
  {
    std::string pasted;
    if (!ui->GetTextFromClipboard(pasted)) return;
    // One line of printable text: the entry has no room for breaks or control bytes.
    std::string line;
    for (const char c : pasted)
    {
      if (c == '\n' || c == '\r') break;
      if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) line += c;
    }
    // Over a selection even an empty line is inserted, because Insert clears the selected text
    // first.
    if (!line.empty() || mSelectAll) Insert(line.c_str());
    return;
  }
  // The entry selects all or nothing: with nothing selected, copy and cut take the whole text.
  ui->SetTextInClipboard(mStr.c_str());
  if (vk == kVK_X)
  {
    mStr.clear();
    mCaret = 0;
    mSelectAll = false;
  }
}

bool ITextEntryControl::OnKeyUp(float, float, const IKeyPress&) { return mActive; }

void ITextEntryControl::Draw(IGraphics& g)
{
  if (!mActive) return;
  g.FillRect(mText.mTextEntryBGColor, mEditRECT);
  IRECT textBounds = mEditRECT;
  // The angle is reset to 0 so that the text runs level and matches the upright caret line.
  const IText text = mText.WithFGColor(mText.mTextEntryFGColor).WithAngle(0.f);
  g.MeasureText(text, mStr.c_str(), textBounds);
  if (mSelectAll) g.FillRect(kSelectionColor, textBounds);
  g.DrawText(text, mStr.c_str(), mEditRECT);
  IRECT prefixBounds = mEditRECT;
  // The width of the text before the caret, added to the text's left edge, gives the caret's x
  // position.
  const std::string prefix = mStr.substr(0, mCaret);
  const float caretX = textBounds.L + g.MeasureText(text, prefix.c_str(), prefixBounds);
  g.DrawLine(mText.mTextEntryFGColor, caretX, textBounds.T, caretX, textBounds.B);
}
} // namespace iplug::igraphics
