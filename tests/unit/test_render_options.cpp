/*
 * Tests the renderer's command line, parsed by ParseRenderOptions: defaults, the sound format and
 * quality, both spellings of each option, the ends of every range, help, band conditions, and the
 * exact message of every usage error. Each bad command line must throw EUsageError, and its text
 * is compared word for word. RenderHelp is checked for a description and an example of each
 * option. ReadPracticeText is tested on block files named P0 to P9 in a temporary folder; each
 * block holds up to 100 numbered practice lines.
 */
#include "render/render_options.h"
#include "render/render_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_file.h"
#include "tests/support/temp_dir.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string_view>;

// Only the required -o is given, so every other field shows its default: Farnsworth 5/14, an 800
// Hz tone, 8000 samples per second, WAV and artist Kelvo.
TEST(RenderOptions, DefaultsAreTheWindowsStartUpSettings) {
    const RenderOptions o = ParseRenderOptions({"-o", "out.wav"});
    EXPECT_EQ(o.Settings.CodeSpeed, 5);
    EXPECT_EQ(o.Settings.CharSpeed, 14);
    EXPECT_EQ(o.Settings.ToneFreq, 800);
    EXPECT_EQ(o.Settings.RiseMs, 5);
    EXPECT_EQ(o.Settings.Harmonics, 1);
    EXPECT_FALSE(o.Settings.SquareWave);
    EXPECT_EQ(o.Settings.SampRate, 8000);
    EXPECT_EQ(o.Practice, 0);
    EXPECT_EQ(o.DataDir, "");
    EXPECT_EQ(o.TextFile, "");
    EXPECT_EQ(o.Output, "out.wav");
    EXPECT_EQ(o.Format, SoundFormat::Wav);
    EXPECT_EQ(o.Title, "");
    EXPECT_EQ(o.Artist, "Kelvo");
    EXPECT_EQ(o.Comment, "");
    EXPECT_EQ(o.ChapterMarker, "");
    EXPECT_EQ(o.SpeedStep, 0);
    EXPECT_FALSE(o.Help);
}

// The extension picks the format without regard to case (a.FLAC). An unknown extension or "-"
// falls back to WAV. --format overrides the name, as the last case shows.
TEST(RenderOptions, FormatFromTheNameOrFormatAndQualityByFormat) {
    const struct {
        Args args;
        SoundFormat format;
        double quality;
    } cases[] = {
        {{"-o", "a.wav"}, SoundFormat::Wav, 0},
        {{"-o", "a.txt"}, SoundFormat::Wav, 0},
        {{"-o", "-"}, SoundFormat::Wav, 0},
        {{"-o", "a.FLAC"}, SoundFormat::Flac, 0},
        {{"-o", "a.oga"}, SoundFormat::Vorbis, DefaultQuality(SoundFormat::Vorbis)},
        {{"-o", "a.opus"}, SoundFormat::Opus, DefaultQuality(SoundFormat::Opus)},
        {{"-o", "a.mp3", "--quality", "0.75"}, SoundFormat::Mp3, 0.75},
        {{"-o", "-", "--format", "flac"}, SoundFormat::Flac, 0},
        {{"-o", "a.wav", "--format=mp3", "--quality=0"}, SoundFormat::Mp3, 0},  // --format wins
    };
    // The last argument labels the case in a failure message.
    for (const auto& c : cases) {
        const RenderOptions o = ParseRenderOptions(c.args);
        EXPECT_EQ(o.Format, c.format) << c.args.back();
        EXPECT_EQ(o.Quality, c.quality) << c.args.back();
    }
    // The chapter marker needs a numbered output name, so these options are given with a %03d
    // pattern.
    const RenderOptions book = ParseRenderOptions({"--chapter-marker", "CHAPTER", "--speed-step", "2", "--title", "T",
                                                   "--artist=A", "--comment", "C", "-o", "b-%03d.mp3"});
    EXPECT_EQ(book.ChapterMarker, "CHAPTER");
    EXPECT_EQ(book.SpeedStep, 2);
    EXPECT_EQ(book.Title, "T");
    EXPECT_EQ(book.Artist, "A");
    EXPECT_EQ(book.Comment, "C");
}

