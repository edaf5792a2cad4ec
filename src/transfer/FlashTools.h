#pragma once

struct TransferContext;

// The firmware window's image tools: the flash read (32 pages of 1024 bytes into a decimal
// listing in LogText and a hexadecimal one in LogText_Verify), the image decoder (the eight map
// blocks again, as records of 258 bytes in IO_Buf with an addressed dump) and the offline image
// check of those records. A time-out or a bad checksum ends each with a failure line.
namespace FlashTools {
void readFlash(TransferContext &c);
void decodeImage(TransferContext &c);
void checkImage(TransferContext &c);
// Clears the transfer log and LogText, the log blue, the failure cleared (RESET).
void reset(TransferContext &c);
} // namespace FlashTools
