#pragma once

struct TransferContext;

// "READ E.C.U. MAP" of the maps and firmware windows: the identity and the eight map blocks
// into the map text (LogText); the firmware window also keeps the bytes in IO_Buf. A block
// with a bad checksum or a read that timed out is a failed read: save and burn stay disabled
// and the status says so in red.
namespace MapReader {
void read(TransferContext &c);
}
