// Small pieces of the model for the tests of covtool's code.
#pragma once

#include <vector>

#include "tool/model.hpp"

namespace cov::tool::testing {

// An n x n matrix of these values, row by row.
inline Matrix matrix(int n, std::vector<double> values) {
  Matrix m(n);
  m.values = std::move(values);
  return m;
}

// Case `number` of MAT 2631, rows MT and columns MT1, with a stored covariance.
inline Case case_of(int number, int MT, int MT1, Matrix covariance) {
  Case c;
  c.number = number;
  c.MAT = c.MAT1 = 2631;
  c.MT = MT;
  c.MT1 = MT1;
  c.covariance = std::move(covariance);
  c.covariance_origin = Origin::Stored;
  return c;
}

// A file as a reader gave it, with every case in memory.
inline CovarianceFile in_memory(CovarianceFile file) {
  load_cases(file);
  return file;
}

}  // namespace cov::tool::testing
