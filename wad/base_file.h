// Which file of a list is the base: the one with PLAYPAL, the palette.
// Resources are searched from the last file to the first, so the base must
// come first; a list that names it later is put in order before it opens.
#pragma once
#include <string>
#include <vector>

// The place in paths of the file to move to the front: when the first file
// has no PLAYPAL and exactly one other file has one. -1 otherwise (the
// list is in order, or it is not clear which file is the base: the load
// then says what it says of such a list). A file that cannot be read
// counts as one without PLAYPAL.
int base_file_to_move(const std::vector<std::string>& paths);
