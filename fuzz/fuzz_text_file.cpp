// The text-file reader: any bytes decode to valid UTF-8 (a byte that is not UTF-8 as its
// Windows-1252 character, the byte-order marks that start a line dropped), decoding again changes
// nothing, one character is kept per undecodable byte, splitting into lines ends a line at every
// CR, LF and CR LF and at nothing else, and no line starts with a mark.
#include "fuzz_check.h"
#include "platform/text_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace kelvo;

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char32_t ByteOrderMarkCharacter = 0xFEFF;

// The characters without the marks that start a line (the text's first or one after CR or LF).
std::u32string WithoutLineStartMarks(const std::u32string& characters) {
    std::u32string out;
    bool lineStart = true;
    for (const char32_t c : characters) {
        if (lineStart && c == ByteOrderMarkCharacter) continue;
        lineStart = c == U'\r' || c == U'\n';
        out += c;
    }
    return out;
}

std::u32string CodePoints(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t before = i;
        out += NextCodePoint(text, i);
        FUZZ_CHECK(i > before && i <= text.size());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string text = DecodeUtf8OrWindows1252(bytes);
    FUZZ_CHECK(DecodeUtf8OrWindows1252(text) == text);
    // The same characters, whether walked in the bytes or in the decoded text.
    const std::u32string characters = WithoutLineStartMarks(CodePoints(bytes));
    FUZZ_CHECK(CodePoints(text) == characters);
    for (const char32_t c : characters) FUZZ_CHECK(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF));

    const std::vector<std::string> lines = SplitLines(text);
    std::size_t lineEnds = 0;
    std::string withoutEnds;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++lineEnds;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            withoutEnds += text[i];
        }
    }
    const bool openLastLine = !text.empty() && text.back() != '\r' && text.back() != '\n';
    FUZZ_CHECK(lines.size() == lineEnds + (openLastLine ? 1 : 0));
    std::string joined;
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(!line.starts_with(ByteOrderMark));
        joined += line;
    }
    FUZZ_CHECK(joined == withoutEnds);
    return 0;
}