// The space-separated and "=" forms must give the same options. "-o-" attaches the value to the
// short option, and --square is a flag with no value.
TEST(RenderOptions, EveryOptionInBothForms) {
    const RenderOptions a = ParseRenderOptions({"--wpm", "12", "--farnsworth", "18", "--freq", "650", "--rise", "2.5",
                                                "--harmonics", "0", "--square", "--rate", "44100", "--practice",
                                                "950", "--data", "/tmp/p", "-o", "-"});
    const RenderOptions b = ParseRenderOptions({"--wpm=12", "--farnsworth=18", "--freq=650", "--rise=2.5",
                                                "--harmonics=0", "--square", "--rate=44100", "--practice=950",
                                                "--data=/tmp/p", "-o-"});
    for (const RenderOptions& o : {a, b}) {
        EXPECT_EQ(o.Settings.CodeSpeed, 12);
        EXPECT_EQ(o.Settings.CharSpeed, 18);
        EXPECT_EQ(o.Settings.ToneFreq, 650);
        EXPECT_EQ(o.Settings.RiseMs, 2.5);
        EXPECT_EQ(o.Settings.Harmonics, 0);
        EXPECT_TRUE(o.Settings.SquareWave);
        EXPECT_EQ(o.Settings.SampRate, 44100);
        EXPECT_EQ(o.Practice, 950);
        EXPECT_EQ(o.DataDir, "/tmp/p");
        EXPECT_EQ(o.Output, "-");
    }
}

// One bare argument is the text file. "-" stays a name, and after "--" even a name starting with a
// dash is taken as the file.
TEST(RenderOptions, TextFileLimitsAndHelp) {
    EXPECT_EQ(ParseRenderOptions({"story.txt", "-o", "s.wav"}).TextFile, "story.txt");
    EXPECT_EQ(ParseRenderOptions({"-o", "s.wav", "-"}).TextFile, "-");
    EXPECT_EQ(ParseRenderOptions({"-o", "s.wav", "--", "-odd name"}).TextFile, "-odd name");
    // The ends of every range are accepted.
    const RenderOptions low = ParseRenderOptions({"--wpm", "1", "--farnsworth", "1", "--freq", "20", "--rise", "1",
                                                  "--harmonics", "0", "--rate", "8000", "--practice", "1", "-o", "x"});
    EXPECT_EQ(low.Settings.CodeSpeed, 1);
    EXPECT_EQ(low.Settings.ToneFreq, 20);
    const RenderOptions high = ParseRenderOptions({"--wpm", "+100", "--farnsworth", "100", "--freq", "23999", "--rise",
                                                   "50", "--harmonics", "3", "--rate", "48000", "-o", "x"});
    EXPECT_EQ(high.Settings.CodeSpeed, 100);
    EXPECT_EQ(high.Settings.ToneFreq, 23999);
    EXPECT_EQ(high.Settings.RiseMs, 50);
    // Help wins over everything else, even over errors.
    EXPECT_TRUE(ParseRenderOptions({"--wpm", "0", "--help"}).Help);
    EXPECT_TRUE(ParseRenderOptions({"-h"}).Help);
    // After "--", "--help" is a file name, not a request for help.
    EXPECT_EQ(ParseRenderOptions({"-o", "x", "--", "--help"}).TextFile, "--help");
    // An option given twice takes its last value.
    EXPECT_EQ(ParseRenderOptions({"--wpm=12", "-o", "x", "--wpm", "13"}).Settings.CodeSpeed, 13);
}

