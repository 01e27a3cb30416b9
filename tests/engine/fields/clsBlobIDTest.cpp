/*
 * Checks that a blob id is stored as eight bytes, least significant first, by writing one file,
 * looking at its raw bytes and reading it back.
 */
#include "clsBlobID.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace ortanis;
using quilbase::clsFile;
using quilbase::clsString;

TEST(clsBlobID, EightBytesLeastSignificantFirst)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("blobid-" + std::to_string(::getpid()));
    clsBlobID blob;
    EXPECT_EQ(blob.id, 0u);
    EXPECT_EQ(blob.GetSize(), 8);

    clsFile closed;
    EXPECT_FALSE(blob.WriteToFile(closed));
    blob.id = 7;
    EXPECT_FALSE(blob.ReadFromFile(closed));
    EXPECT_EQ(blob.id, 7u); // a closed file leaves the id as it was

    clsFile out;
    ASSERT_TRUE(out.Open(clsString(path.c_str()), "wb"));
    // 258 is 1 * 256 + 2, hence the bytes 02 01 and six zeros.
    blob.id = 258;
    EXPECT_TRUE(blob.WriteToFile(out));
    // These five bytes make the second read come up short, which resets the id to 0, whereas a
    // closed file leaves it alone.
    out.Write("\x01\x02\x03\x04\x05", 5);
    out.Close();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\x01\x00\x00\x00\x00\x00\x00", 8));

    clsFile back;
    ASSERT_TRUE(back.Open(clsString(path.c_str()), "rb"));
    clsBlobID read;
    EXPECT_TRUE(read.ReadFromFile(back));
    EXPECT_EQ(read.id, 258u);
    EXPECT_FALSE(read.ReadFromFile(back)); // only 5 bytes left
    EXPECT_EQ(read.id, 0u);
    std::filesystem::remove(path);
}
