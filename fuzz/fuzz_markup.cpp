// Bounds arbitrary page bytes for the text view under limits the input chooses, small ones
// included, so that every way of leaving tags out is reached, and under the program's. What
// comes out is the page itself when nothing was left out, grows by one cell at most, and changes
// no more when bounded again.
//
// Input: u8 depth, u8 table depth (mod 8), u16 work, u32-prefixed page bytes.

#include "fuzz/fuzzinput.h"

#include "store/markupbounds.h"

using namespace varo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Reader input(data, size);
    MarkupLimitsTag limits;
    limits.depth = input.Byte();
    limits.tableDepth = input.Byte() % 8;
    limits.work = input.U16();
    const std::string_view page = input.Blob(4);

    size_t left = 0;
    const std::string bounded = BoundMarkup(page, limits, &left);
    VARO_FUZZ_CHECK(left > 0 || bounded == page);
    // Tags are left out whole; the only bytes added are one cell for the text after a table.
    VARO_FUZZ_CHECK(bounded.size() <= page.size() + 8);
    VARO_FUZZ_CHECK(BoundMarkup(bounded, limits) == bounded);
    // With the program's limits as well.
    const std::string programs = BoundMarkup(page);
    VARO_FUZZ_CHECK(BoundMarkup(programs) == programs);
    return 0;
}
