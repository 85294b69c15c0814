// What covtool sandwich writes: a table for people (text), or the same for
// scripts (CSV: the terms and the total; JSON: everything the text says).
#pragma once

#include <string>
#include <vector>

#include "formats/sdf.hpp"
#include "records/text_io.hpp"
#include "tool/sandwich.hpp"

namespace cov::tool {

enum class SandwichFormat { Text, Csv, Json };

// A covariance file as it was read, and how it came onto the SDF's groups.
struct SandwichSource {
  std::string path;
  std::string kind;  // "ENDF-6 tape"
  int groups = 0;
  double low = 0, high = 0;  // eV
  bool regridded = false;    // false: on the SDF's groups already, or not used
  std::string weights;       // how, when regridded: "lethargy weights"
  bool used = true;          // some reaction of it enters
};

struct SandwichReport {
  std::string sdf_path;
  const formats::SdfFile* sdf = nullptr;
  std::vector<SandwichSource> files;
  const SandwichPlan* plan = nullptr;
  const SandwichResult* result = nullptr;
  const SandwichOptions* options = nullptr;
};

void write_sandwich(TextOut& out, const SandwichReport& report, SandwichFormat format);

}  // namespace cov::tool
