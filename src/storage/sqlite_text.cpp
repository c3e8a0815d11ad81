/*
 * Turns the program's byte strings into UTF-8 and back, one pass each way: a byte of 0x80 or more
 * becomes two bytes, and ASCII stays as it is. Decoding undoes encoding for every input, but
 * encoding need not undo decoding, which also lets through text that the encoder never makes.
 */
#include "storage/sqlite_text.h"

namespace qg {

std::string bytesToSqliteText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t plainStart = 0;  // the run of ASCII bytes not copied yet goes over in one append
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto code = static_cast<unsigned char>(bytes[i]);
        if (code < 0x80) continue;
        text.append(bytes, plainStart, i - plainStart);
        // For 0xE9 the top two bits give 0xC0 | 3 = 0xC3, the low six 0x80 | 0x29 = 0xA9.
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
        plainStart = i + 1;
    }
    // After a last byte of 0x80 or more, plainStart equals the size and this adds nothing.
    text.append(bytes, plainStart);
    return text;
}

std::string sqliteTextToBytes(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Only the leads C2 and C3 encode 0x80 to 0xFF; one at the very end, or without a
        // continuation byte after it, is copied alone.
        const bool twoByteLatin1 = (lead == 0xC2 || lead == 0xC3) && i + 1 < text.size() &&
                                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80;
        if (twoByteLatin1) {
            bytes +=
                static_cast<char>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            ++i;
        } else {
            bytes += text[i];
        }
    }
    return bytes;
}

}  // namespace qg
