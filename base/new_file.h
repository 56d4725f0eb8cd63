// Files under a name of their own: the first free STEM-NNNN.ENDING, made
// by this call and no other, so that nothing is ever written over.
#pragma once
#include <string>

// Creates the first free stem + "0000" .. "9999" + ending in the current
// directory and returns its descriptor (open for writing), with its name.
// -1 with the reason in why when it cannot, or when every name is taken.
int create_numbered_file(const std::string& stem, const std::string& ending, std::string& name, std::string& why);

// Writes text as the whole of path through a temporary file beside it and
// a rename, so that a write that fails (a full disk) leaves path as it was.
// Without replace, a file that exists under the name (made meanwhile) is
// never written over. false with the reason in why.
bool write_whole_file(const std::string& path, const std::string& text, bool replace, std::string& why);
