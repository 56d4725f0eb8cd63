// What the renderer takes from the layers above it, as a table that the
// frame driver fills: the renderer calls upward through it alone.
#pragma once

struct render_import_table {
    // Step mode: shows the partial frame and waits for one press and
    // release of S (or the viewer's end), before each thing is drawn.
    void (*step_pause)();
};
// Until the frame driver fills it, each entry does nothing.
extern render_import_table render_imports;
