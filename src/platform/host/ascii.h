// Upper case the way every typed name, reply and key is taken: only the
// ASCII letters a to z change; the code page's other letters, and the scan
// code of an extended key that happens to fall on a letter, change with
// them or stay as they are by the same rule.
#pragma once

#include <string>
#include <string_view>

namespace quazmir {

constexpr char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = UpperAscii(c);
  return result;
}

}  // namespace quazmir
