/*
 * Turns the kelvo-render command line into a RenderOptions. CommandLine declares every option once
 * with CLI11, binding each to a field of the options or to a holder for words, the format and the
 * quality, and attaching a range or word check to each. ParseRenderOptions first looks for help,
 * then parses, then applies the checks that need several options at once: the tone against the
 * rate, the bandwidth, the format's rates and a numbered output name. RenderHelp builds the same
 * app only to print it through HelpFormatter.
 */
#include "render/render_options.h"

#include "platform/convert.h"
#include "platform/text_file.h"
#include "render/chapters.h"
#include "sources/practice_library.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kelvo {

namespace {

// The top speed is MaxSpeed, the same cap PlanJobs puts on stepped chapter speeds.
constexpr int MinSpeed = 1;
constexpr int MinHarmonics = 0, MaxHarmonics = 3;
// The encoder for the chosen format may narrow this range further; AcceptsRate checks that after
// parsing.
constexpr int MinRate = 8000, MaxRate = 48000;
// The window's rise/fall control's range. A rise under one sample would hold a mark at level 0.
constexpr double MinRiseMs = 1, MaxRiseMs = 50;
// The tone has no constant maximum: ParseRenderOptions sets it from the sample rate.
constexpr int MinToneFreq = 20;
constexpr double MinQuality = 0, MaxQuality = 1;
constexpr int MinSpeedStep = 0, MaxSpeedStep = 20;

// The units begin with a space so they follow the maximum directly, as in "1 to 100 words per
// minute".
constexpr const char* WordsPerMinute = " words per minute";
constexpr const char* SamplesPerSecond = " samples per second";

// `value` is the text as typed. For example, "150 is out of range: the code speed must be 1 to 100
// words per minute".
std::string OutOfRange(const std::string& value, const std::string& what, const std::string& min,
                       const std::string& max, const std::string& unit) {
    return value + " is out of range: " + what + " must be " + min + " to " + max + unit;
}

// A number option's check: converted as CLI11 converts it, then held to [min, max]. `what` and
// `unit` complete "<what> must be <min> to <max><unit>". A whole number beyond 64 bits is "not
// valid"; one beyond the range, however far, is "out of range".
template <class Number>
CLI::Validator InRange(Number min, Number max, const std::string& what, const std::string& unit = "") {
    using Wide = std::conditional_t<std::is_integral_v<Number>, std::int64_t, double>;
    // Integers are read as 64-bit whatever the field's type, so "5000000000" for an int option
    // reaches the range test and is reported as out of range rather than as not valid.
    const char* invalid = std::is_integral_v<Number> ? InvalidIntegerMessage : InvalidFloatMessage;
    // Shortest prints 1.0 as "1", so the float bounds read as cleanly as the integer ones.
    const std::string shownMin = std::is_integral_v<Number> ? std::to_string(min) : Shortest(min);
    const std::string shownMax = std::is_integral_v<Number> ? std::to_string(max) : Shortest(max);
    return CLI::Validator(
        [=](std::string& input) -> std::string {
            Wide value{};
            if (!CLI::detail::lexical_cast(input, value)) return FormatMessage(invalid, input);
            // Written as a negated conjunction so that a NaN, if the conversion yields one, fails
            // both comparisons and is rejected.
            if (!(value >= min && value <= max)) return OutOfRange(input, what, shownMin, shownMax, unit);
            // An empty string is CLI11's sign that the value passed.
            return {};
        },
        "");
}

// The tone's range depends on the sample rate, so only its form is checked while parsing.
CLI::Validator WholeNumber() {
    // This only tests that the text converts to a 64-bit integer. The tone's bounds are checked in
    // ParseRenderOptions once the rate is known.
    return CLI::Validator(
        [](std::string& input) -> std::string {
            std::int64_t value{};
            return CLI::detail::lexical_cast(input, value) ? std::string() : FormatMessage(InvalidIntegerMessage, input);
        },
        "");
}

CLI::Validator KnownFormat() {
    return CLI::Validator(
        [](std::string& input) -> std::string {
            // FormatNamed's answer is dereferenced unchecked when the options are settled, so a
            // name gets there only after passing this test.
            return FormatNamed(input) ? std::string() : "'" + input + "' is not a format: give wav, flac, ogg, opus or mp3";
        },
        "");
}

// One of a few words, as `named` knows them.
template <class Named>
CLI::Validator OneOf(Named named, const std::string& what, const std::string& words) {
    // `named` is used only as a truth test here, and ParseRenderOptions later dereferences its
    // result for the same word.
    return CLI::Validator(
        [=](std::string& input) -> std::string {
            return named(input) ? std::string() : "'" + input + "' is not " + what + ": give " + words;
        },
        "");
}

CLI::Validator NotEmpty(const std::string& what) {
    // Without this check an empty argument such as -o "" would be taken as a value.
    return CLI::Validator([=](std::string& input) { return input.empty() ? "needs " + what : std::string(); }, "");
}

constexpr const char* Description =
    "Keys a text as Morse code and writes the sound as a file: WAV (16-bit mono PCM), FLAC, Ogg\n"
    "Vorbis, Ogg Opus or MP3. The sound is the same samples the Kelvo window sends for the same\n"
    "text and settings, from the 3-dit lead-in to the last character gap (the lossy formats\n"
    "keep the keying, not every sample). A book can be split into chapters, one file each.\n";

constexpr const char* Footer = R"(Options take their value as "--wpm 12" or "--wpm=12".
Exit status: 0 written; 1 a file could not be read or written; 2 a bad command line.

Examples:
  kelvo-render --practice 1 -o p1.wav
  kelvo-render --practice 250 --data ~/.local/share/kelvo -o p250.wav
  kelvo-render --wpm 12 --farnsworth 18 --freq 650 --rise 3 lesson.txt -o lesson.wav
  echo "CQ CQ DE Q1ABC" | kelvo-render --harmonics 0 --square --rate 44100 -o - | aplay
  kelvo-render --format flac --title "Lesson 1" --comment "first lesson" lesson.txt -o - > l1.flac
  kelvo-render --wpm 15 --farnsworth 20 --chapter-marker CHAPTER --speed-step 1 --title "My Book"
               --artist "Jane Doe" --quality 0.5 book.txt -o book-%03d.mp3
    (a book to MP3 files book-001.mp3, book-002.mp3, ..., one per line beginning "CHAPTER",
    each 1 word per minute faster than the one before))";

