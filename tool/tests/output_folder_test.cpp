// The export's folder: written all or nothing, what it may replace, and that
// neither a renamed folder nor a planted link misdirects it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/stop.hpp"
#include "runtime/temporary_files.hpp"
#include "scratch_folder.hpp"
#include "tool/export.hpp"
#include "tool/output_file.hpp"

namespace cov::tool {
namespace {

namespace fs = std::filesystem;
using Scratch = cov::testing::ScratchFolder;

// An earlier export of the first layout: its index began with the header.
void make_earlier_export(const Scratch& s, const std::string& folder) {
  fs::create_directories(s / folder);
  s.write(folder + "/index.csv", "case,MAT,MT,MAT1,MT1,row_std,row_std_from\n1,2631,1,2631,1\n");
  s.write(folder + "/case1_2631_1_2631_1_rowstd.npy", "old");
  s.write(folder + "/groups.npy", "old");
}

std::string refusal(const std::function<void()>& run) {
  try {
    run();
  } catch (const Stop& stop) {
    EXPECT_EQ(stop.exit_status(), 2);
    return stop.message();
  }
  return "no stop";
}

void write_two(const std::string& folder) {
  OutputFolder out(folder, earlier_export());
  out.write("groups.npy", "new");
  out.write("index.csv", std::string(kExportLayout) + "\n");
  out.commit();
}

TEST(OutputFolder, NewEmptyOrAnEarlierExportWhichIsReplacedWhole) {
  Scratch s;
  // New, with the folders above it.
  write_two(s / "a/b/out");
  EXPECT_EQ(s.read("a/b/out/groups.npy"), "new");
  // Empty.
  fs::create_directories(s / "empty");
  write_two(s / "empty");
  EXPECT_EQ(s.read("empty/groups.npy"), "new");
  // An earlier export: nothing of it is left beside the new files.
  make_earlier_export(s, "earlier");
  write_two(s / "earlier/");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(s / "earlier")) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"groups.npy", "index.csv"}));
  // No fresh or earlier folder is left beside them.
  EXPECT_EQ(s.names(), (std::vector<std::string>{"a", "earlier", "empty"}));
}

TEST(OutputFolder, AnythingElseIsRefusedAndStaysAsItWas) {
  Scratch s;
  s.write("file", "mine");
  EXPECT_EQ(refusal([&] { write_two(s / "file"); }),
            "cannot write into " + s / "file" + ": it is not a folder");
  // A folder of the user's own files.
  fs::create_directories(s / "mine");
  s.write("mine/notes.txt", "mine");
  EXPECT_EQ(refusal([&] { write_two(s / "mine"); }),
            "cannot write into " + s / "mine" +
                ": it holds notes.txt, which no earlier export wrote (an export replaces an "
                "empty folder or an earlier export whole); name a new or empty folder");
  EXPECT_EQ(s.read("mine/notes.txt"), "mine");
  // Files of an export's names, but no index of one.
  fs::create_directories(s / "noindex");
  s.write("noindex/groups.npy", "mine");
  EXPECT_NE(refusal([&] { write_two(s / "noindex"); }).find("no index.csv of an earlier export"),
            std::string::npos);
  // An earlier export with a link planted in it: refused, the link's target
  // untouched.
  make_earlier_export(s, "planted");
  s.write("precious", "keep");
  fs::remove(s / "planted/groups.npy");
  fs::create_symlink(s / "precious", s / "planted/groups.npy");
  EXPECT_NE(refusal([&] { write_two(s / "planted"); }).find("it holds groups.npy"),
            std::string::npos);
  EXPECT_EQ(s.read("precious"), "keep");
  EXPECT_TRUE(fs::is_symlink(s / "planted/groups.npy"));
  EXPECT_EQ(s.names(),
            (std::vector<std::string>{"file", "mine", "noindex", "planted", "precious"}));
}

TEST(OutputFolder, ALinkNamedAsTheFolderLeadsToTheFolderReplaced) {
  Scratch s;
  make_earlier_export(s, "real");
  fs::create_symlink(s / "real", s / "link");
  write_two(s / "link");
  EXPECT_TRUE(fs::is_symlink(s / "link"));
  EXPECT_EQ(s.read("real/groups.npy"), "new");
  EXPECT_FALSE(s.has("real/case1_2631_1_2631_1_rowstd.npy"));
}

TEST(OutputFolder, AFailedOrStoppedOutputLeavesNothingWhereverItsFolderWent) {
  Scratch s;
  make_earlier_export(s, "out");
  {
    // Not committed: the earlier export stays, nothing else is left.
    OutputFolder out(s / "out", earlier_export());
    out.write("groups.npy", "new");
  }
  EXPECT_EQ(s.read("out/groups.npy"), "old");
  EXPECT_EQ(s.names(), (std::vector<std::string>{"out"}));
  {
    // The fresh folder renamed away meanwhile: its files go all the same.
    OutputFolder out(s / "out", earlier_export());
    out.write("groups.npy", "new");
    std::string fresh;
    for (const std::string& name : s.names()) {
      if (name != "out") fresh = name;
    }
    ASSERT_EQ(fresh.rfind(".out.covtool-", 0), 0u) << fresh;
    fs::create_directories(s / "elsewhere");
    fs::rename(s / fresh, s / "elsewhere/moved");
    out.write("index.csv", "new");
  }
  EXPECT_TRUE(fs::is_empty(s / "elsewhere/moved"));
  {
    // What a signal's handler removes: every file, then the folder.
    OutputFolder out(s / "out", earlier_export());
    out.write("groups.npy", "new");
    out.write("index.csv", "new");
    remove_temporaries_now();
    EXPECT_EQ(s.names(), (std::vector<std::string>{"elsewhere", "out"}));
  }
  EXPECT_EQ(s.read("out/groups.npy"), "old");
}

TEST(OutputFolder, BlocksOfZerosLeftAsHolesReadBackAsZeros) {
  Scratch s;
  OutputFolder out(s / "out", earlier_export());
  // Zero blocks of 64 KiB at the start, in the middle and at the end, a
  // block with one byte set, a short last block, and a body of zeros only.
  std::string body(5 * 65536 + 100, '\0');
  body[2 * 65536 + 7] = 'x';
  body[3 * 65536] = 'y';
  std::string zeros(3 * 65536, '\0');
  const std::string head = "HEAD";
  out.write_with_holes("a.npy", head, body);
  out.write_with_holes("b.npy", head, zeros);
  out.write_with_holes("c.npy", {}, {});
  out.write("index.csv", std::string(kExportLayout) + "\n");
  out.commit();
  EXPECT_EQ(s.read("out/a.npy"), head + body);
  EXPECT_EQ(s.read("out/b.npy"), head + zeros);
  EXPECT_EQ(s.read("out/c.npy"), "");
}

}  // namespace
}  // namespace cov::tool
