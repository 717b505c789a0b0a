/*
 * Holds the one grid pointer the trees share, without owning it.
 */
#include "trees/IVideoGrid.h"

namespace {
IVideoGrid* g_treeVideoGrid = nullptr;
}

void SetTreeVideoGrid(IVideoGrid* grid) { g_treeVideoGrid = grid; }
IVideoGrid* TreeVideoGrid() { return g_treeVideoGrid; }