// CLI11's layout with the usage lines first, every option in its group (the text file too),
// each default said in words, and descriptions wrapped to the width of a terminal.
class HelpFormatter : public CLI::Formatter {
public:
    // CLI11's name and mode arguments are ignored. Groups come in the order of get_groups. Options
    // with no group, and groups left with no options, are skipped, so the positional TEXTFILE
    // shows only because it has a group.
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        std::string out = std::string(Usage) + "\n" + app->get_description();
        for (const std::string& group : app->get_groups()) {
            const auto options = app->get_options([&](const CLI::Option* o) { return o->get_group() == group; });
            if (!group.empty() && !options.empty()) out += make_group(group, false, options);
        }
        return out + "\n" + app->get_footer() + "\n";
    }
    std::string make_option_opts(const CLI::Option* o) const override {
        // Flags and the positional show no placeholder after their name.
        return o->get_type_name().empty() || o->get_positional() ? std::string() : " " + o->get_type_name();
    }
    std::string make_option_desc(const CLI::Option* o) const override {
        std::string text = o->get_description();
        // Flags have a type size of 0, so they never show a default. --practice sets an empty
        // default string so its 0, which means no practice text, is not shown.
        if (!o->get_default_str().empty() && o->get_type_size() != 0 && !o->get_positional())
            text += " (default " + o->get_default_str() + ")";
        return Wrapped(text);
    }

