// GTK's default font and minimum control heights do not fit the skin's fixed
// 20-pixel rows: a smaller GUI font and no minimum heights for entries, spin
// buttons and combo boxes. Installed once at start-up, before any window.
#ifndef WINDOW_BASE_COMPACT_STYLE_H
#define WINDOW_BASE_COMPACT_STYLE_H

void InstallCompactStyle();

#endif
