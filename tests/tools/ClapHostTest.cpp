// Runs the zen-clap-host program against the test plug-ins, as a user would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/SmfBuilder.h"
#include "tests/tools/WavTestReader.h"

// POSIX leaves it to the program to declare this. It is handed on so that the host runs with the
// test's own environment.
extern char** environ;

namespace
{

// The exit code stays -1 when the program could not be started, which no normal exit or signal
// produces.
struct RunResult
{
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives an empty string, so a missing output shows up as a missing
// line in the checks.
std::string Slurp(const std::string& path)
{
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The process id keeps test processes that run side by side out of each other's files. The folder
// is made again on each call, so a later case can use it after an earlier one removed it.
std::filesystem::path TempDir()
{
  auto dir = std::filesystem::temp_directory_path() / ("zen_clap_host_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

// Runs the host to its end and returns its exit code and both output streams. The arguments are
// taken by value because the program path is put in front and the spawn call wants pointers to
// writable characters.
RunResult RunHost(std::vector<std::string> args)
{
  args.insert(args.begin(), ZEN_CLAP_HOST_PATH);
  // These pointers lead into the strings of args, so args must not change from here until the
  // spawn. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Every run reuses these two files and truncates them, so the text is read back before this
  // function returns.
  const std::string outPath = (TempDir() / "stdout.txt").string();
  const std::string errPath = (TempDir() / "stderr.txt").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Descriptors 1 and 2 of the child go to files, not pipes: a pipe that nobody reads until
  // waitpid returns could fill up and stall the child.
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  RunResult r;
  pid_t pid;
  // The call returns an error number rather than -1, and it does not search PATH, so the first
  // argument has to be a real path.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
  {
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal is mapped as shells do it: signal 11 gives 139, which cannot be mistaken for
    // the exit codes 0, 1 and 2 expected below.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = Slurp(outPath);
  r.err = Slurp(errPath);
  return r;
}

// A final newline adds no empty line: "a\nb\n" gives two entries, so back() is the last line
// printed.
std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// Only the start of a line has to match, so details after it do not matter, and a longer check
// name with the same beginning matches as well.
bool HasLine(const std::string& text, const std::string& prefix)
{
  for (const std::string& l : Lines(text))
  {
    if (l.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// "N passed, M failed", the whole line.
bool ParseTally(const std::string& line, int& passed, int& failed)
{
  // The %n stores how many characters were read and does not count towards the result of 2. For
  // "23 passed, 0 failed" it gives 19, the full length. Trailing text makes the lengths differ,
  // and a missing "failed" leaves used at 0.
  int used = 0;
  return std::sscanf(line.c_str(), "%d passed, %d failed%n", &passed, &failed, &used) == 2 &&
         size_t(used) == line.size();
}

// Returns an empty string when no line matches, on which a following sscanf converts nothing.
std::string LineStartingWith(const std::string& text, const std::string& prefix)
{
  for (const std::string& l : Lines(text))
  {
    if (l.rfind(prefix, 0) == 0) return l;
  }
  return {};
}

// Takes the largest magnitude over the samples of all channels, and 0 when there are none.
double PeakOf(const WavContents& wav)
{
  double peak = 0.0;
  for (float s : wav.samples) peak = std::max(peak, double(std::fabs(s)));
  return peak;
}

// Each case leaves its files in a folder of its own process; drop it afterwards.
class ClapHost : public testing::Test
{
protected:
  void TearDown() override { std::filesystem::remove_all(TempDir()); }
};

TEST_F(ClapHost, CheckPassesOnAWellBehavedPlugin)
{
  const RunResult r = RunHost({"--check", ZEN_TEST_PLUGIN_PATH});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_FALSE(lines.empty());
  // Starting failed at -1 keeps an unreadable tally from passing as zero failures.
  int passed = 0, failed = -1;
  EXPECT_TRUE(ParseTally(lines.back(), passed, failed)) << lines.back();
  EXPECT_EQ(failed, 0);
  // A lower bound, so that new checks can be added to the host. The names listed below say which
  // ones must be present.
  EXPECT_GE(passed, 23);
  // The last line is the tally and is left out. Writing i + 1 < size avoids a subtraction on an
  // unsigned size.
  for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(lines[i].rfind("PASS ", 0) == 0) << lines[i];
  const char* const kChecks[] = {"scan-time",
                                 "factory-unknown-id",
                                 "plugin-id-trailing-garbage",
                                 "descriptor",
                                 "null-transport",
                                 "process-64-bit",
                                 "sample-rates",
                                 "block-sizes",
                                 "random-block-sizes",
                                 "param-fuzz",
                                 "param-bounds",
                                 "param-text-round-trip",
                                 "param-defaults",
                                 "param-flush",
                                 "state-empty",
                                 "state-random",
                                 "state-truncated",
                                 "state-reproducible",
                                 "state-reproducible-7-byte-chunks",
                                 "reset-reactivate",
                                 "note-wildcards",
                                 "idle-timer-concurrency",
                                 "host-thread-rules",
                                 "alloc-count"}; // counted in every build, sanitizers included
  for (const char* name : kChecks) EXPECT_TRUE(HasLine(r.out, std::string("PASS ") + name)) << name;
}

// The faulty plug-in must fail particular checks for the stated reasons while state-random still
// passes, which shows that one failure does not drag down the rest. Any failed check makes the
// exit code 1.
TEST_F(ClapHost, CheckCatchesAFaultyPlugin)
{
  const RunResult r = RunHost({"--check", ZEN_TEST_FAULTY_PLUGIN_PATH});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "FAIL param-defaults: id 0 \"Gain\"")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "FAIL param-bounds: ")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "FAIL state-empty: state.load accepted an empty stream")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "PASS state-random")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "FAIL host-thread-rules: params.request_flush called on the audio thread")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "FAIL alloc-count: ")) << r.out;
  const std::vector<std::string> lines = Lines(r.out);
  int passed = 0, failed = 0;
  // Must come before back(), which is undefined on an empty vector.
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(ParseTally(lines.back(), passed, failed)) << lines.back();
  EXPECT_GE(failed, 3);
}

TEST_F(ClapHost, CheckReportsAFileThatIsNoPlugin)
{
  const std::string path = (TempDir() / "not_a_plugin.clap").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // host opens the file.
  std::ofstream(path) << "nothing to see";
  const RunResult r = RunHost({"--check", path});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(HasLine(r.out, "FAIL scan-time: cannot open")) << r.out;
  // A file that does not load ends the run after its first check, so nothing else is counted.
  EXPECT_TRUE(HasLine(r.out, "0 passed, 1 failed")) << r.out;
}

TEST_F(ClapHost, InfoPrintsDescriptorPortsAndParameters)
{
  const RunResult r = RunHost({"--info", ZEN_TEST_PLUGIN_PATH});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The leading spaces belong to the expected text, so the indentation of the report is checked
  // along with its values.
  for (const char* line :
       {"descriptors: 1", "  clap_version: 1.2.10", "  id: com.zentaril.test-sine", "  name: Zen Test Sine",
        "  vendor: Tavrolmede", "  url: https://zentaril.example/", "  version: 0.1.0",
        "  description: Sine per note, for testing the host", "  features: instrument synthesizer stereo",
        "audio input ports: 0", "audio output ports: 1", "  [0] id 0 \"Output\" channels 2 type stereo main 64-bit",
        "note input ports: 1", "  [0] id 0 \"Notes\" dialects clap midi preferred clap", "params: 2",
        "  [0] id 0 \"Gain\" range 0..1 default 0.5 \"0.500\" flags automatable",
        "  [1] id 1 \"Octave\" range -2..2 default 0 \"0\" flags stepped"})
    EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
  // The plug-in asks for a main-thread callback in init and logs when it gets it.
  EXPECT_TRUE(HasLine(r.err, "[plug-in info] on_main_thread ran")) << r.err;
}

TEST_F(ClapHost, RendersTheDemoPhraseToAFloatWav)
{
  const std::string out = (TempDir() / "demo.wav").string();
  const RunResult r = RunHost({"--render", ZEN_TEST_PLUGIN_PATH, "--out", out, "--rate", "44100", "--block", "256"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  WavContents wav;
  ASSERT_TRUE(ReadWav(out, wav));
  // Format 3 is IEEE float in a WAV header, which goes with the 32 bits below.
  EXPECT_EQ(wav.format, 3);
  EXPECT_EQ(wav.channels, 2);
  EXPECT_EQ(wav.sampleRate, 44100u);
  EXPECT_EQ(wav.bits, 32);
  // The phrase ends at 7.99 s; a second of tail follows.
  EXPECT_EQ(wav.samples.size(), size_t(2 * std::lround(8.99 * 44100)));
  // The RIFF size leaves out the first eight bytes of the file, the tag and the size field itself.
  EXPECT_EQ(wav.riffSize, wav.fileSize - 8);
  for (float s : wav.samples) ASSERT_TRUE(std::isfinite(s));
  const double peak = PeakOf(wav);
  // Besides ruling out silence, this keeps the logarithm below finite.
  EXPECT_GT(peak, 0.05);
  double printedDb = 0.0;
  ASSERT_EQ(std::sscanf(LineStartingWith(r.out, "peak: ").c_str(), "peak: %lf dBFS", &printedDb), 1) << r.out;
  // The printed level must agree with the samples in the file: a peak of 0.5 would be about -6.02
  // dBFS.
  EXPECT_NEAR(printedDb, 20 * std::log10(peak), 0.01);
  EXPECT_TRUE(HasLine(r.out, "path: " + out)) << r.out;
  EXPECT_TRUE(HasLine(r.out, "duration: 8.990 s")) << r.out;
}

TEST_F(ClapHost, RendersAMidiFileWithParametersAndLength)
{
  SmfTrack t;
  // With 96 ticks to the beat and no tempo event, the MIDI default of 120 beats a minute applies,
  // so the note lasts 0.5 s. At 48000 Hz it ends at frame 24000, and the silence check below
  // starts 100 frames later.
  t.Event(0, {0x90, 69, 127}).Event(96, {0x80, 69, 0}).End(); // one beat of A4
  const std::string mid = (TempDir() / "a4.mid").string();
  {
    const std::vector<uint8_t> bytes = SmfFile(0, 96, {t});
    std::ofstream(mid, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::string loud = (TempDir() / "loud.wav").string();
  const std::string mute = (TempDir() / "mute.wav").string();
  // One --param takes several id=value pairs: here Gain becomes 1 and Octave -1. No rate is given,
  // so the 48000 checked below is the host's default.
  const RunResult a = RunHost(
    {"--render", ZEN_TEST_PLUGIN_PATH, "--out", loud, "--midi", mid, "--seconds", "2", "--param", "0=1", "1=-1"});
  ASSERT_EQ(a.exitCode, 0) << a.out << a.err;
  // Without --seconds the length follows from the MIDI file: 0.5 s of note and 1 s of tail make
  // 72000 frames, or 144000 samples in stereo.
  const RunResult b = RunHost({"--render", ZEN_TEST_PLUGIN_PATH, "--out", mute, "--midi", mid, "--param", "0=0"});
  ASSERT_EQ(b.exitCode, 0) << b.out << b.err;

  WavContents wav;
  ASSERT_TRUE(ReadWav(loud, wav));
  EXPECT_EQ(wav.sampleRate, 48000u);
  EXPECT_EQ(wav.samples.size(), size_t(2 * 2 * 48000));
  EXPECT_NEAR(PeakOf(wav), 0.2, 0.001); // gain 1, full velocity
  // The note sounds for 0.5 s only.
  for (size_t i = 2 * 24100; i < wav.samples.size(); ++i) ASSERT_EQ(wav.samples[i], 0.0f) << i;

  ASSERT_TRUE(ReadWav(mute, wav));
  EXPECT_EQ(wav.samples.size(), size_t(2 * 1.5 * 48000)); // note, then a second of tail
  // Exact zero is expected with Gain at 0, and its level has no finite value in decibels, hence
  // the "-inf" in the report.
  EXPECT_EQ(PeakOf(wav), 0.0);
  EXPECT_TRUE(HasLine(b.out, "peak: -inf dBFS")) << b.out;
}

TEST_F(ClapHost, RefusesBadInput)
{
  // A render without --out is a mistake in the command line and exits with 2. The files below that
  // cannot be opened or read exit with 1 and name the cause on stderr.
  EXPECT_EQ(RunHost({"--render", ZEN_TEST_PLUGIN_PATH}).exitCode, 2);
  const RunResult missing = RunHost({"--info", (TempDir() / "missing.clap").string()});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos) << missing.err;
  const RunResult badMidi = RunHost({"--render", ZEN_TEST_PLUGIN_PATH, "--out", (TempDir() / "x.wav").string(),
                                     "--midi", (TempDir() / "missing.mid").string()});
  EXPECT_EQ(badMidi.exitCode, 1);
  EXPECT_NE(badMidi.err.find("cannot read MIDI file"), std::string::npos) << badMidi.err;
}

} // namespace
