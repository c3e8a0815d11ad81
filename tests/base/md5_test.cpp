#include "base/md5.h"

#include <gtest/gtest.h>

namespace qg {
namespace {

// RFC 1321's test suite, and a text of bytes above 127.
TEST(Md5, Digests) {
    struct Case {
        std::string text;
        const char* hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("\xff\x00", 2), "e0e8bfafbb0689563b2fba789c97b3cc"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5Hex(c.text), c.hex) << c.text;
}

}  // namespace
}  // namespace qg
