/*
 * Scans a JSON text once and remembers where the value of each key starts, so later lookups need
 * no further scan. The index holds a view and not a copy: the text must outlive it and the views
 * it returns. Keys are stored as written, with escapes left undecoded.
 */
#include "presets/PresetKeyIndex.h"

namespace
{
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
} // namespace

PresetKeyIndex::PresetKeyIndex(std::string_view text) : mText(text)
{
  char lastSignificant = '\0';
  size_t i = 0;
  while (i < text.size())
  {
    const char c = text[i];
    if (c != '"')
    {
      if (!IsSpace(c)) lastSignificant = c;
      ++i;
      continue;
    }
    const size_t open = i;
    // A backslash takes the next character with it, so an escaped quote does not end the text.
    size_t close = open + 1;
    while (close < text.size() && text[close] != '"') close += text[close] == '\\' ? 2 : 1;
    if (close >= text.size()) return; // an unterminated text ends the scan
    size_t after = close + 1;
    while (after < text.size() && IsSpace(text[after])) ++after;
    const bool keyPlace = lastSignificant == '{' || lastSignificant == ',';
    // In {"name":"a","b":1} the text a follows a colon and is passed over, while b follows a comma
    // and becomes a key.
    if (keyPlace && after < text.size() && text[after] == ':')
    {
      mValueStart.try_emplace(std::string(text.substr(open + 1, close - open - 1)), after + 1);
      lastSignificant = ':';
      i = after + 1;
    }
    else
    {
      lastSignificant = '"';
      i = close + 1;
    }
  }
}

std::optional<std::string_view> PresetKeyIndex::ValueOf(std::string_view key) const
{
  const auto found = mValueStart.find(std::string(key));
  if (found == mValueStart.end()) return std::nullopt;
  return mText.substr(found->second);
}

std::optional<std::string_view> PresetKeyIndex::ArrayOf(std::string_view key) const
{
  const auto value = ValueOf(key);
  if (!value) return std::nullopt;
  size_t open = 0;
  while (open < value->size() && IsSpace((*value)[open])) ++open;
  if (open >= value->size() || (*value)[open] != '[') return std::nullopt;
  // The list ends at the first closing bracket, so values must be flat lists of numbers.
  const size_t close = value->find(']', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return value->substr(open + 1, close - open - 1);
}
