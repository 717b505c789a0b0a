#pragma once
// The Data Encryption Standard (FIPS 46-3) on single 64-bit blocks. The LAN device search uses it
// to decipher one field of a device's search reply.
#include <cstdint>

constexpr int DES_ENCRYPT = 0;
constexpr int DES_DECRYPT = 1;

// One 8-byte block with an 8-byte key (every eighth key bit is ignored, as the standard says);
// mode 0 enciphers, 1 deciphers. A null argument leaves the output untouched.
void DesBlock(const uint8_t* in, const uint8_t* key, uint8_t* out, int mode);

// Deciphers length bytes block by block. A last partial block is deciphered as a block filled
// with zero bytes, of which only the bytes within length are written: nothing outside the two
// buffers is read or written. Null buffers or a length below 1 do nothing.
void DesDecryptBuffer(uint8_t* out, const uint8_t* in, const uint8_t* key, int length);

// XORs count bytes of the source into the destination.
void DesXorBytes(uint8_t* destination, const uint8_t* source, int count);
