#pragma once
#include <cstdint>
#include <span>

namespace softplc {

// The soft PLC's tooling lifespan counters in DB18 (S7 double words, big-endian), each with a
// current count (the PC resets it when the tool is replaced) and an accumulated one (never reset):
// test probes 1-8 current DBD0-28, accumulated DBD48-76; sorter chutes 1-4 current DBD32-44,
// accumulated DBD80-92; other counters 1-12 current DBD96-140, accumulated DBD144-188; other
// counters 13-50 current DBD192-340, accumulated DBD1300-1448.
//
// Every unit that runs through a sort bin passes every test probe, drops down the sorter chute of
// its bin (bins 1, 5, 9 ... chute 1; 2, 6, ... chute 2; and so on) and is picked by the collet
// (other counter 1) and inserted by insertion A (other counter 8).
constexpr int kLifespanBlock = 18;
constexpr int kLifespanWords = 726;

// Counts `units` units of sort bin `bin` into DB18's bytes (as held in the image); a block too
// short is left alone. The counters wrap at 32 bits as the PLC's do.
void CountLifespan(std::span<uint8_t> db18, int bin, uint32_t units);

}  // namespace softplc
