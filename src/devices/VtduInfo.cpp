/*
 * Holds the out-of-line definition of the virtual destructor, which is defaulted.
 */
#include "devices/VtduInfo.h"

VtduInfo::~VtduInfo() = default;
