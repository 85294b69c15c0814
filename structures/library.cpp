#include "structures/library.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <tuple>

#include "runtime/stop.hpp"
#include "structures/stored.hpp"

namespace cov::structures {

namespace {

// Capitals, with every run of '-', '_' and blanks one '-', none at the ends.
std::string normalised(std::string_view name) {
  std::string out;
  bool separator = false;
  for (char c : name) {
    if (c == '-' || c == '_' || c == ' ' || c == '\t') {
      separator = !out.empty();
      continue;
    }
    if (separator) out += '-';
    separator = false;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// The same without the separators.
std::string compact(std::string_view name) {
  std::string out = normalised(name);
  std::erase(out, '-');
  return out;
}

// Levenshtein distance: insertions, deletions and substitutions.
std::size_t edits(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::span<const GroupStructure> library() { return {kStored, kStoredCount}; }

const GroupStructure* find(std::string_view name) {
  // Separators are left out altogether ("lanl30" is LANL-30): no two names
  // of the library differ in their separators alone.
  const std::string wanted = compact(name);
  for (const GroupStructure& s : library()) {
    if (compact(s.name) == wanted) return &s;
  }
  return nullptr;
}

std::vector<std::string_view> closest_names(std::string_view name, std::size_t count) {
  // Names of the family typed (the same first word: "XMAS" of "xmas-171")
  // or that begin with what was typed ("LAN") first, then by edits; ties
  // keep the order of the library.
  const std::string wanted = normalised(name);
  const std::string_view family = std::string_view(wanted).substr(0, wanted.find('-'));
  auto related = [&](std::string_view candidate) {
    return !wanted.empty() &&
           (candidate.starts_with(wanted) || candidate.substr(0, candidate.find('-')) == family);
  };
  struct Scored {
    std::tuple<bool, std::size_t, std::size_t> key;  // unrelated, edits, order
    std::string_view name;
  };
  std::vector<Scored> scored;
  for (const GroupStructure& s : library()) {
    scored.push_back({{!related(s.name), edits(wanted, s.name), scored.size()}, s.name});
  }
  std::sort(scored.begin(), scored.end(),
            [](const Scored& a, const Scored& b) { return a.key < b.key; });
  std::vector<std::string_view> names;
  for (std::size_t k = 0; k < std::min(count, scored.size()); ++k) names.push_back(scored[k].name);
  return names;
}

const GroupStructure& named(std::string_view name) {
  if (const GroupStructure* s = find(name)) return *s;
  std::string closest;
  for (std::string_view n : closest_names(name)) {
    closest += closest.empty() ? "" : ", ";
    closest += n;
  }
  io_failure("no group structure named \"" + std::string(name) + "\"; the closest: " + closest +
             " (covtool groups lists them all)");
}

}  // namespace cov::structures
