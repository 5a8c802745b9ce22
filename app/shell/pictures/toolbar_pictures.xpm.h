// Written by scripts/make-toolbar-pictures; edit the script, not this file.

// tool 1040
static const char* const outlined_xpm[] = {
"16 16 2 1",
"  c None",
"b c #2A62C8",
"                ",
"                ",
"                ",
"  bbbbbbbbbbbb  ",
"  b          b  ",
"  b          b  ",
"  b          b  ",
"  b          b  ",
"  bbbbbb     b  ",
"       b     b  ",
"       b     b  ",
"       b     b  ",
"       bbbbbbb  ",
"                ",
"                ",
"                "
};

// tool 1041
static const char* const filled_xpm[] = {
"16 16 2 1",
"  c None",
"b c #2A62C8",
"                ",
"                ",
"                ",
"  bbbbbbbbbbbb  ",
"  b  b  b  b b  ",
"  b b  b  b  b  ",
"  bb  b  b  bb  ",
"  b  b  b  b b  ",
"  bbbbbb  b  b  ",
"       b b  bb  ",
"       bb  b b  ",
"       b  b  b  ",
"       bbbbbbb  ",
"                ",
"                ",
"                "
};

// tool 1042
static const char* const solid_xpm[] = {
"16 16 2 1",
"  c None",
"b c #2A62C8",
"                ",
"                ",
"                ",
"  bbbbbbbbbbbb  ",
"  bbbbbbbbbbbb  ",
"  bbbbbbbbbbbb  ",
"  bbbbbbbbbbbb  ",
"  bbbbbbbbbbbb  ",
"  bbbbbbbbbbbb  ",
"       bbbbbbb  ",
"       bbbbbbb  ",
"       bbbbbbb  ",
"       bbbbbbb  ",
"                ",
"                ",
"                "
};

// tool 1045
static const char* const color_display_xpm[] = {
"16 16 5 1",
"  c None",
"b c #2A62C8",
"k c #202020",
"n c #30A040",
"r c #D02828",
"                ",
"                ",
" kkkkkkkkkkkkkk ",
" krrrrnnnnnbbbk ",
" krrrrnnnnnbbbk ",
" krrrrnnnnnbbbk ",
" krrrrnnnnnbbbk ",
" krrrrnnnnnbbbk ",
" krrrrnnnnnbbbk ",
" krrrrnnnnnbbbk ",
" krrrrnnnnnbbbk ",
" krrrrnnnnnbbbk ",
" krrrrnnnnnbbbk ",
" kkkkkkkkkkkkkk ",
"                ",
"                "
};

// tool 1046
static const char* const black_display_xpm[] = {
"16 16 3 1",
"  c None",
"k c #202020",
"w c #FFFFFF",
"                ",
"                ",
" kkkkkkkkkkkkkk ",
" kwwwwwwwwwwwwk ",
" kkkkkkwwkkkkkk ",
" kkkkkkwwkkkkkk ",
" kkkkkkwwkkkkkk ",
" kkkkkkwwkkkkkk ",
" kkkkkkwwkkkkkk ",
" kkkkkkwwkkkkkk ",
" kkkkkkwwkkkkkk ",
" kkkkkkwwkkkkkk ",
" kwwwwwwwwwwwwk ",
" kkkkkkkkkkkkkk ",
"                ",
"                "
};

// tool 1134
static const char* const text_parameters_xpm[] = {
"16 16 3 1",
"  c None",
"k c #202020",
"r c #D02828",
"                ",
"                ",
"  kkkkkkkkkk    ",
"  kkkkkkkkkk    ",
"      kk        ",
"      kk        ",
"      kk        ",
"      kk        ",
"      kk        ",
"      kk     rr ",
"      kk    rr  ",
"      kk   rr   ",
"      kk  rr    ",
"      kk  r     ",
"                ",
"                "
};

