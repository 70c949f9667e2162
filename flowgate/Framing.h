// Byte-level framing of the device protocol: 7-bit data, 14-bit pairs,
// high-bits bytes and the additive checksum.
#pragma once

#include <cstddef>

namespace Framing {

// Every protocol read and the request buffers are this long.
constexpr int kChunkLength = 64;

// True for a code byte (bit 7 set).
inline bool IsCode(unsigned char byte) { return (byte & 0x80) != 0; }

// Sum of the bytes modulo 128.
unsigned char Checksum(const unsigned char* bytes, int count);

// Writes the checksum of the first length - 1 bytes into the last byte.
// A length below 2 leaves the packet alone and gives false.
bool Seal(unsigned char* packet, int length);

// A 14-bit pair: low 7 bits first.
inline int Pair(const unsigned char* bytes) { return (bytes[1] & 0x7F) * 128 + (bytes[0] & 0x7F); }
void PutPair(unsigned char* bytes, int value);

// A high-bits byte followed by up to seven 7-bit bytes: bit k of the
// high-bits byte is bit 7 of the (k+1)-th byte after it.
// Unpack rebuilds count (at most 7) full bytes from group[1..count].
void UnpackHighBits(const unsigned char* group, int count, unsigned char* out);
// Pack writes the high-bits byte and count (at most 7) 7-bit bytes to group.
void PackHighBits(const unsigned char* in, int count, unsigned char* group);

// Little-endian readers of rebuilt bytes.
inline int Le16(const unsigned char* b) { return b[0] | (b[1] << 8); }
inline int SignedLe16(const unsigned char* b) { return static_cast<short>(Le16(b)); }
inline unsigned Le24(const unsigned char* b) { return b[0] | (b[1] << 8) | (b[2] << 16); }
inline unsigned Le32(const unsigned char* b)
{
    return unsigned(b[0]) | (unsigned(b[1]) << 8) | (unsigned(b[2]) << 16) | (unsigned(b[3]) << 24);
}

// Parses "a.b.c" at the start of text; missing parts stay 0. Returns what
// sscanf returns: the count of numbers read, 0 when the text starts with
// something else, EOF (negative) when it is empty.
int ParseVersion(const char* text, int* a, int* b, int* c);

} // namespace Framing
