// Outputs that are the run's inputs: the same file by any name, and a folder
// that holds one, are refused before anything is written.
#include "runtime/output_target.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "runtime/stop.hpp"
#include "scratch_folder.hpp"

namespace cov {
namespace {

using testing::ScratchFolder;

// The message of the stop `action` ends with, or "" when it ends normally.
template <class Action>
std::string refusal(Action action) {
  try {
    action();
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 2);
    return s.message();
  }
  return "";
}

TEST(OutputTarget, AnInputByAnyNameIsNoOutput) {
  ScratchFolder f;
  const std::string input = f.write("lib.boxer", "the input\n");
  f.write("other", "another file\n");
  ASSERT_EQ(symlink("lib.boxer", (f / "link").c_str()), 0);
  ASSERT_EQ(link(input.c_str(), (f / "hard").c_str()), 0);
  note_input(input, "lib.boxer");
  note_input(f / "missing", "missing");  // no file: nothing noted
  const std::string why = ": it is the input file lib.boxer; write the output to another file";
  EXPECT_EQ(refusal([&] { resolve_output(input, "lib.boxer"); }), "cannot write lib.boxer" + why);
  EXPECT_EQ(refusal([&] { resolve_output(f / "link", "link"); }), "cannot write link" + why);
  EXPECT_EQ(refusal([&] { resolve_output(f / "hard", "hard"); }), "cannot write hard" + why);
  EXPECT_EQ(refusal([&] { resolve_output(f / "other", "other"); }), "");
  EXPECT_EQ(refusal([&] { resolve_output(f / "missing", "missing"); }), "");
  // A target resolved before the input was noted, checked on its own.
  ScratchFolder g;
  const std::string later = g.write("later", "read later\n");
  const OutputTarget before = resolve_output(later, "later");
  note_input(later, "later");
  EXPECT_NE(refusal([&] { refuse_output_over_inputs(before); }), "");
  EXPECT_EQ(f.read("lib.boxer"), "the input\n");
}

TEST(OutputTarget, AFolderThatHoldsAnInputIsNoOutputFolder) {
  ScratchFolder f;
  std::filesystem::create_directories(f / "out/deep");
  std::filesystem::create_directories(f / "elsewhere");
  note_input(f.write("out/deep/input", "x\n"), "out/deep/input");
  const std::string why =
      ": it holds the input file out/deep/input; write the output to "
      "another folder";
  EXPECT_EQ(refusal([&] { refuse_folder_over_inputs(f / "out", "out"); }),
            "cannot write the folder out" + why);
  EXPECT_EQ(refusal([&] { refuse_folder_over_inputs(f / "out/deep", "out/deep"); }),
            "cannot write the folder out/deep" + why);
  EXPECT_EQ(refusal([&] { refuse_folder_over_inputs(f.path, "."); }),
            "cannot write the folder ." + why);
  EXPECT_EQ(refusal([&] { refuse_folder_over_inputs(f / "elsewhere", "elsewhere"); }), "");
  EXPECT_EQ(refusal([&] { refuse_folder_over_inputs(f / "new", "new"); }), "");
}

}  // namespace
}  // namespace cov
