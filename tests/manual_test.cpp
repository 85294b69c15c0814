// Every deck printed in the user's manual (docs/*.md) is run, and every
// output the manual shows is checked against what the program prints, so the
// manual cannot drift from the programs.
//
// The manual marks its runnable blocks with HTML comments, each directly
// followed by a fenced code block:
//   <!-- run PROGRAM: NAME [cova.lib=PATH|@FILE] [folder=F] [status=N] [args=A,B] -->
//       the block is the deck on standard input; every attribute whose name
//       has a dot (cova.lib=, fe56.boxer=) puts that file into the folder
//       first, from PATH or from the file block FILE; PATH is relative to the
//       top of the source tree (the examples folder is installed beside the
//       manual); runs with the same folder run in order in one folder. For
//       covtool the block is the command line itself ("covtool info FILE"),
//       and standard input is empty
//   <!-- output NAME: listing|errors|FILE -->
//       lines that the run's standard output, standard error or file FILE
//       holds; a line "..." separates parts that must appear in this order
//   <!-- file NAME -->  the block is a file that a run can take as @NAME
// and, without a block:
//   <!-- size NAME: FILE BYTES -->  (BYTES * : the file exists and is not empty)
// The manual pages (docs/man/*.1.in) mark a deck with the comment line
//   .\" run PROGRAM: NAME [...]
// before the .nf/.fi block that prints it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace cov::testing {
namespace {

namespace fs = std::filesystem;

constexpr long long kAnySize = -2;  // a size check that only wants a file that is not empty

struct Expected {
  std::string target;  // listing, errors or a file name
  std::string lines;   // the block, or empty for a size
  long long bytes = -1;
  std::string where;
};

struct DeckRun {
  std::string name, program, deck, where;
  // Files put into the folder before the run: name, then a source file (or,
  // after "=", the content itself).
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> args;
  int status = 0;
  std::vector<Expected> expected;
};

// The runs that share one folder, in the order of the manual.
struct Chain {
  std::string name;
  std::vector<DeckRun> runs;
};

void PrintTo(const Chain& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string without_trailing_blanks(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::map<std::string, std::string> attributes(const std::string& text) {
  std::map<std::string, std::string> a;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    auto eq = word.find('=');
    a[word.substr(0, eq)] = eq == std::string::npos ? "" : word.substr(eq + 1);
  }
  return a;
}

// "<!-- KIND HEAD -->" with KIND one of run, output, size, file.
bool directive(const std::string& line, std::string& kind, std::string& head) {
  const std::string open = "<!-- ", close = " -->";
  if (line.rfind(open, 0) != 0 || line.size() < open.size() + close.size() ||
      line.compare(line.size() - close.size(), close.size(), close) != 0) {
    return false;
  }
  std::string inside = line.substr(open.size(), line.size() - open.size() - close.size());
  std::size_t blank = inside.find(' ');
  kind = inside.substr(0, blank);
  head = blank == std::string::npos ? "" : inside.substr(blank + 1);
  return kind == "run" || kind == "output" || kind == "size" || kind == "file";
}

class Manual {
 public:
  Manual() {
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator(fs::path(COV_SOURCE_DIR) / "docs")) {
      if (e.path().extension() == ".md") pages.push_back(e.path());
    }
    std::sort(pages.begin(), pages.end());
    for (const auto& page : pages) read_page(page);
    for (const auto& e : fs::directory_iterator(fs::path(COV_SOURCE_DIR) / "docs" / "man")) {
      if (e.path().extension() == ".in") read_man_page(e.path());
    }
    attach_outputs();
  }

  std::vector<Chain> chains;
  std::vector<std::string> faults;  // directives that make no sense

 private:
  struct Pending {
    std::string where, kind, head;
  };

  void read_page(const fs::path& page) {
    std::vector<std::string> lines = lines_of(read_file(page.string()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string kind, head;
      if (!directive(lines[i], kind, head)) continue;
      Pending d{page.filename().string() + ":" + std::to_string(i + 1), kind, head};
      if (d.kind == "size") {
        handle(d, "");
        continue;
      }
      std::size_t open = i + 1;
      while (open < lines.size() && lines[open].empty()) ++open;
      if (open >= lines.size() || lines[open].rfind("```", 0) != 0) {
        faults.push_back(d.where + ": no code block after the directive");
        continue;
      }
      std::string block;
      std::size_t k = open + 1;
      for (; k < lines.size() && lines[k].rfind("```", 0) != 0; ++k) block += lines[k] + "\n";
      handle(d, block);
      i = k;
    }
  }

  // A deck in a manual page: the lines of the .nf/.fi block after the
  // directive, with the escapes of roff undone.
  void read_man_page(const fs::path& page) {
    std::vector<std::string> lines = lines_of(read_file(page.string()));
    const std::string marker = ".\\\" run ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(marker, 0) != 0) continue;
      Pending d{page.filename().string() + ":" + std::to_string(i + 1), "run",
                lines[i].substr(marker.size())};
      std::string deck;
      std::size_t k = i + 1;
      if (k >= lines.size() || lines[k] != ".nf") {
        faults.push_back(d.where + ": no .nf block after the directive");
        continue;
      }
      for (++k; k < lines.size() && lines[k] != ".fi"; ++k) {
        if (lines[k].rfind('.', 0) == 0) continue;  // .RS, .RE
        deck += unescaped(lines[k]) + "\n";
      }
      handle(d, deck);
      i = k;
    }
  }

  static std::string unescaped(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        out += line[++i] == 'e' ? '\\' : line[i];  // \- is a minus, \e a backslash
      } else {
        out += line[i];
      }
    }
    return out;
  }

  void handle(const Pending& d, const std::string& block) {
    auto colon = d.head.find(':');
    if (d.kind == "file") {
      files_[d.head] = block;
      return;
    }
    if (colon == std::string::npos) {
      faults.push_back(d.where + ": no ':' in the directive");
      return;
    }
    std::string left = d.head.substr(0, colon), right = d.head.substr(colon + 1);
    if (d.kind == "run") {
      auto a = attributes(right);
      DeckRun r;
      r.where = d.where;
      r.program = left;
      std::istringstream words(right);
      words >> r.name;
      r.deck = block;
      if (r.program == "covtool") {
        // The block is the command line; its words after the program are the arguments.
        std::istringstream command(block.substr(0, block.find('\n')));
        std::string word;
        command >> word;
        if (word != "covtool") faults.push_back(d.where + ": a covtool block starts with covtool");
        while (command >> word) r.args.push_back(word);
        r.deck.clear();
      }
      if (a.count("status")) r.status = std::stoi(a["status"]);
      if (a.count("args")) {
        std::istringstream args(a["args"]);
        for (std::string arg; std::getline(args, arg, ',');) r.args.push_back(arg);
      }
      for (const auto& [key, value] : a) {
        if (key.find('.') != std::string::npos) r.files.emplace_back(key, value);
      }
      std::string folder = a.count("folder") ? a["folder"] : r.name;
      auto chain = std::find_if(chains.begin(), chains.end(),
                                [&](const Chain& c) { return c.name == folder; });
      if (chain == chains.end()) {
        chains.push_back({folder, {}});
        chain = chains.end() - 1;
      }
      chain->runs.push_back(r);
      return;
    }
    Expected e;
    e.where = d.where;
    std::istringstream words(right);
    words >> e.target;
    if (d.kind == "size") {
      std::string bytes;
      words >> bytes;
      if (bytes == "*") {
        e.bytes = kAnySize;
      } else if (bytes.empty() || bytes.find_first_not_of("0123456789") != std::string::npos) {
        faults.push_back(d.where + ": a size needs a byte count or *");
      } else {
        e.bytes = std::stoll(bytes);
      }
    } else {
      e.lines = block;
    }
    pending_[left].push_back(e);
  }

  void attach_outputs() {
    for (auto& [name, list] : pending_) {
      DeckRun* run = nullptr;
      for (auto& c : chains)
        for (auto& r : c.runs)
          if (r.name == name) run = &r;
      if (!run) {
        faults.push_back(list.front().where + ": no run named " + name);
        continue;
      }
      run->expected.insert(run->expected.end(), list.begin(), list.end());
    }
    for (auto& c : chains) {
      for (auto& r : c.runs) {
        for (auto& [name, source] : r.files) {
          if (source.rfind('@', 0) != 0) continue;
          auto f = files_.find(source.substr(1));
          if (f == files_.end()) {
            faults.push_back(r.where + ": no file block named " + source);
          } else {
            source = "=" + f->second;  // the content itself
          }
        }
      }
    }
  }

  std::map<std::string, std::string> files_;
  std::map<std::string, std::vector<Expected>> pending_;
};

