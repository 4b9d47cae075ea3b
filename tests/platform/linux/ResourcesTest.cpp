// Resources beside the plug-in file and the editor's fonts. In a test program the
// "plug-in file" is the test executable itself.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/linux/FontsLinux.h"
#include "platform/linux/IPlugPaths.h"

namespace
{
// Gives the folder of the binary this test is linked into, without a trailing slash, by looking up
// the file that holds the code address of GetFileNameFor. A failed lookup gives an empty string.
std::string ExecutableFolder()
{
  char path[4096];
  if (!GetFileNameFor(reinterpret_cast<void*>(&GetFileNameFor), path, sizeof path)) return {};
  std::string s = path;
  return s.substr(0, s.rfind('/'));
}

// A file under the resources folder beside the executable, removed again at the end.
class ResourceFile
{
public:
  ResourceFile(const std::string& subfolder, const std::string& name, const std::string& bytes)
  {
    const std::string root = ExecutableFolder() + "/resources";
    mkdir(root.c_str(), 0755);
    mFolder = root + "/" + subfolder;
    mkdir(mFolder.c_str(), 0755);
    mPath = mFolder + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a test looks for it. Writing a std::string keeps embedded NUL bytes.
    std::ofstream(mPath, std::ios::binary) << bytes;
  }
  ~ResourceFile() { std::remove(mPath.c_str()); }
  const std::string& Path() const { return mPath; }

private:
  std::string mFolder;
  std::string mPath;
};

TEST(ResourcePathsTest, ComposesThePathBesideThePluginFromTheType)
{
  const std::string folder = ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  struct Case
  {
    const char* type;
    const char* expected;
  };
  // None of these files exists, yet the composed path is still handed back with kNotFound. The
  // type alone picks the subfolder: the .png name with type ttf lands in fonts. Matching is
  // case-sensitive, so PNG picks no subfolder and leaves two slashes in a row.
  for (const Case& c : {Case{"png", "/resources/img/ZenMissing.png"}, Case{"svg", "/resources/img/ZenMissing.png"},
                        Case{"ttf", "/resources/fonts/ZenMissing.png"}, Case{"PNG", "/resources//ZenMissing.png"}})
  {
    std::string result;
    EXPECT_EQ(iplug::LocateResource("ZenMissing.png", c.type, result), iplug::kNotFound) << c.type;
    EXPECT_EQ(result, folder + c.expected) << c.type;
  }
}

TEST(ResourcePathsTest, AnEmptyNameFindsNothingAndLeavesTheResultAlone)
{
  // A marker value: without a name the result must stay as it was, unlike a named but missing
  // file, for which the path is written.
  std::string result = "untouched";
  EXPECT_EQ(iplug::LocateResource(nullptr, "png", result), iplug::kNotFound);
  EXPECT_EQ(iplug::LocateResource("", "png", result), iplug::kNotFound);
  EXPECT_EQ(result, "untouched");
  EXPECT_EQ(iplug::LoadRcResource("", "png"), nullptr);
  EXPECT_EQ(iplug::LoadRcResource("ZenMissing.png", "png"), nullptr);
  EXPECT_EQ(iplug::GetEmbedListPtr(), nullptr);
}

TEST(ResourcePathsTest, AnExistingFileIsFoundAndLoadedWhole)
{
  // The length is given because a plain literal would end at the NUL: 3 + 1 + 5 = 9 bytes. A
  // loader that treated the content as text would return only 3.
  const std::string bytes("PNG\0bytes", 9);
  ResourceFile file("img", "ZenKnob.png", bytes);
  std::string result;
  ASSERT_EQ(iplug::LocateResource("ZenKnob.png", "png", result), iplug::kAbsolutePath);
  EXPECT_EQ(result, file.Path());
  auto resource = iplug::LoadRcResource("ZenKnob.png", "png");
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource->Data()), resource->Size()), bytes);
}

