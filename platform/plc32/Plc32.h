#pragma once

// The soft PLC's data exchange as the whole system calls it. Every call returns non-zero on
// success and 0 on failure; it is thread-safe and costs microseconds.
//
// Area 'D' (a data block): `start` is the first data word (word n covers DBB 2n and 2n+1), `db` the
// block's number and `count` a number of words. Words cross in the PC's byte order: S7 byte n of
// the range lies at buffer index n XOR 1, so a 16-bit read at an even index is the S7 word's value
// and the S7 double word DBD n is (word n << 16) | word n+2.
// Areas 'E' (inputs), 'A' (outputs), 'M' (flags): `start` is the first byte address, `count` a
// number of bytes, `db` 0; bytes cross unswapped, in S7 order.
// A range beyond a block's length, a missing block, an unknown area or a link that is down fails
// the call and leaves the buffer untouched.
int ReadVals(char area, int start, int db, int count, void* buffer);
int WriteVals(char area, int start, int db, int count, const void* buffer);

// Reads the whole block `db`. `*length` is the buffer's capacity in words on entry and the number
// of words delivered on return: the block's length, capped at the capacity. On failure `*length`
// becomes 0, so a caller learning a block's length never trusts a stale value. `reserved` is 0.
int ReadDB(int db, void* buffer, int* length, int reserved);

// Read-modify-writes made under the soft PLC's own lock, for bits the PC shares a byte or word
// with the soft PLC: whatever the soft PLC sets or clears in the range at the same time is kept.
// Same arguments and buffer layout as WriteVals; `mask` is laid out like the buffer. Each byte
// keeps its bits where `mask` is 0 and takes those of `values` where `mask` is 1. A block that is
// unreadable or unwritable fails the call and changes nothing.
int WriteMasked(char area, int start, int db, int count, const void* values, const void* mask);
// Sets the bits of `mask`.
int SetBits(char area, int start, int db, int count, const void* mask);
// Clears the bits of `mask`.
int ClearBits(char area, int start, int db, int count, const void* mask);
// Adds `addend` to the S7 double word DBD `address` of block `db` under the soft PLC's own lock
// (wrapping at 32 bits), so a count the soft PLC makes at the same moment is kept; `*result`
// (when not null) receives the new value. Fails, changing nothing, on an unreadable or
// unwritable block or an address outside it.
int AddDword(int db, int address, unsigned addend, unsigned* result);

// Reads the range into `buffer` (laid out as ReadVals's) and sets it to 0 in the same step under
// the soft PLC's lock, so a count the soft PLC adds meanwhile is either read or left in the
// block, never lost. At most 64 words (bytes for an area). Fails, changing nothing, on a block
// that is unreadable or unwritable.
int ReadAndClear(char area, int start, int db, int count, void* buffer);

// The start of the soft PLC the calls reach, as its image names it: another value once the soft
// PLC has been restarted (its blocks then start empty), 0 while none is reached.
unsigned long long ImageGeneration();
