// Memory cards outlive the program: a guest's card file written in one run
// of the headless runner is there for the next, in the default card files
// of the working directory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/paths.h"
#include "support/runner.h"

namespace {

TEST(MemcardRuns, ACardWrittenInOneRunIsReadInTheNext)
{
    const std::string dir = makeTempDir("card-runs");
    const std::string args = "--iop " + guestProgram("iop", "card_note") + " " + guestProgram("ee", "toolchain_hello");
    struct stat st;
    ASSERT_NE(stat((dir + "/Memcards").c_str(), &st), 0) << "a fresh working directory";

    RunnerResult first = runRunner(args, "cd '" + dir + "' &&");
    EXPECT_EQ(first.status, 0) << first.out;
    expectLines(first.out, {"card note written: 24", "hello"});
    ASSERT_EQ(stat((dir + "/Memcards/Mcd001.mcr").c_str(), &st), 0) << first.out;
    EXPECT_EQ(st.st_size, 131072);

    RunnerResult second = runRunner(args, "cd '" + dir + "' &&");
    EXPECT_EQ(second.status, 0) << second.out;
    expectLines(second.out, {"card note found: a note kept on the card", "hello"});
    EXPECT_EQ(second.out.find("card note written"), std::string::npos) << second.out;
}

} // namespace
