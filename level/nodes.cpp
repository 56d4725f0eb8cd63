// The level's nodes, read from whichever format the node builder wrote.
#include "level/nodes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifndef QAX_NO_ZLIB
#include <zlib.h>
#endif

#include "base/error.h"
#include "base/heap.h"
#include "base/little_endian.h"
#include "level/node_builder.h"
#include "level/node_fit.h"
#include "level/records.h"
#include "wad/wad.h"

namespace {

const char* format_name = "classic";
// What the last load said about nodes it built, why it built them, and how
// long that took.
std::string nodes_note, build_reason;
double build_ms;

// Read nodes that were made for other vertexes or lines than the level has.
struct nodes_not_fitting {
    std::string why;
};

// Extended, GL and built segs have no offsets of their own: they are
// measured along their lines.
bool offsets_from_lines;

// Per GL subsector without a seg on a line: a neighbour across one of its
// other segs, whose sector it shares (-1: none known).
std::vector<int64_t> borrowed_sector_from;

// Zero-filled room for count records (one when there are none).
template <class T>
T* alloc_records(uint64_t count) {
    return (T*)heap_calloc(sizeof(T) * (count ? count : 1));
}

// A bounded reader over node data: every read is checked against the end.
struct node_reader {
    const uint8_t* p;
    uint64_t left;
    const char* format;
    void need(uint64_t n) {
        if (n > left) fatal_error("bad %s nodes: data ends early", format);
    }
    uint32_t u32() {
        need(4);
        uint32_t v = read_u32(p);
        p += 4;
        left -= 4;
        return v;
    }
    int32_t s32() { return (int32_t)u32(); }
    uint16_t u16() {
        need(2);
        uint16_t v = read_u16(p);
        p += 2;
        left -= 2;
        return v;
    }
    int16_t s16() { return (int16_t)u16(); }
    uint8_t u8() {
        need(1);
        uint8_t v = *p;
        p++;
        left--;
        return v;
    }
    // A count of records of the given size that must all fit in what is left.
    uint32_t count(uint32_t record_size, const char* what) {
        uint32_t n = u32();
        if ((uint64_t)n * record_size > left) fatal_error("bad %s nodes: %u %s do not fit", format, n, what);
        return n;
    }
};

void read_classic_vertexes() {
    void* data = nullptr;
    uint32_t size = 0;
    if (!load_level_lump("VERTEXES", &data, &size)) missing_level_lump("VERTEXES");
    const uint32_t n = size / sizeof(map_vertex);
    vertex* v = alloc_records<vertex>(n);
    const map_vertex* in = (const map_vertex*)data;
    for (uint32_t i = 0; i < n; i++) v[i] = {map_to_fixed(in[i].x), map_to_fixed(in[i].y)};
    heap_free(data);
    vertexes = v;
    num_vertexes = n;
}

uint32_t seg_length(const seg& g) {
    const double dx = ((double)vertexes[g.end_vertex].x - vertexes[g.start_vertex].x) / 65536.0;
    const double dy = ((double)vertexes[g.end_vertex].y - vertexes[g.start_vertex].y) / 65536.0;
    return (uint32_t)(int64_t)std::sqrt(dx * dx + dy * dy);
}

// The classic lumps, as stored; the subsector and node checks come later.
void read_classic(const uint8_t* ss_data, uint32_t ss_size, const uint8_t* seg_data, uint32_t seg_size,
                  const uint8_t* node_data, uint32_t node_size) {
    num_subsectors = ss_size / sizeof(map_subsector);
    subsectors = alloc_records<subsector>(num_subsectors);
    for (uint32_t i = 0; i < num_subsectors; i++) {
        const map_subsector& m = ((const map_subsector*)ss_data)[i];
        // Its sector is that of the seg at first_seg, also when it counts none.
        if (m.first_seg >= seg_size / sizeof(map_seg)) fatal_error("bad seg range in subsector %u", i);
        subsectors[i] = {m.seg_count, m.first_seg, 0};
    }
    num_segs = seg_size / sizeof(map_seg);
    segs = alloc_records<seg>(num_segs);
    for (uint32_t i = 0; i < num_segs; i++) {
        const map_seg& m = ((const map_seg*)seg_data)[i];
        segs[i] = {m.start_vertex, m.end_vertex, 0, m.linedef, m.side, map_to_fixed(m.offset)};
    }
    num_nodes = node_size / sizeof(map_node);
    nodes = alloc_records<node>(num_nodes);
    for (uint32_t i = 0; i < num_nodes; i++) {
        const map_node& m = ((const map_node*)node_data)[i];
        node& n = nodes[i];
        n.x = m.x, n.y = m.y, n.dx = m.dx, n.dy = m.dy;
        std::memcpy(n.right_box, m.right_box, sizeof n.right_box);
        std::memcpy(n.left_box, m.left_box, sizeof n.left_box);
        auto child = [](uint16_t c) {
            return (c & MAP_SUBSECTOR_BIT) ? (SUBSECTOR_BIT | (uint32_t)(c & ~MAP_SUBSECTOR_BIT)) : (uint32_t)c;
        };
        n.right_child = child(m.right_child);
        n.left_child = child(m.left_child);
    }
}

// The vertexes a node builder added, after the VERTEXES of the map.
void read_added_vertexes(node_reader& r) {
    const uint32_t original = r.u32();
    const uint32_t added = r.count(8, "vertexes");
    if (original != num_vertexes) {
        char why[160];
        std::snprintf(why, sizeof why, "nodes made for %u vertexes, where VERTEXES has %u", original, num_vertexes);
        throw nodes_not_fitting{why};
    }
    vertex* v = alloc_records<vertex>((uint64_t)original + added);
    std::memcpy(v, vertexes, sizeof(vertex) * original);
    for (uint32_t i = 0; i < added; i++) {
        v[original + i].x = r.s32();
        v[original + i].y = r.s32();
    }
    heap_free(vertexes);
    vertexes = v;
    num_vertexes = original + added;
}

void read_extended_subsectors(node_reader& r) {
    num_subsectors = r.count(4, "subsectors");
    subsectors = alloc_records<subsector>(num_subsectors);
    uint64_t first = 0;
    for (uint32_t i = 0; i < num_subsectors; i++) {
        const uint32_t count = r.u32();
        if (first + count > UINT32_MAX) fatal_error("bad %s nodes: too many segs", r.format);
        subsectors[i] = {count, (uint32_t)first, 0};
        first += count;
    }
}

// Segs of extended nodes: both vertexes, the line and the side.
void read_extended_segs(node_reader& r) {
    num_segs = r.count(11, "segs");
    segs = alloc_records<seg>(num_segs);
    for (uint32_t i = 0; i < num_segs; i++) {
        seg& g = segs[i];
        g.start_vertex = r.u32();
        g.end_vertex = r.u32();
        g.linedef = r.u16();
        g.side = r.u8();
    }
}

// Segs of GL nodes: the start vertex, the partner seg, the line (none for
// the builder's own segs along the partition lines) and the side; each ends
// where the next seg of its subsector starts. The builder's own segs show
// nothing and are dropped, after they have said which subsectors meet.
void read_gl_segs(node_reader& r, bool wide_lines) {
    const uint32_t count = r.count(wide_lines ? 13 : 11, "segs");
    struct gl_seg {
        uint32_t v1, partner, line;
        uint8_t side;
    };
    std::vector<gl_seg> in(count);
    for (gl_seg& g : in) {
        g.v1 = r.u32();
        g.partner = r.u32();
        g.line = wide_lines ? r.u32() : r.u16();
        if (!wide_lines && g.line == 0xFFFF) g.line = 0xFFFFFFFF;
        g.side = r.u8();
    }
    std::vector<uint32_t> subsector_of(count, 0);
    for (uint32_t s = 0; s < num_subsectors; s++) {
        const subsector& ss = subsectors[s];
        if ((uint64_t)ss.first_seg + ss.seg_count > count) fatal_error("bad seg range in subsector %u", s);
        for (uint32_t k = 0; k < ss.seg_count; k++) subsector_of[ss.first_seg + k] = s;
    }
    segs = alloc_records<seg>(count);
    num_segs = 0;
    borrowed_sector_from.assign(num_subsectors, -1);
    for (uint32_t s = 0; s < num_subsectors; s++) {
        subsector& ss = subsectors[s];
        const uint32_t first = num_segs;
        for (uint32_t k = 0; k < ss.seg_count; k++) {
            const gl_seg& g = in[ss.first_seg + k];
            const uint32_t next = ss.first_seg + (k + 1 == ss.seg_count ? 0 : k + 1);
            if (g.line == 0xFFFFFFFF) {
                if (g.partner < count && borrowed_sector_from[s] < 0) borrowed_sector_from[s] = subsector_of[g.partner];
                continue;
            }
            seg& out = segs[num_segs++];
            out.start_vertex = g.v1;
            out.end_vertex = in[next].v1;
            out.linedef = g.line;
            out.side = g.side;
        }
        ss.first_seg = first;
        ss.seg_count = num_segs - first;
    }
}

// Nodes of extended formats; XGL3 gives the partition in fixed point, kept
// here to whole units as the node record holds it.
void read_extended_nodes(node_reader& r, bool fixed_partition) {
    num_nodes = r.count(fixed_partition ? 40 : 32, "nodes");
    nodes = alloc_records<node>(num_nodes);
    for (uint32_t i = 0; i < num_nodes; i++) {
        node& n = nodes[i];
        if (fixed_partition) {
            n.x = (int16_t)(r.s32() >> 16);
            n.y = (int16_t)(r.s32() >> 16);
            n.dx = (int16_t)(r.s32() >> 16);
            n.dy = (int16_t)(r.s32() >> 16);
        } else {
            n.x = r.s16();
            n.y = r.s16();
            n.dx = r.s16();
            n.dy = r.s16();
        }
        for (int16_t& b : n.right_box) b = r.s16();
        for (int16_t& b : n.left_box) b = r.s16();
        n.right_child = r.u32();
        n.left_child = r.u32();
    }
}

#ifndef QAX_NO_ZLIB
// A zlib stream inflated a piece at a time, never further than asked: the
// stream is outside input, and what it holds is taken only as far as its
// own counts say the nodes go.
class node_inflater {
public:
    node_inflater(const uint8_t* data, uint32_t size, const char* format) : format_(format) {
        if (inflateInit(&z_) != Z_OK) fatal_error("cannot inflate %s nodes", format);
        z_.next_in = const_cast<uint8_t*>(data);
        z_.avail_in = size;
    }
    ~node_inflater() { inflateEnd(&z_); }
    node_inflater(const node_inflater&) = delete;
    node_inflater& operator=(const node_inflater&) = delete;

