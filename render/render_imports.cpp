// What the renderer takes from above, until the frame driver fills it.
#include "render/render_imports.h"

namespace {
void no_step_pause() {}
}  // namespace

render_import_table render_imports = {no_step_pause};
