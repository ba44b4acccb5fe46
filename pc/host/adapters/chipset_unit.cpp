// The chipset unit: picks the chipset model from the settings and routes
// port accesses, BIOS calls, mode look-ups and text-window accesses to it.
// It sits in front of the plain VGA and sees every port access first.
#include <stdlib.h>
#include <string.h>

#include "pc/host/adapters/adapter_models.h"
#include "pc/host/adapters/chipset.h"
#include "pc/host/board_state.h"
#include "pc/host/memory_map.h"
#include "pc/pc_names.h"

enum {
    KIB_MIN = 256,
    KIB_MAX = 2048,
    KIB_STEP = 64,
    KIB_DEFAULT = 1024,
};

// Plain ports a chipset may decode, kept under their low byte.
static const uint16_t PLAIN_PORTS[] = {TSENG_HERCULES_COMPAT, TSENG_SEGMENT_SELECT, AHEAD_INDEX + 1,
                                       TSENG_MODE_CONTROL};

// Own index/data pairs: the index port of each space that has one.
static const struct {
    chip_space space;
    uint16_t index_port;
} OWN_PAIRS[] = {{SPACE_OAK, OAK_INDEX}, {SPACE_CT, CT_INDEX}, {SPACE_ATI, ATI_INDEX}};

// ---- Settings ----------------------------------------------------------------------

// "[vesa+|everex+]CHIP[:KIB]": a VESA BIOS or an Everex BIOS over the chip,
// with 256 to 2048 KiB of video memory in steps of 64 (1024 when not given).
bool chipset_parse(const char *value, board_settings *s) {
    bool vesa = strncmp(value, "vesa+", 5) == 0;
    bool everex = strncmp(value, "everex+", 7) == 0;
    value += vesa ? 5 : everex ? 7 : 0;
    const char *colon = strchr(value, ':');
    int length = colon ? (int)(colon - value) : (int)strlen(value);
    const chipset_model *model = chipset_model_named(value, length);
    if (model == nullptr) return false;
    long kib = KIB_DEFAULT;
    if (colon) {
        char *end;
        kib = strtol(colon + 1, &end, 10);
        if (colon[1] == '\0' || *end != '\0' || kib < KIB_MIN || kib > KIB_MAX || kib % KIB_STEP)
            return false;
    }
    s->adapter = vesa ? ADAPTER_VESA : ADAPTER_VGA;
    s->video_kib = (uint32_t)kib;
    s->chipset = model;
    s->everex_bios = everex || strcmp(model->name, "everex") == 0;
    return true;
}

void chipset_reset() {
    memset(&board.chipset, 0, sizeof board.chipset);
    board.chipset.model = board.settings.chipset;
    board.chipset.everex_bios = board.settings.everex_bios;
    const chipset_model *model = board.chipset.model;
    memory_bank_text(model != nullptr && model->banks_text);
    if (model == nullptr) return;
    for (int i = 0; i < model->register_count; i++) {
        const chip_register &r = model->registers[i];
        board.chipset.present[r.space][r.index] = true;
        board.chipset.writable[r.space][r.index] = r.writable;
        board.chipset.regs[r.space][r.index] = r.value;
    }
    if (model->configure) model->configure(board.chipset.regs, board.settings.video_kib);
    chipset_update_window();
}

// ---- Registers -----------------------------------------------------------------------

void chipset_update_window() {
    if (board.chipset.model && board.chipset.model->window_base)
        board.video.window_base =
            board.chipset.model->window_base(board.chipset.regs, board.video) %
            board.video.memory_size;
}

static bool space_used(chip_space space) {
    for (int i = 0; i < CHIP_REGISTERS_MAX; i++)
        if (board.chipset.present[space][i]) return true;
    return false;
}

// The extended register behind a VGA index pair: only indices beyond the
// plain VGA's registers belong to the board.chipset.
static bool vga_pair_register(const register_pair *pair, chip_space space, chip_space *found,
                              uint8_t *index) {
    if (pair->index < pair->count) return false;
    *found = space;
    *index = pair->index;
    return true;
}

// The chipset register a data port reaches, if any.
static bool locate(uint16_t port, chip_space *space, uint8_t *index) {
    video_unit *v = &board.video;
    switch (port) {
    case SC_INDEX + 1: return vga_pair_register(&v->sequencer, SPACE_SR, space, index);
    case GC_INDEX + 1: return vga_pair_register(&v->graphics, SPACE_GR, space, index);
    case CRTC_INDEX + 1: return vga_pair_register(&v->crtc, SPACE_CR, space, index);
    default: break;
    }
    for (const auto &pair : OWN_PAIRS)
        if (port == pair.index_port + 1) {
            *space = pair.space;
            *index = board.chipset.index[pair.space];
            return space_used(pair.space);
        }
    for (uint16_t plain : PLAIN_PORTS)
        if (port == plain) {
            *space = SPACE_PORT;
            *index = plain_port(port);
            return true;
        }
    return false;
}

static bool own_index_port(uint16_t port, chip_space *space) {
    for (const auto &pair : OWN_PAIRS)
        if (port == pair.index_port && space_used(pair.space)) {
            *space = pair.space;
            return true;
        }
    return false;
}

bool chipset_port_in(uint16_t port, uint8_t *value) {
    board.chipset.port_accesses++;
    const chipset_model *model = board.chipset.model;
    chip_space space;
    uint8_t index;
    if (model == nullptr) return false;
    if (own_index_port(port, &space)) {
        *value = board.chipset.index[space];
        return true;
    }
    if (!locate(port, &space, &index)) return false;
    if (model->access && model->access(board.chipset.regs, board.video, space, index, false, value))
        return true;
    if (!board.chipset.present[space][index]) return false;
    *value = board.chipset.regs[space][index];
    return true;
}

// Writes to the miscellaneous output are stored here too, as some chipsets
// page with its bit 5.
bool chipset_port_out(uint16_t port, uint8_t value) {
    board.chipset.port_accesses++;
    const chipset_model *model = board.chipset.model;
    chip_space space;
    uint8_t index;
    if (model == nullptr) return false;
    if (port == MISC_OUTPUT_WRITE) {
        board.video.misc_output = value;
        chipset_update_window();
        return true;
    }
    if (own_index_port(port, &space)) {
        board.chipset.index[space] = value;
        return true;
    }
    if (!locate(port, &space, &index)) return false;
    if (!(model->access &&
          model->access(board.chipset.regs, board.video, space, index, true, &value))) {
        if (!board.chipset.present[space][index]) return false;
        uint8_t keep = (uint8_t)~board.chipset.writable[space][index];
        board.chipset.regs[space][index] =
            (board.chipset.regs[space][index] & keep) | (value & ~keep);
    }
    chipset_update_window();
    return true;
}

// ---- BIOS ----------------------------------------------------------------------------

video_mode_list chipset_modes() {
    const chipset_model *model = board.chipset.model;
    if (model == nullptr) return video_mode_list{nullptr, 0};
    return video_mode_list{model->modes, model->mode_count};
}

bool chipset_bios_call(cpu_regs *r) {
    const chipset_model *model = board.chipset.model;
    if (board.settings.adapter == ADAPTER_VESA && vesa_bios_call(r, chipset_modes())) return true;
    if (model == nullptr) return false;
    if (board.chipset.everex_bios && everex_bios_call(r, board.settings.video_kib)) return true;
    return model->bios_call && model->bios_call(r, board.settings.video_kib);
}

uint32_t adapter_model_port_accesses() { return board.chipset.port_accesses; }