    // The next n bytes into dest, or thrown away when dest is null; what
    // names them when the stream ends first.
    void take(uint8_t* dest, uint64_t n, const char* what) {
        while (n > 0) {
            uint8_t* out = dest ? dest : window_;
            const uint32_t step = (uint32_t)std::min<uint64_t>(n, dest ? UINT32_MAX : sizeof window_);
            z_.next_out = out;
            z_.avail_out = step;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                fatal_error("bad %s nodes: the compressed data is damaged", format_);
            const uint32_t got = step - z_.avail_out;
            if (got == 0) fatal_error("bad %s nodes: %s", format_, what);
            n -= got;
            if (dest) dest += got;
        }
    }
    uint32_t u32(const char* what) {
        uint8_t b[4];
        take(b, 4, what);
        return read_u32(b);
    }
    // A count of records of record_size bytes, then their bytes thrown
    // away; length, the bytes counted so far, grows by them, and may not
    // grow past most.
    void skip_counted(uint64_t record_size, const char* what, uint64_t& length, uint64_t most) {
        const uint32_t n = u32("data ends early");
        length += 4 + n * record_size;
        if (length > most) fatal_error("bad %s nodes: more than %u bytes inflated", format_, (unsigned)most);
        char why[64];
        std::snprintf(why, sizeof why, "%u %s do not fit", n, what);
        take(nullptr, n * record_size, why);
    }

private:
    z_stream z_{};
    const char* format_;
    uint8_t window_[65536];
};
#endif

// The body of a Z format: zlib data after the four-byte signature. The
// stream is read twice: first to learn from its counts how long the nodes
// are, each count's records inflated and thrown away, so that a count the
// data does not bear out is refused having kept nothing; then into a block
// of exactly that length. Whatever follows the nodes is never inflated.
std::vector<uint8_t> inflate_nodes(const uint8_t* data, uint32_t size, const char* format, bool wide_segs,
                                   bool fixed_partition) {
#ifdef QAX_NO_ZLIB
    (void)data;
    (void)size;
    (void)wide_segs;
    (void)fixed_partition;
    fatal_error("compressed %s nodes are not supported in this build", format);
#else
    // Nothing a real level needs comes near this.
    constexpr uint64_t MAX_INFLATED = 256u << 20;
    uint64_t length = 4;
    {
        node_inflater counts(data, size, format);
        counts.u32("data ends early");  // the map's own vertexes
        counts.skip_counted(8, "vertexes", length, MAX_INFLATED);
        counts.skip_counted(4, "subsectors", length, MAX_INFLATED);
        counts.skip_counted(wide_segs ? 13 : 11, "segs", length, MAX_INFLATED);
        counts.skip_counted(fixed_partition ? 40 : 32, "nodes", length, MAX_INFLATED);
    }
    std::vector<uint8_t> out;
    out.reserve(length);
    out.resize(length);
    node_inflater body(data, size, format);
    body.take(out.data(), length, "data ends early");
    return out;
#endif
}

struct format_info {
    char signature[5];
    bool gl, wide_lines, fixed_partition, compressed;
};
const format_info formats[] = {
    {"XNOD", false, false, false, false}, {"ZNOD", false, false, false, true}, {"XGLN", true, false, false, false},
    {"ZGLN", true, false, false, true},   {"XGL2", true, true, false, false},  {"ZGL2", true, true, false, true},
    {"XGL3", true, true, true, false},    {"ZGL3", true, true, true, true},
};

const format_info* format_of(const uint8_t* data, uint32_t size) {
    if (size < 4) return nullptr;
    for (const format_info& f : formats)
        if (std::memcmp(data, f.signature, 4) == 0) return &f;
    return nullptr;
}

void read_extended(const format_info& f, const uint8_t* data, uint32_t size) {
    std::vector<uint8_t> inflated;
    node_reader r{data + 4, (uint64_t)size - 4, f.signature};
    if (f.compressed) {
        inflated = inflate_nodes(data + 4, size - 4, f.signature, f.wide_lines, f.fixed_partition);
        r = {inflated.data(), inflated.size(), f.signature};
    }
    read_added_vertexes(r);
    read_extended_subsectors(r);
    if (f.gl) {
        read_gl_segs(r, f.wide_lines);
    } else {
        read_extended_segs(r);
        for (uint32_t s = 0; s < num_subsectors; s++)
            if ((uint64_t)subsectors[s].first_seg + subsectors[s].seg_count > num_segs)
                fatal_error("bad seg range in subsector %u", s);
    }
    read_extended_nodes(r, f.fixed_partition);
    format_name = f.signature;
}

// The distance along the seg's line from the end it starts at (the line's
// start for the right side, its end for the left) to the seg's start.
fixed seg_offset(const seg& g) {
    const linedef& l = linedefs[g.linedef];
    const vertex& from = vertexes[g.side ? l.end_vertex : l.start_vertex];
    const vertex& at = vertexes[g.start_vertex];
    const double dx = ((double)at.x - from.x), dy = ((double)at.y - from.y);
    return (fixed)(int64_t)std::sqrt(dx * dx + dy * dy);
}

// Back to the map's own vertexes, without nodes.
void drop_read_nodes(uint32_t map_vertexes) {
    heap_free(segs);
    heap_free(subsectors);
    heap_free(nodes);
    segs = nullptr;
    subsectors = nullptr;
    nodes = nullptr;
    num_segs = num_subsectors = num_nodes = 0;
    num_vertexes = map_vertexes;
    borrowed_sector_from.clear();
    format_name = "classic";
}

// The lumps the level saved its nodes in, read; "" when they fit its
// vertexes and lines, else why they do not (then they are dropped).
std::string read_level_nodes() {
    const uint32_t map_vertexes = num_vertexes;
    void *ss_data = nullptr, *seg_data = nullptr, *node_data = nullptr;
    uint32_t ss_size = 0, seg_size = 0, node_size = 0;
    load_level_lump("SSECTORS", &ss_data, &ss_size);
    load_level_lump("SEGS", &seg_data, &seg_size);
    load_level_lump("NODES", &node_data, &node_size);
    const format_info* nodes_format = format_of((const uint8_t*)node_data, node_size);
    const format_info* gl_format = format_of((const uint8_t*)ss_data, ss_size);
    const bool extended = nodes_format && !nodes_format->gl;
    const bool gl_only = !extended && node_size == 0 && gl_format && gl_format->gl;
    std::string why;
    try {
        if (extended) {
            read_extended(*nodes_format, (const uint8_t*)node_data, node_size);
        } else if (gl_only) {
            read_extended(*gl_format, (const uint8_t*)ss_data, ss_size);
        } else {
            read_classic((const uint8_t*)ss_data, ss_size, (const uint8_t*)seg_data, seg_size,
                         (const uint8_t*)node_data, node_size);
        }
    } catch (const nodes_not_fitting& e) {
        why = e.why;
    }
    heap_free(ss_data);
    heap_free(seg_data);
    heap_free(node_data);
    if (why.empty() && num_subsectors == 0)
        why = level_has_gl_lumps() ? "only GL nodes in GL_ lumps" : "empty node lumps";
    else if (why.empty() && !(why = nodes_misfit(map_vertexes)).empty())
        why = "nodes that do not fit its lines (" + why + ")";
    if (why.empty()) {
        offsets_from_lines = extended || gl_only;
        return "";
    }
    drop_read_nodes(map_vertexes);
    return why;
}

// The first node lump the level lacks, "" when it has them all.
const char* missing_node_lump() {
    for (const char* name : {"SSECTORS", "SEGS", "NODES"})
        if (!level_has_lump(name)) return name;
    return "";
}

// Builds the level's nodes, saying why and how long it took.
void build_level_nodes(const std::string& why) {
    const auto start = std::chrono::steady_clock::now();
    build_nodes();
    offsets_from_lines = true;
    build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    format_name = "QAX";
    char text[64];
    std::snprintf(text, sizeof text, "nodes built by QAX (%.0f ms)", build_ms);
    nodes_note = text;
    build_reason = "level " + std::string(level_name_loaded()) + " in '" + wad_file_name(level_slot) + "'" +
                   (why.empty() ? "" : " has " + why);
}

}  // namespace

