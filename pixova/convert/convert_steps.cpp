// The conversion's steps as the table the maker looks up (see convert.h).
#include "convert.h"

extern "C" __attribute__((visibility("default"))) const convert_steps pixova_convert_steps = {
    probe_picture, decode_picture, fit_finish, write_picture_gif};
