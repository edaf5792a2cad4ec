#pragma once

struct TransferContext;

// "BURN File to E.C.U." of the maps and firmware windows: the map text in LogText through the
// burn gate (SafeBurn). A text that does not hold eight whole blocks of values 0..255, or holds
// a block read bad, sends nothing at all and says why in a box; then the ECU's own map is
// read and kept in backups/, the difference is shown for the operator's go-ahead, and the map
// is erased, written block by block (each byte echoed) and read back into LogText_Verify for a
// block-by-block comparison. Any time-out, wrong echo, bad checksum on the read-back or
// difference is "Programming FAIL !!!!" with one message box saying why; after the first
// failure nothing more is written, and after a stop inside a block nothing at all.
namespace MapBurner {
void burn(TransferContext &c);
// The firmware window's "MASS Erase" through the same gate: the ECU's standing, a question
// (default Cancel) naming what it erases, the line settled; the map as last read forgotten.
void massErase(TransferContext &c);
} // namespace MapBurner
