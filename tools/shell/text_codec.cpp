/*
 * Converts between Windows-1251 and UTF-8, going through the Unicode number of each character, and
 * writes unprintable or broken bytes as \xHH. toModule(), visibleUtf8() and isUtf8() share
 * decodeUtf8() and differ in what they do when it refuses: the first fails and names the byte, the
 * second escapes that byte and goes on, the third returns false. With Encoding::kBytes the codec
 * copies text unchanged in both directions.
 */
#include "shell/text_codec.h"

#include <array>
#include <cstdint>

namespace korvo::shell {
namespace {

// Windows-1251 bytes 0x80 to 0xBF as Unicode; 0xC0 to 0xFF are U+0410 to
// U+044F in order.
constexpr std::array<char32_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t cp1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte < 0xC0) return kCp1251High[byte - 0x80];
  // 0xE0 gives 0x0410 + 0x20 = U+0430.
  return 0x0410 + (byte - 0xC0);
}

std::optional<unsigned char> unicodeToCp1251(char32_t code) {
  if (code < 0x80) return static_cast<unsigned char>(code);
  if (code >= 0x0410 && code <= 0x044F) return static_cast<unsigned char>(0xC0 + (code - 0x0410));
  // The rest have no formula, so the table is searched backwards from value to index: U+0401
  // stands at index 40, which gives 0x80 + 40 = 0xA8.
  for (std::size_t i = 0; i < kCp1251High.size(); ++i) {
    if (kCp1251High[i] == code) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// The first byte tells the length and each later one carries six bits: U+0416 becomes 0xC0 | 0x10
// and 0x80 | 0x16, the bytes D0 96.
void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at `text[*at]`, moving `*at` past it. Rejects
// overlong forms, surrogates and values above U+10FFFF.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t* at) {
  // The caller must make sure that `*at` is inside the text. `*at` moves only on success.
  const auto lead = static_cast<unsigned char>(text[*at]);
  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++*at;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    // `minimum` is the smallest value that needs this length. C1 81 would decode to 0x41, which is
    // below 0x80 and fits one byte, so the check at the end refuses it.
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    // A continuation byte (0x80 to 0xBF) or 0xF8 and above cannot start a sequence.
    return std::nullopt;
  }
  // The sequence is cut off by the end of the text; checked here so that the loop does not read
  // past it.
  if (text.size() - *at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[*at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  *at += length;
  return code;
}

}  // namespace

void appendHexEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0xF]);
}

std::optional<Encoding> parseEncoding(std::string_view name) {
  if (name == "bytes") return Encoding::kBytes;
  // Names must match exactly, in lower case.
  if (name == "cp1251") return Encoding::kCp1251;
  return std::nullopt;
}

std::string TextCodec::toShell(std::string_view moduleText) const {
  if (encoding_ == Encoding::kBytes) return std::string(moduleText);
  std::string out;
  // Two bytes suit Cyrillic letters; a few characters, such as U+20AC, need three, and the string
  // then grows by itself. No byte can fail here, as each has a Unicode value.
  out.reserve(moduleText.size() * 2);
  for (char c : moduleText) appendUtf8(out, cp1251ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

bool TextCodec::toModule(std::string_view shellText, std::string* moduleText,
                         std::string* error) const {
  if (encoding_ == Encoding::kBytes) {
    moduleText->assign(shellText);
    return true;
  }
  // Collected apart, so that `*moduleText` is untouched when a later character fails.
  std::string out;
  out.reserve(shellText.size());
  std::size_t at = 0;
  while (at < shellText.size()) {
    // decodeUtf8() moves `at` on, while the messages need the place where the character began,
    // counted from 1.
    const std::size_t start = at;
    std::optional<char32_t> code = decodeUtf8(shellText, &at);
    if (!code) {
      *error = "the text is not valid UTF-8 (byte " + std::to_string(start + 1) + ")";
      return false;
    }
    std::optional<unsigned char> byte = unicodeToCp1251(*code);
    // Valid UTF-8 can still lie outside Windows-1251, as U+4E2D does.
    if (!byte) {
      *error = "the character at byte " + std::to_string(start + 1) + " has no Windows-1251 form";
      return false;
    }
    out.push_back(static_cast<char>(*byte));
  }
  *moduleText = std::move(out);
  return true;
}

std::string visibleUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // Tabs and line breaks are escaped too, so the result stays on one line.
    if (byte < 0x20 || byte == 0x7F) {
      appendHexEscape(out, byte);
      ++at;
      continue;
    }
    const std::size_t start = at;
    if (decodeUtf8(text, &at)) {
      out.append(text.substr(start, at - start));
    } else {
      appendHexEscape(out, byte);
      // Only the first byte of a broken sequence is given up and reading resumes right after it:
      // D0 followed by "A" gives "\xD0A", with the letter kept.
      at = start + 1;
    }
  }
  return out;
}

bool isUtf8(std::string_view text) {
  // Each success moves `at` by at least one byte, so the loop ends; an empty text counts as valid.
  for (std::size_t at = 0; at < text.size();) {
    if (!decodeUtf8(text, &at)) return false;
  }
  return true;
}

}  // namespace korvo::shell
