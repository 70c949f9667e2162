/*
 * Implements the checksum, sealing, 14-bit pair writing, high-bits packing and version parsing
 * declared in Framing.h. Each function works only on buffers the caller supplies and keeps no
 * state.
 */
#include "Framing.h"

#include <cstdio>

namespace Framing {

unsigned char Checksum(const unsigned char* bytes, int count)
{
    unsigned sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    // A lone byte 0x87 sums to 135, and 135 & 0x7F = 7.
    return static_cast<unsigned char>(sum & 0x7F);
}

bool Seal(unsigned char* packet, int length)
{
    if (length < 2)
        return false;
    packet[length - 1] = Checksum(packet, length - 1);
    return true;
}

void PutPair(unsigned char* bytes, int value)
{
    bytes[0] = static_cast<unsigned char>(value & 0x7F);
    // Bits above the 14th are dropped: 16384 writes 0, 0.
    bytes[1] = static_cast<unsigned char>((value >> 7) & 0x7F);
}

void UnpackHighBits(const unsigned char* group, int count, unsigned char* out)
{
    const unsigned char high = group[0];
    // Capped at seven entries even when count is larger.
    for (int k = 0; k < count && k < 7; ++k)
        out[k] = static_cast<unsigned char>((group[k + 1] & 0x7F) | (((high >> k) & 1) << 7));
}

void PackHighBits(const unsigned char* in, int count, unsigned char* group)
{
    unsigned char high = 0;
    for (int k = 0; k < count && k < 7; ++k) {
        high |= static_cast<unsigned char>(((in[k] >> 7) & 1) << k);
        group[k + 1] = static_cast<unsigned char>(in[k] & 0x7F);
    }
    group[0] = high;
}

int ParseVersion(const char* text, int* a, int* b, int* c)
{
    *a = *b = *c = 0;
    return std::sscanf(text, "%d.%d.%d", a, b, c);
}

} // namespace Framing
