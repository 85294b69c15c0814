// covprobe run as a process, the way users run it: exit statuses, the stop
// message on standard error after the listing, and the bundled examples.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace {

using cov::testing::run_program;
using cov::testing::source_file;

// Each test hands run_program a deck and, except where the covariance file must be missing, the
// text of that file, then checks what the process leaves behind: exit status, standard error and
// listing. Listing checks mostly pick out lines by prefix with lines_starting, since whole
// listings are compared in the driver tests. This BOXER text is loaded once, during static
// initialisation, and is const, so the tests that share it cannot affect one another.
const std::string kBoxer = source_file("examples/probe/boxer/cova.lib");

// The lines of a listing that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& listing, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(listing);
  // getline drops the newline but keeps trailing blanks, so expected lines must carry them too.
  // Searching backwards from position 0 can match only at the start of the line, so the prefix
  // must include the listing's leading blank.
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) found.push_back(line);
  return found;
}

TEST(CovprobeProgram, NormalEndHasStatusZeroAndNothingOnStandardError) {
  auto run = run_program(COVPROBE, source_file("examples/probe/boxer/deck"), kBoxer);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

TEST(CovprobeProgram, TextStopShowsItsTextAndEndsWithStatusOne) {
  auto run = run_program(COVPROBE, "T\n4 0 1 0\n9228 26056.0 1\n", kBoxer);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "INPUT ERROR: Either MATD or ZA should be given, not both\n");
  // The listing written before the stop reaches standard output.
  EXPECT_EQ(lines_starting(run.listing, " NOTE:").size(), 1u);
}

TEST(CovprobeProgram, TooManyReactionsEndWithStatus103) {
  // The repeat count 101*1 supplies reaction 1 a hundred and one times, the smallest count above
  // the limit of 100.
  std::string deck = "T\n4 0 101 0\n9228 0.0 101*1\n";
  auto run = run_program(COVPROBE, deck, kBoxer);
  EXPECT_EQ(run.status, 103);
  // The code comes first on a line of its own, then the listing's two message lines joined into
  // one without the leading blank.
  EXPECT_EQ(run.errors, "103\nnumber of MT/MT2 exceeded. maxmt=   100   NCAS=   101\n");
  EXPECT_EQ(lines_starting(run.listing, " maxmt="),
            std::vector<std::string>{" maxmt=   100   NCAS=   101"});
}

// A stop without text: standard error shows the listing's error line.
TEST(CovprobeProgram, BoxNotFoundEndsWithStatusOneAndTheListingsErrorLine) {
  auto run = run_program(COVPROBE, "T\n4 0 1 0\n9228 0.0 999\n", kBoxer);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors,
            "***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,MT1 =    3 9228  999 9228  999\n");
  EXPECT_EQ(lines_starting(run.listing, " ***ERROR IN BOXR***").size(), 1u);
}

TEST(CovprobeProgram, MissingCovarianceFileIsAnInputOutputFailure) {
  // With no third argument there is no covariance file. It is opened before the title is written,
  // hence the empty listing; status 2 sets this apart from the input errors, which end with 1.
  auto run = run_program(COVPROBE, "T\n4 0 1 0\n9228 0.0 1\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.errors.find("cova.lib"), std::string::npos) << run.errors;
  EXPECT_EQ(run.listing, "");
}

// The examples show one matrix of every kind.
TEST(CovprobeProgram, BoxerExampleShowsEveryClassification) {
  auto run = run_program(COVPROBE, source_file("examples/probe/boxer/deck"), kBoxer);
  // Comparing whole vectors fixes the order and number of the verdicts as well as their wording.
  EXPECT_EQ(lines_starting(run.listing, " This matrix"),
            (std::vector<std::string>{
                " This matrix is Positive Definite",
                " This matrix is Positive ",
                " This matrix is Negative Definite",
                " This matrix is Negative ",
                " This matrix is Indefinite ",
                " This matrix is unreal because the correlation coefficients above are higher "
                "than 1",
            }));
}

TEST(CovprobeProgram, CoverxExampleShowsEveryClassification) {
  auto run = run_program(COVPROBE, source_file("examples/probe/coverx/deck"),
                         source_file("examples/probe/coverx/cova.lib"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(lines_starting(run.listing, " This matrix"),
            (std::vector<std::string>{
                " This matrix is Positive Definite",
                " This matrix is Positive ",
                " This matrix is Negative Definite",
                " This matrix is Negative ",
                " This matrix is Indefinite ",
                " This matrix is unreal because the correlation coefficients above are higher "
                "than 1",
                " This matrix could not be classified",
            }));
}

TEST(CovprobeProgram, CoverxExampleByZaSkipsTheReactionWithoutMatrix) {
  auto run = run_program(COVPROBE, source_file("examples/probe/coverx/deck-za"),
                         source_file("examples/probe/coverx/cova.lib"));
  EXPECT_EQ(run.status, 0);
  // The heading is written before the matrix is looked up, so a skipped reaction still has one:
  // two headings, but one skip line below.
  EXPECT_EQ(lines_starting(run.listing, " RELATIVE COVARIANCE"),
            (std::vector<std::string>{" RELATIVE COVARIANCE ( MAT- 26056  , MT   1/MT   1 )",
                                      " RELATIVE COVARIANCE ( MAT- 26056  , MT 102/MT 102 )"}));
  EXPECT_EQ(lines_starting(run.listing, " *** NO MATRIX").size(), 1u);
}

}  // namespace