// tool 1136
static const char* const show_grid_xpm[] = {
"16 16 3 1",
"  c None",
"g c #808080",
"k c #202020",
"                ",
" kg  kg  kg  kg ",
" g   g   g   g  ",
"                ",
"                ",
" kg  kg  kg  kg ",
" g   g   g   g  ",
"                ",
"                ",
" kg  kg  kg  kg ",
" g   g   g   g  ",
"                ",
"                ",
" kg  kg  kg  kg ",
" g   g   g   g  ",
"                "
};

// tool 1110
static const char* const zoom_fit_xpm[] = {
"16 16 5 1",
"  c None",
"c c #8CB8F0",
"d c #805020",
"k c #202020",
"r c #D02828",
"rrrr        rrrr",
"r              r",
"r   kkkkk      r",
"r  kkccckk     r",
"  kkccccckk     ",
"  kccccccck     ",
"  kccccccck     ",
"  kccccccck     ",
"  kkccccckk     ",
"   kkccckdd     ",
"    kkkkkddd    ",
"          ddd   ",
"r          ddd r",
"r           dd r",
"r              r",
"rrrr        rrrr"
};

// tool 1111
static const char* const zoom_x2_xpm[] = {
"16 16 4 1",
"  c None",
"c c #8CB8F0",
"d c #805020",
"k c #202020",
"                ",
"                ",
"    kkkkk       ",
"   kkccckk      ",
"  kkcckcckk     ",
"  kccckccck     ",
"  kckkkkkck     ",
"  kccckccck     ",
"  kkcckcckk     ",
"   kkccckdd     ",
"    kkkkkddd    ",
"          ddd   ",
"           ddd  ",
"            dd  ",
"                ",
"                "
};

// tool 1112
static const char* const zoom_half_xpm[] = {
"16 16 4 1",
"  c None",
"c c #8CB8F0",
"d c #805020",
"k c #202020",
"                ",
"                ",
"    kkkkk       ",
"   kkccckk      ",
"  kkccccckk     ",
"  kccccccck     ",
"  kckkkkkck     ",
"  kccccccck     ",
"  kkccccckk     ",
"   kkccckdd     ",
"    kkkkkddd    ",
"          ddd   ",
"           ddd  ",
"            dd  ",
"                ",
"                "
};

// tool 1114
static const char* const zoom_initial_xpm[] = {
"16 16 5 1",
"  c None",
"c c #8CB8F0",
"d c #805020",
"k c #202020",
"n c #30A040",
"                ",
"                ",
"       kkkkk    ",
" n    kkccckk   ",
" n  nkkccccckk  ",
" n n kccccccck  ",
" nn  kccccccck  ",
" n n kccccccck  ",
" n  nkkccccckk  ",
" n    kkccckdd  ",
"       kkkkkddd ",
"             ddd",
"              dd",
"               d",
"                ",
"                "
};

// tool 1115
static const char* const zoom_previous_xpm[] = {
"16 16 5 1",
"  c None",
"c c #8CB8F0",
"d c #805020",
"k c #202020",
"n c #30A040",
"                ",
"                ",
"       kkkkk    ",
"      kkccckk   ",
"     kkccccckk  ",
"     kccccccck  ",
"     kccccccck  ",
"     kccccccck  ",
"     kkccccckk  ",
"   n  kkccckdd  ",
"  n    kkkkkddd ",
" n           ddd",
"nnnnnnn       dd",
" n             d",
"  n             ",
"   n            "
};

// tool 1105
static const char* const pause_refreshing_xpm[] = {
"16 16 3 1",
"  c None",
"k c #202020",
"o c #F0A020",
"                ",
"                ",
"   kkkk  kkkk   ",
"   kook  kook   ",
"   kook  kook   ",
"   kook  kook   ",
"   kook  kook   ",
"   kook  kook   ",
"   kook  kook   ",
"   kook  kook   ",
"   kook  kook   ",
"   kook  kook   ",
"   kook  kook   ",
"   kkkk  kkkk   ",
"                ",
"                "
};

