// append_container: writes a program made of a stub followed by a picture
// container (each picture's bytes and its record, then the tail), as the maker
// lays it down. The build uses it for the maker's own container; tests use it
// to make programs with chosen records and tails.
//
//   append_container STUB OUT [options] PICTURE...
//     --cycle N  --stopkey N  --keepmode N   tail fields (default 0)
//     --count N                              tail count (default: pictures)
//     --magic TEXT                           tail magic (default PIXOVA3)
//     --mode N                               every record's mode (default -1)
//     --autoscale N  --record-stopkey N      every record's autoscale and stopkey
//     --name NAME                            record name of the next picture
//     --length N                             record length of the next picture
//
// A record's name is by default the picture's file name in upper case; its
// length is the picture's size. OUT is written through a temporary file and
// made executable.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../pixova/core/container.h"

struct picture_input {
    std::string path, name;
    long length_override = -1;
};

struct options {
    std::string stub, out, magic = CONTAINER_MAGIC;
    long cycle = 0, stopkey = 0, keepmode = 0, count = -1, mode = MODE_BY_HEIGHT;
    long autoscale = 0, record_stopkey = 0;
    std::vector<picture_input> pictures;
};

[[noreturn]] static void fail(const char *what, const std::string &detail) {
    fprintf(stderr, "append_container: %s%s\n", what, detail.c_str());
    exit(1);
}

static bool read_file(const std::string &path, std::vector<uint8_t> *bytes) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t block[65536];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        bytes->insert(bytes->end(), block, block + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

static std::string upper_base_name(const std::string &path) {
    std::string base = path.substr(path.find_last_of('/') + 1);
    for (char &c : base)
        c = (char)toupper((unsigned char)c);
    return base;
}

static long number(const char *text) {
    char *end;
    long value = strtol(text, &end, 0);
    if (*text == 0 || *end != 0) fail("not a number: ", text);
    return value;
}

static options parse_arguments(int argc, char **argv) {
    options o;
    std::string next_name;
    long next_length = -1;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if (a.rfind("--", 0) == 0 && !has_value) fail("missing value for ", a);
        if (a == "--cycle")
            o.cycle = number(argv[++i]);
        else if (a == "--stopkey")
            o.stopkey = number(argv[++i]);
        else if (a == "--keepmode")
            o.keepmode = number(argv[++i]);
        else if (a == "--count")
            o.count = number(argv[++i]);
        else if (a == "--mode")
            o.mode = number(argv[++i]);
        else if (a == "--autoscale")
            o.autoscale = number(argv[++i]);
        else if (a == "--record-stopkey")
            o.record_stopkey = number(argv[++i]);
        else if (a == "--magic")
            o.magic = argv[++i];
        else if (a == "--name")
            next_name = argv[++i];
        else if (a == "--length")
            next_length = number(argv[++i]);
        else if (a.rfind("--", 0) == 0)
            fail("unknown option ", a);
        else if (positional.size() < 2)
            positional.push_back(a);
        else {
            o.pictures.push_back(
                {a, next_name.empty() ? upper_base_name(a) : next_name, next_length});
            next_name.clear();
            next_length = -1;
        }
    }
    if (positional.size() < 2) fail("usage: append_container STUB OUT [options] PICTURE...", "");
    o.stub = positional[0];
    o.out = positional[1];
    return o;
}

static picture_record make_record(const picture_input &p, size_t size, const options &o) {
    picture_record r;
    memset(&r, 0, sizeof r);
    strncpy(r.name, p.name.c_str(), NAME_SIZE - 1);
    r.length = (int32_t)(p.length_override >= 0 ? p.length_override : (long)size);
    r.mode = (int16_t)o.mode;
    r.autoscale = (uint16_t)o.autoscale;
    r.stopkey = (uint16_t)o.record_stopkey;
    return r;
}

static container_tail make_tail(const options &o) {
    container_tail t;
    memset(&t, 0, sizeof t);
    t.cycle = (uint16_t)o.cycle;
    t.count = (int16_t)(o.count >= 0 ? o.count : (long)o.pictures.size());
    t.stopkey = (uint16_t)o.stopkey;
    t.keepmode = (uint16_t)o.keepmode;
    memcpy(t.magic, o.magic.c_str(), std::min(o.magic.size(), sizeof t.magic));
    return t;
}

int main(int argc, char **argv) {
    options o = parse_arguments(argc, argv);
    std::vector<uint8_t> image;
    if (!read_file(o.stub, &image)) fail("cannot read ", o.stub);
    for (const picture_input &p : o.pictures) {
        std::vector<uint8_t> data;
        if (!read_file(p.path, &data)) fail("cannot read ", p.path);
        picture_record r = make_record(p, data.size(), o);
        image.insert(image.end(), data.begin(), data.end());
        const uint8_t *rb = (const uint8_t *)&r;
        image.insert(image.end(), rb, rb + sizeof r);
    }
    container_tail t = make_tail(o);
    const uint8_t *tb = (const uint8_t *)&t;
    image.insert(image.end(), tb, tb + sizeof t);

    std::string temp = o.out + ".tmp";
    FILE *f = fopen(temp.c_str(), "wb");
    if (!f) fail("cannot write ", temp);
    bool ok = fwrite(image.data(), 1, image.size(), f) == image.size();
    ok = (fclose(f) == 0) && ok;
    if (!ok || rename(temp.c_str(), o.out.c_str()) != 0) {
        remove(temp.c_str());
        fail("cannot write ", o.out);
    }
    chmod(o.out.c_str(), 0755);
    return 0;
}
