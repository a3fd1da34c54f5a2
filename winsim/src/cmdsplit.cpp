/*
 * Walks the raw command line once, byte by byte, keeping two flags: whether an argument has begun
 * and whether it is inside quotes. Blanks outside quotes end an argument only if one has begun, so
 * runs of blanks give no empty arguments, while a bare pair of quotes starts one and so yields an
 * empty argument. A run of backslashes is counted whole and resolved only once the byte after it
 * is seen.
 */
#include "cmdsplit.h"

#include <winsim/win32.h>

namespace winsim {

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    bool inQuotes = false;
    const size_t n = commandLine.size();
    for (size_t i = 0; i < n;) {
        const char c = commandLine[i];
        if (!inQuotes && (c == ' ' || c == '\t')) {
            if (inArgument) {
                args.push_back(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        // A double-byte character is taken whole: its second byte may be 0x5C and is no backslash.
        if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < n) {
            current.append(commandLine, i, 2);
            i += 2;
            continue;
        }
        if (c == '\\') {
            size_t count = 0;
            while (i < n && commandLine[i] == '\\') {
                ++count;
                ++i;
            }
            // Example: the text a\\\"b has three backslashes before the quote, so one backslash
            // and a literal quote are kept, giving a\"b as one argument.
            if (i < n && commandLine[i] == '"') {
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                // Backslashes not followed by a quote stay as they are, so \\server\share keeps
                // both leading backslashes.
                current.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (inQuotes && i + 1 < n && commandLine[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // An argument still open at the end is kept, even when its quotes were never closed.
    if (inArgument) args.push_back(current);
    return args;
}

}  // namespace winsim
