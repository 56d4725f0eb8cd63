// Boom's, MBF's and MBF21's added line specials, by number.
#include "level/boom_specials.h"

#include <iterator>

namespace {

// Answers what an added line special does and whether it is drawn, from a constant table that
// needs no set-up and never changes. boom_special_of finds the row of a number, and
// boom_drawn_word puts that row's drawn field into words. The rows stand in ascending order for
// the reader only: the search relies on no order, but the first match wins, so a number given
// twice would hide its second row.
constexpr boom_special table[] = {
    {85, "wall scrolls right", boom_drawn::yes},
    {213, "floor lit by the front sector of the line", boom_drawn::yes},
    {214, "ceiling scroll accelerated by the front sector's motion", boom_drawn::yes},
    {215, "floor scroll accelerated by the front sector's motion", boom_drawn::yes},
    {216, "things carried, accelerated by the front sector's motion", boom_drawn::nothing},
    {217, "floor and things scroll accelerated by the front sector's motion", boom_drawn::yes},
    {218, "wall scroll accelerated by the front sector's motion", boom_drawn::yes},
    {223, "friction", boom_drawn::nothing},
    {224, "wind", boom_drawn::nothing},
    {225, "current", boom_drawn::nothing},
    {226, "point push or pull", boom_drawn::nothing},
    {242, "deep water and fake floors and ceilings", boom_drawn::not_yet},
    {245, "ceiling scroll by the front sector's motion", boom_drawn::yes},
    {246, "floor scroll by the front sector's motion", boom_drawn::yes},
    {247, "things carried by the front sector's motion", boom_drawn::nothing},
    {248, "floor and things scroll by the front sector's motion", boom_drawn::yes},
    {249, "wall scroll by the front sector's motion", boom_drawn::yes},
    {250, "ceiling scrolls", boom_drawn::yes},
    {251, "floor scrolls", boom_drawn::yes},
    {252, "things carried", boom_drawn::nothing},
    {253, "floor scrolls and carries things", boom_drawn::yes},
    {254, "walls of the tag scroll by the line's direction", boom_drawn::yes},
    {255, "wall scrolls by the side's offsets", boom_drawn::yes},
    {260, "translucent middle texture", boom_drawn::yes},
    {261, "ceiling lit by the front sector of the line", boom_drawn::yes},
    {271, "sky from the line's upper texture", boom_drawn::yes},
    {272, "sky from the line's upper texture, mirrored", boom_drawn::yes},
    {1024, "walls of the tag scroll by the side's offsets", boom_drawn::yes},
    {1025, "walls of the tag scroll by the front sector's motion", boom_drawn::yes},
    {1026, "walls of the tag scroll accelerated by the front sector's motion", boom_drawn::yes},
};

}  // namespace

// The pointer leads into the table itself, so it stays valid for the whole run and is not to be
// freed. For example, 242 gives a row marked not_yet, while 243 matches none and gives null, which
// a caller has to test for.
const boom_special* boom_special_of(uint16_t special) {
    for (const boom_special& b : table)
        if (b.special == special) return &b;
    return nullptr;
}

const char* boom_drawn_word(boom_drawn d) {
    switch (d) {
        case boom_drawn::yes: return "drawn";
        case boom_drawn::not_yet: return "not drawn yet";
        // Takes boom_drawn::nothing, and would also take a value added to the enum without a case
        // here.
        default: return "nothing to draw";
    }
}
