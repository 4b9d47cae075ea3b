#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace iplug
{
static_assert(std::endian::native == std::endian::little, "chunks are little-endian images");

// A growable byte buffer for state chunks. Values are stored as their little-endian
// images; every read that would pass the end returns -1 and reads nothing.
class IByteChunk
{
public:
  int PutBytes(const void* data, int size)
  {
    if (size <= 0) return Size();
    const size_t at = mBytes.size();
    mBytes.resize(at + static_cast<size_t>(size));
    std::memcpy(mBytes.data() + at, data, static_cast<size_t>(size));
    return Size();
  }

  // Returns the position after the bytes, or -1 when they are not all there.
  int GetBytes(void* data, int size, int startPos) const
  {
    if (size < 0 || startPos < 0) return -1;
    if (static_cast<int64_t>(startPos) + size > static_cast<int64_t>(mBytes.size())) return -1;
    if (size > 0) std::memcpy(data, mBytes.data() + startPos, static_cast<size_t>(size));
    return startPos + size;
  }

  template <class T>
  int Put(const T* value)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(value, static_cast<int>(sizeof(T)));
  }

  template <class T>
  int Get(T* value, int startPos) const
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(value, static_cast<int>(sizeof(T)), startPos);
  }

  // A string is a 32-bit length followed by its bytes (no terminator).
  int PutStr(const std::string& str)
  {
    const int32_t len = static_cast<int32_t>(str.size());
    Put(&len);
    return PutBytes(str.data(), len);
  }

  // A negative or overlong length counts as a read past the end.
  int GetStr(std::string& str, int startPos) const
  {
    int32_t len = 0;
    const int pos = Get(&len, startPos);
    if (pos < 0 || len < 0 || static_cast<int64_t>(pos) + len > Size()) return -1;
    str.assign(reinterpret_cast<const char*>(mBytes.data()) + pos, static_cast<size_t>(len));
    return pos + len;
  }

  int PutChunk(const IByteChunk& other) { return PutBytes(other.GetData(), other.Size()); }

  void Clear() { mBytes.clear(); }
  int Size() const { return static_cast<int>(mBytes.size()); }
  int Resize(int newSize)
  {
    mBytes.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0);
    return Size();
  }
  uint8_t* GetData() { return mBytes.data(); }
  const uint8_t* GetData() const { return mBytes.data(); }
  bool IsEqual(const IByteChunk& other) const { return mBytes == other.mBytes; }

private:
  std::vector<uint8_t> mBytes;
};
} // namespace iplug
