// The machine's records (one JSON object a line) are written with this.
#pragma once

#include <string>

namespace winsim {

// UTF-8 text as a JSON string literal, quotes included.
std::string JsonString(const std::string& utf8);

}  // namespace winsim
