// What a run left behind, in host terms: the configured copy it wrote and what is in it, or
// which end the run took without one. Told in one line when the run ends, and as fields of
// the screen log's exit event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/vpc/virtual_pc.h"
#include "installer/screens.h"

namespace script {

struct copy_facts {
    std::string dos_path;    // "C:\DISKMILL.COM"
    std::string host_path;   // empty when the drive cannot tell
    std::string image;       // the disk image the copy lies inside, for a drive on one
    // Read back from the written file; none when it holds no configuration block.
    std::optional<uint8_t> machine_class;
    int drive_entries = 0;
    // "A:" for a sector read from that drive, "image" for the image's own, "none" for an
    // image without a boot sector slot.
    std::string boot_sector;
    std::string boot_image;   // the disk image behind that drive, when there is one
};

struct run_outcome {
    int code = 0;
    std::optional<copy_facts> copy;
    std::string end;       // without a copy: which end it was, in a few words
    std::string failure;   // without a copy, for an end a failed service caused: the reason
};

// The program's screen shown last on the cells: of those whose first line of text is there,
// the one lowest down (a screen that is not cleared first is printed below the one before).
std::optional<screen_id> screen_shown(const vpc::screen_cells& cells);

// Takes the facts from the virtual PC after the run, reading the copy back through its drive.
run_outcome outcome_of(vpc::virtual_pc& pc, int code);

// "wrote /home/me/c/DISKMILL.COM (C:\DISKMILL.COM): machine class 0x01, no drive entries,
// the image's own boot sector", or "no copy written, exit code 0: left with Esc at the
// welcome screen".
std::string outcome_line(const run_outcome& outcome);

}  // namespace script