// Without band options the conditions equal a default BandConditions and Any() is false.
TEST(RenderOptions, BandConditionsOnlyWhenAskedForAndChaptersCountTheSeedOn) {
    EXPECT_EQ(ParseRenderOptions({"-o", "x"}).Conditions, BandConditions{});
    EXPECT_FALSE(ParseRenderOptions({"-o", "x"}).Conditions.Any());
    // A band-pass that does not fit is no matter while nothing is heard through it.
    EXPECT_FALSE(ParseRenderOptions({"-o", "x", "--freq", "3990", "--fist", "bug"}).Conditions.ChangesSound());
    // Every band option is set at once, including the largest 32-bit seed, so that chapter seeds
    // can be shown to wrap.
    const RenderOptions o = ParseRenderOptions({"-o", "b-%d.wav", "--snr", "-2.5", "--bandwidth", "250", "--qsb",
                                                "flutter", "--qrn=heavy", "--qrm", "3", "--fist", "straight",
                                                "--jitter", "40", "--seed", "4294967295", "--chapter-marker", "C"});
    BandConditions expected;
    expected.SnrDb = -2.5;
    expected.BandwidthHz = 250;
    expected.Qsb = Fading::Flutter;
    expected.Qrn = Static::Heavy;
    expected.Qrm = 3;
    expected.Keying = Fist::Straight;
    expected.JitterPercent = 40;
    expected.Seed = 4294967295u;
    EXPECT_EQ(o.Conditions, expected);
    // Each chapter's seed counts on from the given one in 32-bit unsigned arithmetic: 4294967295 +
    // 1 wraps to 0 and + 2 to 1.
    const std::vector<RenderJob> jobs = PlanJobs(o, KeyedText("C one\nC two\nC three"));
    ASSERT_EQ(jobs.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(jobs[i].Conditions.Seed, 4294967295u + i);
    // The tag comment lists the render settings, then after "; band conditions:" each condition in
    // turn, seed last.
    EXPECT_EQ(jobs[0].Encoder.Tags.Comment,
              "Morse at 5 wpm, characters at 14 wpm, 800 Hz tone, 5 ms rise; band conditions: SNR -2.5 dB in 250 Hz, "
              "flutter fading, heavy static, 3 other stations, straight fist, 40 % jitter, seed 4294967295");
}

// Each command line must be rejected with exactly this message. A line that parses without
// throwing is reported with the message it should have given.
TEST(RenderOptions, BadCommandLinesSayWhatIsWrong) {
    struct Case {
        Args args;
        const char* message;
    };
    // Tone limits follow the sample rate in whichever order the options come: the top is 3999 Hz
    // at 8000 and 4499 Hz at 9000. A band-pass is checked only when something is heard through it
    // (other stations or an SNR), and then the 500 Hz default is used when --bandwidth is absent.
    // The opus and mp3 encoders each accept only the rates they list. A chapter marker needs an
    // output name with one valid % number.
    const Case cases[] = {
        {{}, "-o is required"},
        {{"text.txt"}, "-o is required"},
        {{"-o"}, "-o: 1 required FILE missing"},
        {{"-o", "x", "--wpm"}, "--wpm: 1 required N missing"},
        {{"-o", "x", "--speed", "12"}, "The following argument was not expected: --speed"},
        {{"-o", "x", "-w", "12"}, "The following argument was not expected: -w"},
        {{"-o", "x", "--square=yes"}, "square was given a disallowed flag override"},
        {{"-o", "x", "--data="}, "--data: 1 required DIR missing"},
        {{"-o", "x", "--wpm", "abc"}, "--wpm: 'abc' is not a valid integer value"},
        {{"-o", "x", "--wpm", "7.5"}, "--wpm: '7.5' is not a valid integer value"},
        {{"-o", "x", "--wpm", ""}, "--wpm: '' is not a valid integer value"},
        {{"-o", "x", "--wpm", "0"}, "--wpm: 0 is out of range: the code speed must be 1 to 100 words per minute"},
        {{"-o", "x", "--wpm", "101"}, "--wpm: 101 is out of range: the code speed must be 1 to 100 words per minute"},
        {{"-o", "x", "--wpm", "99999999999"},
         "--wpm: 99999999999 is out of range: the code speed must be 1 to 100 words per minute"},
        {{"-o", "x", "--farnsworth", "-3"},
         "--farnsworth: -3 is out of range: the character speed must be 1 to 100 words per minute"},
        {{"-o", "x", "--freq", "800Hz"}, "--freq: '800Hz' is not a valid integer value"},
        {{"-o", "x", "--freq", "-800"},
         "--freq: -800 is out of range: the tone must be 20 to 3999 Hz at 8000 samples per second"},
        {{"-o", "x", "--freq", "4000"},
         "--freq: 4000 is out of range: the tone must be 20 to 3999 Hz at 8000 samples per second"},
        // The tone is checked against the rate however the options are ordered.
        {{"-o", "x", "--freq", "5000", "--rate", "9000"},
         "--freq: 5000 is out of range: the tone must be 20 to 4499 Hz at 9000 samples per second"},
        {{"-o", "x", "--rate", "9000", "--freq", "19"},
         "--freq: 19 is out of range: the tone must be 20 to 4499 Hz at 9000 samples per second"},
        {{"-o", "x", "--rise", "fast"}, "--rise: 'fast' is not a valid floating point value"},
        {{"-o", "x", "--rise", "0"}, "--rise: 0 is out of range: the rise and fall time must be 1 to 50 ms"},
        {{"-o", "x", "--rise", "0.5"}, "--rise: 0.5 is out of range: the rise and fall time must be 1 to 50 ms"},
        {{"-o", "x", "--rise", "nan"}, "--rise: nan is out of range: the rise and fall time must be 1 to 50 ms"},
        {{"-o", "x", "--rise", "50.01"}, "--rise: 50.01 is out of range: the rise and fall time must be 1 to 50 ms"},
        {{"-o", "x", "--harmonics", "4"}, "--harmonics: 4 is out of range: the number of harmonics must be 0 to 3"},
        {{"-o", "x", "--rate", "7999"},
         "--rate: 7999 is out of range: the sample rate must be 8000 to 48000 samples per second"},
        {{"-o", "x", "--rate", "96000"},
         "--rate: 96000 is out of range: the sample rate must be 8000 to 48000 samples per second"},
        {{"-o", "x", "--practice", "0"},
         "--practice: 0 is out of range: the practice text number must be 1 to 950"},
        {{"-o", "x", "--practice", "951"},
         "--practice: 951 is out of range: the practice text number must be 1 to 950"},
        {{"-o", "x", "--practice", "3", "a.txt"}, "TEXTFILE excludes --practice"},
        {{"-o", "x", "a.txt", "b.txt"}, "The following argument was not expected: b.txt"},
        {{"-o", "x", "--format", "aac"}, "--format: 'aac' is not a format: give wav, flac, ogg, opus or mp3"},
        {{"-o", "x", "--snr", "loud"}, "--snr: 'loud' is not a valid floating point value"},
        {{"-o", "x", "--snr", "-10.5"}, "--snr: -10.5 is out of range: the signal to noise ratio must be -10 to 30 dB"},
        {{"-o", "x", "--snr", "nan"}, "--snr: nan is out of range: the signal to noise ratio must be -10 to 30 dB"},
        {{"-o", "x", "--bandwidth", "99"}, "--bandwidth: 99 is out of range: the bandwidth must be 100 to 3000 Hz"},
        {{"-o", "x", "--bandwidth", "500.5"}, "--bandwidth: '500.5' is not a valid integer value"},
        {{"-o", "x", "--qsb", "Slow"}, "--qsb: 'Slow' is not a fading: give off, slow, fast or flutter"},
        {{"-o", "x", "--qrn", "medium"}, "--qrn: 'medium' is not a static level: give off, light or heavy"},
        {{"-o", "x", "--qrm", "4"}, "--qrm: 4 is out of range: the number of other stations must be 0 to 3"},
        {{"-o", "x", "--fist", "paddle"}, "--fist: 'paddle' is not a fist: give keyer, bug or straight"},
        {{"-o", "x", "--jitter", "40.1"}, "--jitter: 40.1 is out of range: the jitter must be 0 to 40 % of a dit"},
        {{"-o", "x", "--seed", "4294967296"}, "--seed: 4294967296 is out of range: the seed must be 0 to 4294967295"},
        {{"-o", "x", "--seed", "-1"}, "--seed: -1 is out of range: the seed must be 0 to 4294967295"},
        {{"-o", "x", "--seed", "99999999999999999999"},
         "--seed: 99999999999999999999 is out of range: the seed must be 0 to 4294967295"},
        {{"-o", "x", "--seed", "7.5"}, "--seed: '7.5' is not a valid integer value"},
        {{"-o", "x", "--freq", "2000", "--qrm", "1", "--bandwidth", "3000"},
         "--bandwidth: a 3000 Hz band-pass around the 2000 Hz tone reaches past half the sample rate (4000 Hz at "
         "8000 samples per second): at most 2999 Hz fits"},
        {{"-o", "x", "--freq", "3990", "--snr", "0"},
         "--bandwidth: a 500 Hz band-pass around the 3990 Hz tone reaches past half the sample rate (4000 Hz at "
         "8000 samples per second): no bandwidth from 100 Hz up fits; lower the tone"},
        {{"-o", "x", "--quality", "1.5"}, "--quality: 1.5 is out of range: the quality must be 0 to 1"},
        {{"-o", "x.opus", "--rate", "44100"},
         "--rate: the opus encoder takes 8000, 12000, 16000, 24000 or 48000 samples per second, not 44100"},
        {{"-o", "x", "--format=mp3", "--rate", "9000"},
         "--rate: the mp3 encoder takes 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000 samples "
         "per second, not 9000"},
        {{"-o", "book.mp3", "--chapter-marker", "CHAPTER"},
         "--chapter-marker writes one file per chapter, but -o book.mp3 has no % for the chapter number; give a "
         "numbered name such as book-%03d.mp3"},
        {{"-o", "-", "--chapter-marker", "CHAPTER"},
         "--chapter-marker writes one file per chapter, but -o - has no % for the chapter number; give a numbered "
         "name such as book-%03d.mp3"},
        {{"-o", "b%s.mp3", "--chapter-marker", "CHAPTER"},
         "--chapter-marker writes one file per chapter, but -o b%s.mp3 is not numbered: '%s.m' is not a chapter "
         "number: use %d, %03d or %% for a %; give a numbered name such as book-%03d.mp3"},
        {{"-o", "b%d.mp3", "--chapter-marker="}, "--chapter-marker: 1 required TEXT missing"},
        {{"-o", "b%d.mp3", "--chapter-marker", ""}, "--chapter-marker: needs a marker text"},
        {{"-o", "x", "--speed-step", "21"},
         "--speed-step: 21 is out of range: the speed step must be 0 to 20 words per minute"},
    };
    // Only EUsageError is caught, so any other exception fails the test.
    for (const Case& c : cases) {
        try {
            ParseRenderOptions(c.args);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const EUsageError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Each option must appear indented by two spaces where it is described, and somewhere after
// "Examples:" with a space on either side.
TEST(RenderOptions, HelpNamesEveryOptionAndUsesEachInAnExample) {
    const std::string help(RenderHelp());
    const std::string examples = help.substr(help.find("Examples:"));
    for (const char* option :
         {"--wpm", "--farnsworth", "--freq", "--rise", "--harmonics", "--square", "--rate", "--practice", "--data", "-o",
          "--format", "--quality", "--title", "--artist", "--comment", "--chapter-marker", "--speed-step"}) {
        EXPECT_NE(help.find(std::string("  ") + option), std::string::npos) << option << " is not described";
        EXPECT_NE(examples.find(std::string(" ") + option + " "), std::string::npos) << option << " has no example";
    }
}

using test::TempDir;

TEST(PracticeText, LineOfTheBlockThatHoldsTheNumber) {
    TempDir dir;
    const auto block = [&](const char* name, int lines) {
        std::ofstream out(dir.path() / name, std::ios::binary);
        for (int i = 1; i <= lines; ++i) out << name << " line " << i << "\r\n";
    };
    // P5 holds only three lines, so number 504 falls past its end.
    block("P0", 100);
    block("p1", 100);  // matched without regard to case
    block("P9", 50);
    block("P5", 3);
    EXPECT_EQ(ReadPracticeText(dir.path(), 1), "P0 line 1");
    EXPECT_EQ(ReadPracticeText(dir.path(), 100), "P0 line 100");
    EXPECT_EQ(ReadPracticeText(dir.path(), 101), "p1 line 1");
    EXPECT_EQ(ReadPracticeText(dir.path(), 950), "P9 line 50");
    EXPECT_EQ(ReadPracticeText(dir.path(), 503), "P5 line 3");
    EXPECT_EQ(ReadPracticeText(dir.path(), 504), "");  // a short block gives an empty text
    try {
        // 250 falls in block P2, which does not exist, so the error names the full path of the
        // missing file.
        ReadPracticeText(dir.path(), 250);
        ADD_FAILURE() << "no block file P2";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.what(), "Cannot open file " + (dir.path() / "P2").string());
    }
}

// An empty data folder means the current folder, and the error then names the bare file name. A
// lone byte E9 is taken as Latin-1 and comes back as UTF-8, while text that is already UTF-8 is
// kept as it is. LF line ends are accepted too.
TEST(PracticeText, TheCurrentFolderByDefaultAndLatin1Kept) {
    TempDir dir;
    test::WriteBytes(dir.path() / "P3", "caf\xE9\nna\xC3\xAFve\n");
    const fs::path previous = fs::current_path();
    // The current folder is changed for the test and must be set back afterwards, since it belongs
    // to the whole process.
    fs::current_path(dir.path());
    EXPECT_EQ(ReadPracticeText("", 301), "caf\xC3\xA9");
    EXPECT_EQ(ReadPracticeText("", 302), "na\xC3\xAFve");
    try {
        ReadPracticeText("", 1);
        ADD_FAILURE() << "no block file P0";
    } catch (const EFileError& e) {
        EXPECT_STREQ(e.what(), "Cannot open file P0");
    }
    fs::current_path(previous);
}

}  // namespace
}  // namespace kelvo