bool always_build_nodes;

void load_nodes() {
    format_name = "classic";
    borrowed_sector_from.clear();
    nodes_note.clear();
    build_reason.clear();
    build_ms = 0;
    offsets_from_lines = false;
    read_classic_vertexes();
    std::string why;
    if (!always_build_nodes) {
        const char* missing = missing_node_lump();
        if (missing[0]) {
            why = level_has_gl_lumps() ? "only GL nodes in GL_ lumps" : std::string("no ") + missing;
        } else {
            why = read_level_nodes();
            if (why.empty()) return;
        }
    }
    build_level_nodes(why);
}

void measure_segs() {
    if (offsets_from_lines)
        for (uint32_t i = 0; i < num_segs; i++) segs[i].offset = seg_offset(segs[i]);
    for (uint32_t i = 0; i < num_segs; i++) segs[i].length = (int32_t)seg_length(segs[i]);
}

void find_subsector_sectors() {
    const bool gl = !borrowed_sector_from.empty();
    for (uint32_t s = 0; s < num_subsectors; s++) {
        subsector& ss = subsectors[s];
        if (ss.seg_count || (!gl && ss.first_seg < num_segs))
            ss.sector = sidedefs[seg_front_side(segs[ss.first_seg])].sector;
        else if (!gl)
            fatal_error("bad seg range in subsector %u", s);
    }
    if (!gl) return;
    // Across the builder's segs, a step at a time: a chain longer than the
    // subsectors are many has a loop.
    for (uint32_t s = 0; s < num_subsectors; s++) {
        uint32_t at = s;
        for (uint32_t step = 0; subsectors[at].seg_count == 0; step++) {
            if (step == num_subsectors || borrowed_sector_from[at] < 0)
                fatal_error("subsector %u lies on no line and has no neighbour", s);
            at = (uint32_t)borrowed_sector_from[at];
        }
        subsectors[s].sector = subsectors[at].sector;
    }
}

const char* node_format() { return format_name; }

const std::string& nodes_built_note() { return nodes_note; }
const std::string& nodes_build_reason() { return build_reason; }
double nodes_build_ms() { return build_ms; }