TEST(ResourcePathsTest, AFileThatCannotBeReadIsLocatedButNotLoaded)
{
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ResourceFile file("img", "ZenLocked.png", "x");
  // Locating a file needs only access to its folders, while loading has to open it, and mode 0
  // splits the two. The destructor can still delete the file, since that depends on the folder's
  // permissions.
  chmod(file.Path().c_str(), 0);
  std::string result;
  EXPECT_EQ(iplug::LocateResource("ZenLocked.png", "png", result), iplug::kAbsolutePath);
  EXPECT_EQ(iplug::LoadRcResource("ZenLocked.png", "png"), nullptr);
}

TEST(ResourcePathsTest, FixedPlatformPaths)
{
  std::string path;
  iplug::AppSupportPath(path, true);
  EXPECT_EQ(path, "~");
  iplug::VST3PresetsPath(path);
  EXPECT_EQ(path, "~/Presets");
  iplug::DesktopPath(path);
  EXPECT_EQ(path, "");
  const char* home = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards home only tells
  // whether the variable was set at all.
  const std::string saved = home ? home : "";
  setenv("HOME", "", 1);
  iplug::UserHomePath(path);
  EXPECT_EQ(path, "");
  setenv("HOME", "/home/zen", 1);
  iplug::UserHomePath(path);
  EXPECT_EQ(path, "/home/zen");
  if (home)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  // Too small for the executable's path. The filled buffer shows that a failure empties it rather
  // than leaving old text or a cut-off path.
  char small[4] = "abc";
  EXPECT_FALSE(GetFileNameFor(reinterpret_cast<void*>(&GetFileNameFor), small, sizeof small));
  EXPECT_STREQ(small, "");
  EXPECT_FALSE(GetFileNameFor(nullptr, small, sizeof small));
}

TEST(EditorFontsTest, AFontFileBesideThePluginIsAFileFontWithItsExactBytes)
{
  const std::string bytes("\0\1\0\0font", 8);
  ResourceFile file("fonts", "ZenTestFont.ttf", bytes);
  auto font = LoadPlatformFontFromResource("Roboto-Regular", "ZenTestFont.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->IsInMemory());
  EXPECT_EQ(font->GetPath(), file.Path());
  const std::vector<uint8_t> data = font->GetFontData();
  EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
  EXPECT_EQ(LoadPlatformFontFromResource("Roboto-Regular", "ZenNoSuchFont.ttf"), nullptr);
}

TEST(EditorFontsTest, AnInMemoryFontKeepsItsOwnCopy)
{
  std::vector<uint8_t> source{1, 2, 3, 4};
  auto font = LoadPlatformFontFromMemory("Mem", source.data(), 4);
  // Overwrites the caller's buffer after the load, so a font that kept only the pointer would
  // return zeros below.
  source.assign(4, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->IsInMemory());
  EXPECT_EQ(font->GetPath(), "Mem");
  EXPECT_EQ(font->GetFontData(), (std::vector<uint8_t>{1, 2, 3, 4}));
  // Null data with a size gives that many zero bytes; a size of 0 gives a font object that does
  // not count as in memory.
  EXPECT_EQ(LoadPlatformFontFromMemory("Zeros", nullptr, 3)->GetFontData(), (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_FALSE(LoadPlatformFontFromMemory("Empty", source.data(), 0)->IsInMemory());
}

TEST(EditorFontsTest, FontconfigFindsAnInstalledFamilyByStyle)
{
  EXPECT_STREQ(FontconfigStyleName(kTextStyleNormal), "regular");
  EXPECT_STREQ(FontconfigStyleName(kTextStyleBold), "bold");
  EXPECT_STREQ(FontconfigStyleName(kTextStyleItalic), "italic");
  // Needs the DejaVu Sans family on the machine; the style choice is seen from Bold in the path of
  // the file found.
  auto font = LoadPlatformFontFromSystem("Sans", "DejaVu Sans", kTextStyleBold);
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->GetPath().find("Bold"), std::string::npos) << font->GetPath();
  EXPECT_FALSE(font->GetFontData().empty());
}
} // namespace