private:
    static constexpr const char* Usage =
        "Usage: kelvo-render [OPTIONS] [TEXTFILE] -o FILE\n"
        "       kelvo-render [OPTIONS] --practice N -o FILE\n";
    // This is 70 characters, the 90-column line less the option column of 20 set in CommandLine;
    // change the two together.
    static constexpr std::size_t TextWidth = 90 - 20;

    // Greedy wrapping on single spaces. With 65 characters already on a line, a 5-letter word
    // needs 65 + 1 + 5 = 71 > 70 and starts a new line. A word longer than the width stays whole
    // on its own line.
    static std::string Wrapped(const std::string& text) {
        std::string out;
        std::size_t lineStart = 0;
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(start, end - start);
            // While `out` is empty, the first word gets neither a break nor a space before it.
            if (!out.empty() && out.size() - lineStart + 1 + word.size() > TextWidth) {
                out += '\n';
                lineStart = out.size();
            } else if (!out.empty()) {
                out += ' ';
            }
            out += word;
            // At the last word `end` is the size, so `start` passes it and the loop ends.
            start = end + 1;
        }
        return out;
    }
};

// The whole command line, declared once: each option with its type, range, default and help.
// The app writes into `o`; it never exits the process.
// The words of the band-condition options as given, turned into values after parsing.
struct ConditionWords {
    // The words are kept as text during parsing and converted after it. If an option is not given,
    // its default here is what gets converted.
    std::string Qsb = "off", Qrn = "off", Fist = "keyer";
    // Wider than the 32-bit seed, so a negative or too large number is caught by the range check
    // before the narrowing cast.
    std::int64_t Seed = DefaultSeed;
};

