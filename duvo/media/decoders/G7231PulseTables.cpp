// Multipulse codebook tables of ITU-T G.723.1 at 6.3 kbit/s (table only file).
#include "duvo/media/decoders/G7231PulseTables.h"

namespace g7231 {

// Nb_puls: pulses per subframe.
const int16_t kPulsesPerSubframe[kSubframes] = {6, 5, 6, 5};

// MaxPosTable: the number of pulse position codes per subframe (C(30, 6) and
// C(30, 5)); a larger code carries no pulses.
const int32_t kPulsePositionCodes[kSubframes] = {593775, 142506, 593775, 142506};

// CombinatorialTable: row r, column i is C(29 - i, 5 - r), the number of
// position codes in which the pulse now sought lies at grid slot i.
const int32_t kCombinatorial[6][30] = {
    {118755, 98280, 80730, 65780, 53130, 42504, 33649, 26334, 20349, 15504, 11628, 8568, 6188, 4368, 3003,
     2002, 1287, 792, 462, 252, 126, 56, 21, 6, 1, 0, 0, 0, 0, 0},
    {23751, 20475, 17550, 14950, 12650, 10626, 8855, 7315, 5985, 4845, 3876, 3060, 2380, 1820, 1365,
     1001, 715, 495, 330, 210, 126, 70, 35, 15, 5, 1, 0, 0, 0, 0},
    {3654, 3276, 2925, 2600, 2300, 2024, 1771, 1540, 1330, 1140, 969, 816, 680, 560, 455,
     364, 286, 220, 165, 120, 84, 56, 35, 20, 10, 4, 1, 0, 0, 0},
    {406, 378, 351, 325, 300, 276, 253, 231, 210, 190, 171, 153, 136, 120, 105,
     91, 78, 66, 55, 45, 36, 28, 21, 15, 10, 6, 3, 1, 0, 0},
    {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
     14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
     1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

}  // namespace g7231
