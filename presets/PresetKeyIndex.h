#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Finds the keys of a flat JSON object by where they stand: a quoted text counts as a
// key only after "{" or "," and before ":", never inside another text such as the
// preset's name. The first occurrence of each key wins.
class PresetKeyIndex
{
public:
  explicit PresetKeyIndex(std::string_view text);

  // The text right after the key's colon, or nothing when the key is absent.
  std::optional<std::string_view> ValueOf(std::string_view key) const;
  // The text between the square brackets of the key's array value, or nothing when the
  // key is absent or its value is not a bracketed list.
  std::optional<std::string_view> ArrayOf(std::string_view key) const;

private:
  std::string_view mText;
  std::unordered_map<std::string, size_t> mValueStart;
};
