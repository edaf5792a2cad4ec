#pragma once

struct TransferContext;

// "BURN File to E.C.U." of the maps and firmware windows: the map text in LogText written back
// into the ECU (erase, eight blocks of 256 bytes each echoed, each committed) and read back
// into LogText_Verify for a block-by-block comparison. All eight blocks are parsed before the
// first byte goes out: a map text that does not hold eight whole blocks of values 0..255 sends
// nothing at all. Any time-out, wrong echo, bad checksum on the read-back or difference is
// "Programming FAIL !!!!", and after the first failure nothing more is written.
namespace MapBurner {
void burn(TransferContext &c);
}
