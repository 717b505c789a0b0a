/*
 * Builds an area from a device record, overriding whatever nType it carried.
 */
#include "devices/CDevArea.h"

CDevArea::CDevArea(const DeviceRecord& record) : CIDevice(record) { m_Record.nType = DEV_AREA; }

CDevArea::~CDevArea() = default;