// tool 1106
static const char* const stop_refreshing_xpm[] = {
"16 16 4 1",
"  c None",
"k c #202020",
"r c #D02828",
"w c #FFFFFF",
"                ",
"     kkkkkk     ",
"    krrrrrrk    ",
"   krrrrrrrrk   ",
"  krrrrrrrrrrk  ",
" krrrrrrrrrrrrk ",
" krrrrrrrrrrrrk ",
" krrwwwwwwwwrrk ",
" krrwwwwwwwwrrk ",
" krrrrrrrrrrrrk ",
" krrrrrrrrrrrrk ",
"  krrrrrrrrrrk  ",
"   krrrrrrrrk   ",
"    krrrrrrk    ",
"     kkkkkk     ",
"                "
};

// tool 1116
static const char* const zoom_next_xpm[] = {
"16 16 5 1",
"  c None",
"c c #8CB8F0",
"d c #805020",
"k c #202020",
"n c #30A040",
"                ",
"                ",
"   kkkkk        ",
"  kkccckk       ",
" kkccccckk      ",
" kccccccck      ",
" kccccccck      ",
" kccccccck      ",
" kkccccckk      ",
"  kkccckdd  n   ",
"   kkkkkddd  n  ",
"         ddd  n ",
"         nnnnnnn",
"           dd n ",
"             n  ",
"            n   "
};

// tool 1117
static const char* const zoom_last_xpm[] = {
"16 16 5 1",
"  c None",
"c c #8CB8F0",
"d c #805020",
"k c #202020",
"n c #30A040",
"                ",
"                ",
"   kkkkk        ",
"  kkccckk     n ",
" kkccccckk n  n ",
" kccccccck  n n ",
" kccccccck nnnn ",
" kccccccck  n n ",
" kkccccckk n  n ",
"  kkccckdd    n ",
"   kkkkkddd     ",
"         ddd    ",
"          ddd   ",
"           dd   ",
"                ",
"                "
};

// tool 1150
static const char* const structures_xpm[] = {
"16 16 4 1",
"  c None",
"c c #8CB8F0",
"k c #202020",
"y c #F0E060",
"                ",
" kkkkk          ",
" kyyyk          ",
" kyyyk          ",
" kkkkk          ",
"   k            ",
"   k    kkkkkk  ",
"   k    kcccck  ",
"   kkkkkkcccck  ",
"   k    kkkkkk  ",
"   k            ",
"   k    kkkkkk  ",
"   kkkkkkcccck  ",
"        kcccck  ",
"        kkkkkk  ",
"                "
};

// tool 1160
static const char* const layers_xpm[] = {
"16 16 5 1",
"  c None",
"b c #2A62C8",
"k c #202020",
"n c #30A040",
"o c #F0A020",
"                ",
"                ",
"       kkk      ",
"     knnnnnk    ",
"   knnnnnnnnnk  ",
" knnnnnnnnnnnnnk",
"   knnnkkknnnk  ",
"     koooook    ",
"   koooooooook  ",
" koooooooooooook",
"   koookkkoook  ",
"     kbbbbbk    ",
"   kbbbbbbbbbk  ",
" kbbbbbbbbbbbbbk",
"   kbbbbbbbbbk  ",
"     kbbbbbk    "
};

// tool 1123
static const char* const birds_eye_xpm[] = {
"16 16 5 1",
"  c None",
"k c #202020",
"l c #C8C8C8",
"r c #D02828",
"w c #FFFFFF",
"                ",
"kkkkkkkkkkkkkkkk",
"kwwwwwwwwwwwwwwk",
"kwllllllwwwwwwwk",
"kwllllllwwwwwwwk",
"kwllrrrrrrrrwwwk",
"kwllrlllwwwrwwwk",
"kwllrlllwwwrwwwk",
"kwwwrwwwwllrllwk",
"kwwwrwwwwllrllwk",
"kwwwrrrrrrrrllwk",
"kwwwwwwwwlllllwk",
"kwwwwwwwwlllllwk",
"kwwwwwwwwwwwwwwk",
"kkkkkkkkkkkkkkkk",
"                "
};

