#pragma once
// Small free functions that many windows and services share. None keeps state between calls
// and none takes a lock. Every function that takes outside text takes a sized string and
// returns one, so no length ever comes from the data itself.
#include <QtCore/QString>
#include <string>
#include <string_view>

// ---- Base64 (RFC 4648 standard alphabet, "=" fill) ----

// Four characters per started group of three bytes, filled with "=".
std::string Base64Encode(std::string_view bytes);

// Decodes groups of four characters; "=" reads as 0 and any character outside the alphabet
// as 255 (no validation: a wrong credential simply does not match). The bytes that stand for
// the fill characters (and for a short last group) are not part of the result.
std::string Base64Decode(std::string_view text);
