// The machine's records (one JSON object a line) are written with this.
#pragma once

#include <string>

namespace winsim {

// UTF-8 text as a JSON string literal, quotes included.
std::string JsonString(const std::string& utf8);
// Appends one record (a JSON object) as a line to a file of the machine, in one write so that
// processes writing at the same time never interleave.
void AppendRecord(const std::string& path, const std::string& jsonObject);

}  // namespace winsim