// tool 1120
static const char* const zoom_mode_xpm[] = {
"16 16 5 1",
"  c None",
"b c #2A62C8",
"c c #8CB8F0",
"d c #805020",
"k c #202020",
"bbbbbbbbb       ",
"b       b       ",
"b       b       ",
"b       b       ",
"b     kkkkk     ",
"b    kkccckk    ",
"bbbbkkccccckk   ",
"    kccccccck   ",
"    kccccccck   ",
"    kccccccck   ",
"    kkccccckk   ",
"     kkccckdd   ",
"      kkkkkddd  ",
"            ddd ",
"             ddd",
"              dd"
};

// tool 1121
static const char* const pan_mode_xpm[] = {
"16 16 3 1",
"  c None",
"b c #2A62C8",
"k c #202020",
"                ",
"       k        ",
"      kkk       ",
"     k k k      ",
"       k        ",
"   k   k    k   ",
"  k   bbb    k  ",
" kkkkkbbbkkkkkk ",
"  k   bbb    k  ",
"   k   k    k   ",
"       k        ",
"       k        ",
"     k k k      ",
"      kkk       ",
"       k        ",
"                "
};

// tool 1122
static const char* const magnifying_glass_xpm[] = {
"16 16 5 1",
"  c None",
"b c #2A62C8",
"d c #805020",
"k c #202020",
"y c #F0E060",
"                ",
"    kkkkk       ",
"   kkyyykk      ",
"  kyyyyyyyk     ",
" kkyybbbyykk    ",
" kyyybbbyyyk    ",
" kyyybbbyyyk    ",
" kyyybbbyyyk    ",
" kkyybbbyykk    ",
"  kyyyyyydd     ",
"   kkyyykddd    ",
"    kkkkk ddd   ",
"           ddd  ",
"            dd  ",
"                ",
"                "
};

// tool 1124
static const char* const magnifying_window_xpm[] = {
"16 16 5 1",
"b c #2A62C8",
"c c #8CB8F0",
"d c #805020",
"k c #202020",
"w c #FFFFFF",
"kkkkkkkkkkkkkkkk",
"kbbbbbbbbbbbbbbk",
"kbbbbbbbbbbbbbbk",
"kbbbbbbbbbbbbbbk",
"kwwwwwwwwwwwwwwk",
"kwwwwkkkwwwwwwwk",
"kwwwkccckwwwwwwk",
"kwwkccccckwwwwwk",
"kwwkccccckwwwwwk",
"kwwkccccckwwwwwk",
"kwwwkccckwwwwwwk",
"kwwwwkkkwddwwwwk",
"kwwwwwwwwdddwwwk",
"kwwwwwwwwwdddwwk",
"kwwwwwwwwwwdddwk",
"kkkkkkkkkkkkddkk"
};

// tool 1126
static const char* const tool_mode_xpm[] = {
"16 16 3 1",
"  c None",
"k c #202020",
"r c #D02828",
"                ",
"           k    ",
"          krk   ",
"         k  rk  ",
"        kr    k ",
"       k     k  ",
"      kr    k   ",
"     k  r  k    ",
"    kr    k     ",
"   k     k      ",
"  kr    k       ",
" k  r  k        ",
"  k   k         ",
"   k k          ",
"    k           ",
"                "
};

// tool 1905
static const char* const show_filters_xpm[] = {
"16 16 3 1",
"  c None",
"k c #202020",
"n c #30A040",
"                ",
"                ",
" kkkkkkkkkkkkkk ",
"  nnnnnnnnnnnn  ",
"   k        k   ",
"    nnnnnnnnk   ",
"    k      k    ",
"     k    k     ",
"      knnk      ",
"      k  k      ",
"      k  k      ",
"      k  k      ",
"      k  k      ",
"       kkk      ",
"         k      ",
"                "
};
