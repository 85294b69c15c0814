// Material identification: the MAT number of an element or isotope from its
// Z and A and back (matass), and the driver's rule that derives MATD, ZA and
// MATZA from card 3.
#pragma once

namespace cov::regrid {

struct Material;

// MAT not 0: sets IZ and IA from MAT. MAT 0: sets MAT from IZ, IA and LISO.
// Z outside 1 to 103 is refused with an input error.
void matass(int& IZ, int& IA, int LISO, int& MAT);

// At most one of MATD and ZA may be given; the other one is derived, and
// MATZA is what the COVERX reader is asked for.
void identify_material(Material& material);

}  // namespace cov::regrid