const Manual& manual() {
  static const Manual m;
  return m;
}

std::string program_path(const std::string& name) {
  if (name == "covregrid") return COVREGRID;
  if (name == "covprobe") return COVPROBE;
  if (name == "covtool") return COVTOOL;
  return "";
}

// Where each part of `expected` (split at "...") appears in `actual`, in
// order; returns the first part that does not.
std::string missing_part(const std::string& expected, const std::string& actual) {
  std::vector<std::string> have;
  for (const auto& l : lines_of(actual)) have.push_back(without_trailing_blanks(l));
  std::vector<std::vector<std::string>> parts(1);
  for (const auto& l : lines_of(expected)) {
    if (l == "...") {
      parts.emplace_back();
    } else {
      parts.back().push_back(without_trailing_blanks(l));
    }
  }
  std::size_t from = 0;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    auto at = std::search(have.begin() + static_cast<std::ptrdiff_t>(from), have.end(),
                          part.begin(), part.end());
    if (at == have.end()) {
      std::string text;
      for (const auto& l : part) text += l + "\n";
      return text;
    }
    from = static_cast<std::size_t>(at - have.begin()) + part.size();
  }
  return "";
}

class ManualRuns : public ::testing::TestWithParam<Chain> {};

TEST(Manual, DirectivesAreWellFormed) {
  EXPECT_TRUE(manual().faults.empty()) << ::testing::PrintToString(manual().faults);
  EXPECT_GE(manual().chains.size(), 1u);
}

