// PNG snapshots and cell dumps (snapshots.cpp; the web board takes none,
// pc/web/web_display.cpp). Board code only.
#pragma once

void snapshots_reset();
void snapshot_on_wait();
bool snapshot_write(const char *png_path, const char *cells_path);
