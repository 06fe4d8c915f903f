// Whirlpool-0 against the vectors published with the original submission.
#include "foundation/crypto/Whirlpool0.h"

#include <gtest/gtest.h>

namespace {

struct Vector
{
    // Holds raw bytes, while the digest is kept as hex text.
    QByteArray message;
    const char *digest;
};

TEST(Whirlpool0, MatchesPublishedVectors)
{
    // Whirlpool works on 64-byte blocks and appends at least 33 bytes of padding and length, so up
    // to 31 bytes fit in one block. The first four messages do; the 62-byte alphabet and the
    // 43-byte sentence spill their padding into a second block, and the 80-byte digits fill a
    // block with data alone.
    const Vector vectors[] = {
        {"", "b3e1ab6eaf640a34f784593f2074416accd3b8e62c620175fca0997b1ba2347339aa0d79e754c308209ea"
             "36811dfa40c1c32f1a2b9004725d987d3635165d3c8"},
        {"a", "f4b620445ae62431dbd6dbcec64d2a3031cd2f48df5e755f30b3d069929ed4b4eda0ae65441bc867460"
              "21fb7f2167f84d67566efaba003f0abb67a42a2ce5b13"},
        {"abc", "54ee18b0bbd4dd38a211699f2829793156e5842df502a2a25995c6c541f28cc050ff57d4af772dee7c"
                "edcc4c34c3b8ec06446c6657f2f36c2c06464399879b86"},
        {"message digest", "29e158ba336ce7f930115178a6c86019f0f413adb283d8f0798af06ca0a06d6d6f295a3"
                           "33b1c24bda2f429ac918a3748aef90f7a2c8bfb084d5f979cf4e7b2b5"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "cae4175f09753de84974cfa968621092fe41ee9de913919c2b452e6cb424056721d640e563f628f29dd3bd003"
         "0837ae4ac14aa17308505a92e5f7a92f112be75"},
        {QByteArray("1234567890").repeated(8),
         "e5965b4565b041a0d459610e5e48e944c4830cd16feba02d9d263e7da8de6a6b88966709bf28a5328d928312e"
         "7a172da4cff72fe6de02277dae4b1dba49689a2"},
        {"The quick brown fox jumps over the lazy dog",
         "4f8f5cb531e3d49a61cf417cd133792ccfa501fd8da53ee368fed20e5fe0248c3a0b64f98a6533cee1da614c3"
         "a8ddec791ff05fee6d971d57c1348320f4eb42d"},
    };
    // toHex() writes lowercase without separators, so the expected digests must be written the
    // same way.
    for (const auto &v : vectors)
        EXPECT_EQ(Whirlpool0Digest(v.message).toHex(), QByteArray(v.digest))
            << v.message.constData();
}

} // namespace
