// The pictures of a covariance file's cases, as covtool plot writes them and
// covtool report shows them: the correlation or relative covariance of a
// case as a colour map, and the relative standard deviations of reactions as
// step curves in percent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/draw/picture.hpp"
#include "tool/model.hpp"

namespace cov::tool {

enum class PictureKind { Correlation, Covariance, Deviations };

// The names beside the numbers: the nuclide where the file gives the
// material's ZA, the reaction where its MT has a name.
// "U-238 (MAT 9237)", or "MAT 9237" when the file does not give its ZA or
// gives only the one derived from the MAT number (covregrid's files).
std::string material_label(const CovarianceFile& file, int MAT);
// "MT 18 (n,fission)", or "U-238 (MAT 9237) MT 18 (n,fission)" when
// `with_material`; "MT 6" for an MT without a name.
std::string reaction_label(const CovarianceFile& file, Reaction r, bool with_material);
// "U-238 (MAT 9237), MT 2 (n,elastic) / MT 4 (n,inelastic)"; both
// reactions with their materials across materials; "case 3" when the file
// does not say its reactions.
std::string case_title(const CovarianceFile& file, const Case& c);
// The case seen from its column reaction: reactions and deviations swapped,
// matrices transposed.
Case transposed(const Case& c);

// The colour map of a case's correlation (PictureKind::Correlation) or
// relative covariance; empty when the case does not hold it. The picture
// refers to the file and the case, which must outlive it.
std::optional<draw::MatrixPicture> matrix_picture(const CovarianceFile& file, const Case& c,
                                                  PictureKind kind);

// The deviation curves of some reactions, in percent. Reactions without
// deviations in the file are left out (missing() names them).
class DeviationPicture {
 public:
  DeviationPicture(const CovarianceFile& file, const std::vector<Reaction>& reactions,
                   std::string title);
  // The case's own row and column deviations (one curve for a self-covariance).
  DeviationPicture(const CovarianceFile& file, const Case& c);
  DeviationPicture(const DeviationPicture&) = delete;
  DeviationPicture& operator=(const DeviationPicture&) = delete;

  const draw::CurvePicture& picture() const { return picture_; }
  const std::vector<Reaction>& missing() const { return missing_; }

 private:
  void add_curve(std::string label, const Deviations& d);

  std::vector<std::vector<double>> percent_;
  std::vector<Reaction> missing_;
  draw::CurvePicture picture_;
};

// The picture's file bytes (draw::render); a picture that cannot be drawn
// (boundaries that are not increasing) ends the command as a bad file.
std::string drawn(const CovarianceFile& file, const draw::MatrixPicture& picture,
                  const draw::Page& page);
std::string drawn(const CovarianceFile& file, const draw::CurvePicture& picture,
                  const draw::Page& page);

// The file's name without its folders, for subtitles.
std::string file_name(const std::string& path);

}  // namespace cov::tool
