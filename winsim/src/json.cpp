/*
 * Turns UTF-8 text into quoted JSON string literals and appends finished records to a file, one
 * line each; the text is escaped here, and the line is opened, written and closed per record.
 */
#include "json.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace winsim {

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

void AppendRecord(const std::string& path, const std::string& jsonObject) {
    // O_APPEND puts every write at the file's current end.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0) return;
    const std::string line = jsonObject + "\n";
    const ssize_t written = write(fd, line.data(), line.size());
    (void)written;  // a machine folder that cannot be written keeps no record
    close(fd);
}

}  // namespace winsim
