// The converter against the fuzzer's reference decoder, on the fuzzing corpus, on every input the
// fuzzer ever found at fault, and on a few thousand inputs built from the format's tokens in every
// form a text may have.

#include "fuzz/DumpDifferential.h"
#include "tests/support/TextForms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace vorel {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".md")
            files.push_back(entry.path());
    return files;
}

std::string difference(const std::string& input) {
    return fuzz::differenceOn(reinterpret_cast<const std::uint8_t*>(input.data()), input.size(),
                              fuzz::Thoroughness::Full);
}

class FuzzInputs : public ::testing::TestWithParam<const char*> {};

TEST_P(FuzzInputs, AgreeWithTheReference) {
    const std::vector<fs::path> files = filesIn(fs::path(VOREL_FUZZ_FOLDER) / GetParam());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        std::ifstream in(file, std::ios::binary);
        const std::string input(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(difference(input), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, FuzzInputs, ::testing::Values("corpus", "regressions"),
                         [](const auto& info) { return std::string(info.param); });

// Inputs strung together from what the format is made of, so that almost every one holds valid
// lines next to broken ones, marks and CRs at random places.
TEST(ReferenceDifferential, AgreesOnInputsOfFormatTokens) {
    const std::string pairs = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
    const std::vector<std::string> tokens = {pairs,
                                             pairs + "  ................",
                                             "STE",
                                             "STEP",
                                             "ste",
                                             "\n",
                                             "\r\n",
                                             "\r",
                                             "\x1A",
                                             " ",
                                             "\t",
                                             "0",
                                             "f",
                                             "G",
                                             "a0 ",
                                             pairs.substr(0, 46),
                                             std::string(1, '\0'),
                                             "000102030405060708090A0B0C0D0E0F10111213141516",
                                             "00-01",
                                             std::string(50, ' '),
                                             "STA",
                                             "\xEF\xBB\xBF",
                                             "\xFF\xFE",
                                             "\xFE\xFF",
                                             "\x01\x41"};
    std::mt19937 random(20240611u); // a fixed start: the same inputs on every run
    for (int round = 0; round < 3000; ++round) {
        std::string input(1, static_cast<char>(random() & 0xFF));
        const int count = static_cast<int>(random() % 24);
        std::string text;
        for (int i = 0; i < count; ++i)
            text += tokens[random() % tokens.size()];
        // Now and then the same text as UTF-16, or with CR line ends.
        switch (round % 8) {
        case 1:
            text = test::utf16(text, test::ByteOrder::Little);
            break;
        case 2:
            text = test::utf16(text, test::ByteOrder::Big);
            break;
        case 3:
            text = test::withCrLineEnds(text);
            break;
        }
        input += text;
        const std::string found = difference(input);
        ASSERT_EQ(found, "") << "round " << round;
    }
}

} // namespace
} // namespace vorel