// The app holds references to `o`, `format`, `quality` and `words`, so they must outlive every
// parse or help call on it.
std::unique_ptr<CLI::App> CommandLine(RenderOptions& o, std::string& format, std::optional<double>& quality,
                                      ConditionWords& words) {
    auto app = std::make_unique<CLI::App>(Description, "kelvo-render");
    app->footer(Footer);
    // As with most programs, an option given twice takes its last value.
    app->option_defaults()->always_capture_default()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    auto formatter = std::make_shared<HelpFormatter>();
    // Must match TextWidth in HelpFormatter.
    formatter->column_width(20);
    formatter->label("REQUIRED", "");  // the usage lines already show -o
    app->formatter(formatter);

    constexpr const char* text = "Text (one of)";
    // Kept so that --practice can exclude it: giving both is a parse error.
    const auto textFile =
        app->add_option("TEXTFILE", o.TextFile,
                        "the text to key, UTF-8 (a byte that is not UTF-8 is read as Windows-1252); \"-\" or no "
                        "TEXTFILE reads standard input. Letters, digits and the punctuation Kelvo knows are "
                        "keyed; a space is a word gap, a line end a word gap and one more character gap, "
                        "\"@\" twenty dits without a gap; any other character is a character gap.")
            ->group(text);
    app->add_option("--practice", o.Practice,
                    "practice text N, 1 to 950, read from the block file P0 ... P9 that holds it, as "
                    "\"Load practice Text\" does")
        ->type_name("N")
        ->default_str("")  // 0 stands for no practice text
        ->check(InRange(1, PracticeTextCount, "the practice text number"))
        ->excludes(textFile)
        ->group(text);
    app->add_option("--data", o.DataDir,
                    "the folder holding P0 ... P9 (default: the current folder, like the window; "
                    "scripts/run.sh keeps them in ~/.local/share/kelvo)")
        ->type_name("DIR")
        ->check(NotEmpty("a folder name"))
        ->group(text);

    constexpr const char* output = "Output";
    // Required by CLI11, yet -h alone still works because ParseRenderOptions answers help before
    // parsing.
    app->add_option("-o", o.Output,
                    "the file to write; \"-\" writes to standard output (not to a terminal). A file is "
                    "written whole or not at all, every chapter file or none: after an error or an "
                    "interruption no partial file is left and an existing file keeps its old contents; a "
                    "link is written through to its file and a read-only file is kept. With "
                    "--chapter-marker, a numbered name such as book-%03d.mp3 (%d, %03d ... stand for the "
                    "chapter number, %% for a %)")
        ->type_name("FILE")
        ->required()
        ->check(NotEmpty("a file name, or - for standard output"))
        ->group(output);
    // Left empty when not given; the format is then taken from -o after parsing.
    app->add_option("--format", format,
                    "wav, flac, ogg (Vorbis), opus or mp3 (default: from the extension of -o: .wav, .flac, "
                    ".ogg or .oga, .opus, .mp3; any other name and standard output get WAV)")
        ->type_name("NAME")
        ->check(KnownFormat())
        ->group(output);
    // Optional so that its absence can become the chosen format's own default once the format is
    // known.
    app->add_option("--quality", quality,
                    "the encoder's quality for ogg, opus and mp3, 0 (smallest file) to 1 (best sound) "
                    "(default: clean Morse at a small size, 0.3 for ogg and mp3, 0.1 for opus)")
        ->type_name("Q")
        ->check(InRange(MinQuality, MaxQuality, "the quality"))
        ->group(output);
    app->add_option("--title", o.Title, "the title tag (flac, ogg, opus, mp3); with chapters, each file's "
                                        "title ends in its chapter number")
        ->type_name("TEXT")
        ->group(output);
    app->add_option("--artist", o.Artist, "the artist tag (not in WAV; default: Kelvo)")
        ->type_name("TEXT")
        ->group(output);
    app->add_option("--comment", o.Comment,
                    "the comment tag (not in WAV; default: the speeds, tone and rise time used)")
        ->type_name("TEXT")
        ->group(output);
    app->add_option("--chapter-marker", o.ChapterMarker,
                    "start a new chapter, and a new file, at each line that begins with TEXT (for example "
                    "CHAPTER); the marker line is keyed as the chapter's heading. The chapters are "
                    "encoded on all cores at once; on a terminal, work of an hour of sound or more shows "
                    "a progress line.")
        ->type_name("TEXT")
        ->check(NotEmpty("a marker text"))
        ->group(output);
    app->add_option("--speed-step", o.SpeedStep,
                    "raise both speeds by N words per minute, 0 to 20, from one chapter to the next (no "
                    "speed goes above 100)")
        ->type_name("N")
        ->check(InRange(MinSpeedStep, MaxSpeedStep, "the speed step", WordsPerMinute))
        ->group(output);

    constexpr const char* sound = "Sound (the defaults are the window's)";
    // Sound options write straight into the options' RenderSettings; those fields' starting values
    // are the defaults shown.
    RenderSettings& s = o.Settings;
    app->add_option("--wpm", s.CodeSpeed, "code speed, 1 to 100 words per minute")
        ->type_name("N")
        ->check(InRange(MinSpeed, MaxSpeed, "the code speed", WordsPerMinute))
        ->group(sound);
    app->add_option("--farnsworth", s.CharSpeed,
                    "character speed, 1 to 100 words per minute; characters go at this speed with longer "
                    "gaps when it is above the code speed")
        ->type_name("N")
        ->check(InRange(MinSpeed, MaxSpeed, "the character speed", WordsPerMinute))
        ->group(sound);
    // WholeNumber checks only the form; the range depends on --rate.
    app->add_option("--freq", s.ToneFreq, "tone frequency in whole hertz, 20 up to below half the sample rate")
        ->type_name("HZ")
        ->check(WholeNumber())
        ->group(sound);
    app->add_option("--rise", s.RiseMs, "rise and fall time of each mark, 1 to 50 ms")
        ->type_name("MS")
        ->check(InRange(MinRiseMs, MaxRiseMs, "the rise and fall time", " ms"))
        ->group(sound);
    app->add_option("--harmonics", s.Harmonics, "odd harmonics added to the tone, 0 (a pure sine) to 3")
        ->type_name("N")
        ->check(InRange(MinHarmonics, MaxHarmonics, "the number of harmonics"))
        ->group(sound);
    app->add_flag("--square", s.SquareWave, "clip the tone to a square wave")->disable_flag_override()->group(sound);
    app->add_option("--rate", s.SampRate, "samples per second, 8000 to 48000")
        ->type_name("N")
        ->check(InRange(MinRate, MaxRate, "the sample rate", SamplesPerSecond))
        ->group(sound);

    constexpr const char* band = "Band conditions (none unless asked for)";
    BandConditions& c = o.Conditions;
    // SnrDb stays empty unless given, and that is what means no noise.
    app->add_option("--snr", c.SnrDb,
                    "add noise: the power of a steady mark against the noise power inside the receiver's "
                    "bandwidth, -10 to 30 dB (default: no noise)")
        ->type_name("DB")
        ->check(InRange(MinSnrDb, MaxSnrDb, "the signal to noise ratio", " dB"))
        ->group(band);
    // Only the range is checked here. Whether the band fits the tone and rate is checked after
    // parsing, and only when something is heard through it.
    app->add_option("--bandwidth", c.BandwidthHz,
                    "the receiver's band-pass around the tone, 100 to 3000 Hz; the noise, the static and "
                    "the other stations are heard through it")
        ->type_name("HZ")
        ->check(InRange(MinBandwidthHz, MaxBandwidthHz, "the bandwidth", " Hz"))
        ->group(band);
    app->add_option("--qsb", words.Qsb,
                    "fading: off, slow (a fade or so every few seconds, now and then deep in the noise), "
                    "fast (about one to three a second) or flutter (3 to 30 a second, the rough sound of "
                    "an auroral path)")
        ->type_name("KIND")
        ->check(OneOf(FadingNamed, "a fading", "off, slow, fast or flutter"))
        ->group(band);
    app->add_option("--qrn", words.Qrn, "static: off, light or heavy (clicks and bursts of crashes)")
        ->type_name("LEVEL")
        ->check(OneOf(StaticNamed, "a static level", "off, light or heavy"))
        ->group(band);
    app->add_option("--qrm", c.Qrm,
                    "other stations, 0 to 3, within 300 Hz of the tone at their own speeds and strengths, "
                    "calling CQ, answering and giving reports")
        ->type_name("N")
        ->check(InRange(0, MaxOtherStations, "the number of other stations"))
        ->group(band);
    app->add_option("--fist", words.Fist,
                    "keyer (exact), bug (exact dits; dahs and spaces by hand) or straight (every element "
                    "by hand)")
        ->type_name("KIND")
        ->check(OneOf(FistNamed, "a fist", "keyer, bug or straight"))
        ->group(band);
    app->add_option("--jitter", c.JitterPercent,
                    "how far each hand-made length strays, 0 to 40 % of a dit (a standard deviation); the "
                    "mean speed stays the one set")
        ->type_name("PERCENT")
        ->check(InRange(0.0, MaxJitterPercent, "the jitter", " % of a dit"))
        ->group(band);
    // Read into the 64-bit field of ConditionWords so the full unsigned 32-bit range can be
    // checked.
    app->add_option("--seed", words.Seed,
                    "0 to 4294967295: the same seed and settings give the same sound; chapters take seed, "
                    "seed + 1, ...")
        ->type_name("N")
        ->check(InRange<std::int64_t>(0, 4294967295LL, "the seed"))
        ->group(band);
    // Registered so it appears in the help under its own group, though ParseRenderOptions catches
    // -h and --help before CLI11 sees them.
    app->set_help_flag("-h,--help", "show this help")->group("Help");
    return app;
}