TEST_P(ManualRuns, RunAsTheManualSays) {
  const Chain& chain = GetParam();
  fs::path root = fs::temp_directory_path() / ("covmanual-" + chain.name + "-XXXXXX");
  std::string pattern = root.string();
  ASSERT_TRUE(mkdtemp(pattern.data()));
  root = pattern;
  fs::path work = root / "work";
  fs::create_directory(work);
  for (std::size_t n = 0; n < chain.runs.size(); ++n) {
    const DeckRun& r = chain.runs[n];
    SCOPED_TRACE(r.where + ": run " + r.name);
    std::string program = program_path(r.program);
    ASSERT_FALSE(program.empty()) << "unknown program " << r.program;
    for (const auto& [name, source] : r.files) {
      write_file((work / name).string(),
                 source.rfind('=', 0) == 0 ? source.substr(1) : source_file(source));
    }
    std::string tag = std::to_string(n);
    write_file((root / ("deck" + tag)).string(), r.deck);
    std::string command = "cd '" + work.string() + "' && '" + program + "'";
    for (const auto& a : r.args) command += " '" + a + "'";
    command += " < ../deck" + tag + " > ../listing" + tag + " 2> ../errors" + tag;
    int raw = std::system(command.c_str());
    int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::string listing = read_file((root / ("listing" + tag)).string());
    std::string errors = read_file((root / ("errors" + tag)).string());
    EXPECT_EQ(status, r.status) << errors;
    // A run that ends well says nothing on standard error, unless the manual
    // shows what it says there.
    const bool shows_errors =
        std::ranges::any_of(r.expected, [](const Expected& e) { return e.target == "errors"; });
    if (r.status == 0 && !shows_errors) {
      EXPECT_EQ(errors, "");
    }
    for (const Expected& e : r.expected) {
      SCOPED_TRACE(e.where);
      std::string actual;
      if (e.target == "listing") {
        actual = listing;
      } else if (e.target == "errors") {
        actual = errors;
      } else {
        ASSERT_TRUE(fs::exists(work / e.target)) << e.target;
        actual = read_file((work / e.target).string());
      }
      if (e.bytes == kAnySize) {
        EXPECT_FALSE(actual.empty()) << e.target;
      } else if (e.bytes >= 0) {
        EXPECT_EQ(static_cast<long long>(actual.size()), e.bytes) << e.target;
      } else {
        EXPECT_EQ(missing_part(e.lines, actual), "") << "not in " << e.target << ":\n" << actual;
      }
    }
  }
  fs::remove_all(root);
}

std::string chain_name(const ::testing::TestParamInfo<Chain>& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Docs, ManualRuns, ::testing::ValuesIn(manual().chains), chain_name);

}  // namespace
}  // namespace cov::testing
