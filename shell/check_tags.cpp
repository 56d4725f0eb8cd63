// Tags: a line's tag that no sector and no other line has, a sector's tag
// that no line has, and a special that acts on tagged sectors without one.
#include <set>
#include <string>
#include <unordered_map>

#include "shell/check_parts.h"

namespace {

// Whether a line's special acts on the sectors (or lines) of its tag:
// every classic special but the doors worked by hand, the exits and the
// scroller of its own wall; Boom's that act on tagged sectors or lines;
// a generalized type unless it is worked by hand (pushed, on the sector
// behind the line).
bool needs_tag(uint16_t special) {
    if (special == 0) return false;
    if (special >= 0x2F80 && special < 0x8000) {
        const int trigger = special & 7;
        return trigger != 6 && trigger != 7;
    }
    static const std::set<uint16_t> without = {1, 26, 27, 28, 31, 32, 33, 34, 117, 118, 11, 51, 52, 124, 48, 85};
    if (special <= 141) return without.count(special) == 0;
    static const std::set<uint16_t> boom = {213, 214, 215, 216, 217, 218, 223, 224, 225, 226, 242,
                                            245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 261};
    return boom.count(special) != 0;
}

goto_target target(goto_kind kind, uint32_t index) {
    goto_target t;
    t.kind = kind;
    t.index = index;
    return t;
}

}  // namespace

void check_tags(const check_input& in, std::vector<check_entry>& out) {
    std::unordered_map<uint16_t, uint32_t> line_tags, sector_tags;
    for (const linedef& l : in.lines)
        if (l.tag) line_tags[l.tag]++;
    for (const sector& s : in.sectors)
        if (s.tag) sector_tags[s.tag]++;
    std::vector<check_entry> missing;
    for (uint32_t i = 0; i < in.lines.size(); i++) {
        const linedef& l = in.lines[i];
        const std::string element = "line " + std::to_string(i);
        const std::string special = "special " + std::to_string(l.special);
        if (l.tag && !sector_tags.count(l.tag) && line_tags[l.tag] == 1)
            add_check_entry(
                out, check_kind::unanswered_tag, element,
                "its tag " + std::to_string(l.tag) + " (" + special + ") is answered by no sector and no other line",
                target(goto_kind::line, i));
        if (!l.tag && needs_tag(l.special))
            add_check_entry(missing, check_kind::missing_tag, element,
                            special + " acts on the sectors of its tag, and it has no tag", target(goto_kind::line, i));
    }
    for (uint32_t s = 0; s < in.sectors.size(); s++) {
        const uint16_t tag = in.sectors[s].tag;
        if (tag && !line_tags.count(tag))
            add_check_entry(out, check_kind::unanswered_tag, "sector " + std::to_string(s),
                            "its tag " + std::to_string(tag) + " is on no line", target(goto_kind::sector, s));
    }
    out.insert(out.end(), missing.begin(), missing.end());
}