bool IsHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

}  // namespace

// std::to_chars without a format gives the shortest text that reads back as the same double, for
// example 2.5 as "2.5" and 3.0 as "3". That text always fits in 32 characters. It is not
// null-terminated, so the string is built from the range.
std::string Shortest(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Throws EUsageError for any parse error or failed cross-check. If -h or --help comes before any
// "--", it returns at once with only Help set.
RenderOptions ParseRenderOptions(const std::vector<std::string_view>& args) {
    RenderOptions o;
    // Help wins over everything else on the line, even over its errors.
    for (const std::string_view arg : args) {
        // After "--" every argument is positional, so a file named "-h" there is not help.
        if (arg == "--") break;
        if (IsHelp(arg)) {
            o.Help = true;
            return o;
        }
    }
    std::string format;
    std::optional<double> quality;
    ConditionWords words;
    const auto app = CommandLine(o, format, quality, words);
    try {
        app->parse(std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 takes them last first
    } catch (const CLI::ParseError& e) {
        // CLI11's own message is kept, carried in the program's usage error.
        throw EUsageError(e.what());
    }
    // A tone at or above half the sample rate cannot be represented: it folds back as another
    // pitch, or, at exactly half, as silence.
    const int maxFreq = (o.Settings.SampRate - 1) / 2;
    if (o.Settings.ToneFreq < MinToneFreq || o.Settings.ToneFreq > maxFreq)
        throw EUsageError("--freq: " + OutOfRange(std::to_string(o.Settings.ToneFreq), "the tone",
                                                  std::to_string(MinToneFreq), std::to_string(maxFreq),
                                                  " Hz at " + std::to_string(o.Settings.SampRate) + SamplesPerSecond));

    BandConditions& c = o.Conditions;
    // These are dereferenced without a check: a given word has passed its OneOf check, and an
    // untouched one keeps its default from ConditionWords.
    c.Qsb = *FadingNamed(words.Qsb);
    c.Qrn = *StaticNamed(words.Qrn);
    c.Keying = *FistNamed(words.Fist);
    // The cast is exact because the seed was held to 0 through 4294967295.
    c.Seed = static_cast<std::uint32_t>(words.Seed);
    // The band-pass is built only when something is heard through it.
    if (c.ChangesSound()) {
        const std::string problem = BandwidthProblem(c.BandwidthHz, o.Settings.ToneFreq, o.Settings.SampRate);
        if (!problem.empty()) throw EUsageError("--bandwidth: " + problem);
    }

    // An explicit --format wins, then the extension of -o, then WAV. For example, book-%03d.mp3
    // gives MP3.
    o.Format = !format.empty() ? *FormatNamed(format) : FormatOfFile(o.Output).value_or(SoundFormat::Wav);
    // The quality default needs the settled format, which is why the quality is parsed as an
    // optional.
    o.Quality = quality.value_or(DefaultQuality(o.Format));
    // The rate passed its general range while parsing, but the chosen encoder may take fewer
    // rates.
    if (!AcceptsRate(o.Format, o.Settings.SampRate))
        throw EUsageError("--rate: the " + std::string(FormatName(o.Format)) + " encoder takes " +
                          std::string(AcceptedRates(o.Format)) + SamplesPerSecond + ", not " +
                          std::to_string(o.Settings.SampRate));
    if (!o.ChapterMarker.empty()) {
        // PlanJobs fills the chapter number into this name through ChapterFileName. A problem
        // starting with "has" is joined as "-o NAME has ...", and any other as "is not numbered:
        // ...".
        const std::string problem = NumberedNameProblem(o.Output);
        if (!problem.empty())
            throw EUsageError("--chapter-marker writes one file per chapter, but -o " + o.Output + " " +
                              (problem.starts_with("has") ? problem : "is not numbered: " + problem) +
                              "; give a numbered name such as book-%03d.mp3");
    }
    return o;
}

std::string RenderHelp() {
    // Throwaway targets: the help shows the defaults of a fresh RenderOptions, not of any parsed
    // line.
    RenderOptions o;
    std::string format;
    std::optional<double> quality;
    ConditionWords words;
    return CommandLine(o, format, quality, words)->help();
}

std::string ReadPracticeText(const std::filesystem::path& dir, int number) {
    // Gives an empty string when the number has no place or the block file has fewer lines than
    // the place names. The place's Line counts from 1.
    const auto place = LocatePracticeText(number);
    if (!place) return {};
    const std::vector<std::string> lines = ReadTextLines(ResolveNoCase(dir, place->BlockFile));
    return place->Line <= static_cast<int>(lines.size()) ? lines[place->Line - 1] : std::string();
}

}  // namespace kelvo
