/*
 * Reads a sensitivity data file, lists it for people and exports it to a folder. The file's
 * boundaries and group values are held in decreasing energy: the listing takes the range from the
 * ends in reverse, and the export turns every array round before writing it. Listing and export
 * number the profiles alike, from 1 in file order, so a line of the listing leads to the exported
 * files.
 */
#include "tool/sensitivities.hpp"

#include "records/layout.hpp"
#include "runtime/output_target.hpp"
#include "tool/output_file.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

// Boundaries and group values must both be turned, or a value would land on the wrong group:
// boundaries {100, 10, 1} with values {a, b} become {1, 10, 100} with {b, a}, and a still belongs
// to 10 to 100.
std::vector<double> increasing(const std::vector<double>& v) { return {v.rbegin(), v.rend()}; }

}  // namespace

formats::SdfFile read_sensitivity_file(const std::string& path) {
  note_input(path, path);
  auto in = TextIn::open(path, 20, path);
  return formats::read_sdf(*in);
}

void write_sensitivity_info(TextOut& out, const std::string& path, const formats::SdfFile& file) {
  write(out, "(A,': sensitivity data file (SDF),',I6,' profiles,',I6,' of the whole model')",
        {path, static_cast<int>(file.profiles.size()), file.region_integrated});
  if (!file.title.empty()) write(out, "(' title: ',A)", {file.title});
  write(out, "(' response: ',A,F11.6,' +/-',F10.6)",
        {file.response.label, file.response.value, file.response.deviation});
  // back() is the lowest boundary, as the energies decrease.
  write(out, "(I4,' groups, ',1PE10.3,' eV to ',1PE10.3,' eV')",
        {file.NG, file.boundaries.back(), file.boundaries.front()});
  if (file.profiles.empty()) return;
  out.put(
      " PROFILE  NUCLIDE      REACTION              ZA    MT  UNIT REGION    INTEGRATED     "
      "DEVIATION");
  // Built once for all profiles. Its field widths are those of the heading above, so the two
  // change together.
  static const Layout kProfile("(I8,2X,A13,A17,I7,I6,I6,I7,1P2E14.5)");
  int k = 0;
  for (const formats::SdfProfile& p : file.profiles) {
    write(out, kProfile,
          {++k, padded(p.nuclide, 13), padded(p.reaction, 17), p.ZA, p.MT, p.unit, p.region,
           p.integrated.sensitivity, p.integrated.deviation});
  }
}

void export_sensitivities(const formats::SdfFile& file, const std::string& folder,
                          ExportFormat format) {
  OutputFolder out(folder, earlier_export());
  auto put = [&](const std::string& name, const std::string& bytes) { out.write(name, bytes); };
  put("groups" + extension(format), vector_bytes("energy_eV", increasing(file.boundaries), format));
  put("response.csv", "title,label,value,deviation\n" + csv_field(file.title) + "," +
                          csv_field(file.response.label) + "," + csv_number(file.response.value) +
                          "," + csv_number(file.response.deviation) + "\n");
  std::string index =
      "profile,nuclide,reaction,ZA,MT,unit,region,sensitivities,deviations,integrated,"
      "integrated_deviation,absolute_sum,opposite_sum,opposite_deviation\n";
  int k = 0;
  for (const formats::SdfProfile& p : file.profiles) {
    // The running number keeps the names apart when several units or regions have a profile of the
    // same ZA and MT: the third profile, of ZA 92238 and MT 102, gives profile3_92238_102_sens and
    // _std.
    const std::string stem = "profile" + std::to_string(++k) + "_" + std::to_string(p.ZA) + "_" +
                             std::to_string(p.MT) + "_";
    const std::string sens = stem + "sens" + extension(format);
    const std::string dev = stem + "std" + extension(format);
    put(sens, vector_bytes("sensitivity", increasing(p.sensitivities), format));
    put(dev, vector_bytes("deviation", increasing(p.deviations), format));
    // The order of the fields here and in the loop below must follow the header line of the index.
    index += std::to_string(k) + "," + csv_field(p.nuclide) + "," + csv_field(p.reaction) + "," +
             std::to_string(p.ZA) + "," + std::to_string(p.MT) + "," + std::to_string(p.unit) +
             "," + std::to_string(p.region) + "," + sens + "," + dev;
    const formats::SdfIntegrated& i = p.integrated;
    for (double v :
         {i.sensitivity, i.deviation, i.absolute_sum, i.opposite_sum, i.opposite_deviation}) {
      index += "," + csv_number(v);
    }
    index += '\n';
  }
  // Comes after the files it names, and commit() after everything; a stop before then never
  // reaches the commit.
  put("index.csv", index);
  out.commit();
}

}  // namespace cov::tool
