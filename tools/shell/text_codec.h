// The shell's encoding boundary. The module's texts are bytes; the shell's
// side (terminal, scripts, dump and DOT files) is either the same bytes or,
// with --encoding cp1251, UTF-8 converted to and from Windows-1251 at the
// module's edge. The conversion is one-to-one on all 256 bytes (the unused
// byte 0x98 maps to U+0098), so a dump read back gives the same bytes.
#ifndef KORVO_TOOLS_SHELL_TEXT_CODEC_H_
#define KORVO_TOOLS_SHELL_TEXT_CODEC_H_

#include <optional>
#include <string>
#include <string_view>

namespace korvo::shell {

enum class Encoding { kBytes, kCp1251 };

// Parses an --encoding value: "bytes" or "cp1251".
std::optional<Encoding> parseEncoding(std::string_view name);

class TextCodec {
 public:
  explicit TextCodec(Encoding encoding = Encoding::kBytes) : encoding_(encoding) {}

  Encoding encoding() const { return encoding_; }

  // A module text as the shell shows or writes it.
  std::string toShell(std::string_view moduleText) const;

  // A text of the shell's side as module bytes. Fails, with `*error` set,
  // when the text is not valid UTF-8 or holds a character that Windows-1251
  // lacks (cp1251 only; bytes always succeed).
  [[nodiscard]] bool toModule(std::string_view shellText, std::string* moduleText,
                              std::string* error) const;

 private:
  Encoding encoding_;
};

// The text as UTF-8 with every byte that is not part of a valid UTF-8
// sequence, and every control byte, written as the four characters \xHH.
std::string visibleUtf8(std::string_view text);

// Appends `byte` as the four characters \xHH.
void appendHexEscape(std::string& out, unsigned char byte);

// True when `text` is valid UTF-8 (all ASCII included).
bool isUtf8(std::string_view text);

}  // namespace korvo::shell

#endif  // KORVO_TOOLS_SHELL_TEXT_CODEC_H_
